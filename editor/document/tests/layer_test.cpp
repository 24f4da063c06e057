// The layer record: defaults, materials from the built-in table and from
// the material database, dopant codes, colours, copies and keys.
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "docTestSupport.h"
#include "materials.h"

namespace {

double value(Layer* layer, const char* key)
{
    // Looks up the record by key and reads it as a number, widening an integer record to double; a
    // missing key fails the test but still returns 0, so the rest of the test runs on.
    ParamRecord* r = Layer_findParam(layer, key);
    EXPECT_NE(r, nullptr) << key;
    return r == nullptr ? 0 : (r->type == PARAM_INTEGER ? r->value.integer : r->value.real);
}

std::string text(Layer* layer, const char* key)
{
    // A missing key fails the test and gives an empty string, so the later string comparisons
    // report a mismatch instead of dereferencing null.
    ParamRecord* r = Layer_findParam(layer, key);
    EXPECT_NE(r, nullptr) << key;
    return r == nullptr ? "" : r->value.text.c_str();
}

// Layers without the database: the program folder is an empty one.
class BuiltinLayer : public DocTest {
protected:
    void SetUp() override
    {
        // Set before DocTest::SetUp so that the setup already sees an empty program folder, and
        // layers fall back to the built-in material table instead of a database.
        recorder.appDir = folder.path();
        DocTest::SetUp();
    }
};

TEST_F(BuiltinLayer, NewSiliconLayerHasItsDefaultsAndThirteenLiveRecords)
{
    Layer* layer = Layer_create();
    ASSERT_NE(layer, nullptr);
    EXPECT_DOUBLE_EQ(value(layer, "Bandgap"), 1.12);
    EXPECT_EQ(value(layer, "BandgapType"), 2);
    EXPECT_DOUBLE_EQ(value(layer, "Affinity"), 4.17);
    EXPECT_DOUBLE_EQ(value(layer, "Permittivity"), 11.8);
    EXPECT_DOUBLE_EQ(value(layer, "Dopant.N"), 1e16);
    EXPECT_EQ(text(layer, "Dopant.Type"), "D");
    EXPECT_EQ(value(layer, "Mesh.Points"), 100);
    // Counts the records whose revision is exactly 2; a fresh silicon layer is expected to have 13
    // of them.
    int live = 0;
    for (int i = 0; i < layer->count; ++i) {
        live += layer->records[i]->revision == 2 ? 1 : 0;
    }
    EXPECT_EQ(live, 13);
    // Layer_setParam returns 0 for "Therm.C" on this layer, so the key is refused rather than
    // added.
    EXPECT_EQ(Layer_setParam(layer, "Therm.C", "1", nullptr, nullptr, 0), 0);
    // Layer_free takes the pointer's address and sets it to null, which the next line checks.
    Layer_free(&layer);
    EXPECT_EQ(layer, nullptr);
}

TEST_F(BuiltinLayer, MaterialsFromTheBuiltInTable)
{
    Layer* layer = Layer_create();
    EXPECT_EQ(Layer_setMaterial(layer, "GaAs", nullptr, DOPANT_ACCEPTOR), 1);
    EXPECT_DOUBLE_EQ(value(layer, "Bandgap"), 1.42);
    EXPECT_EQ(text(layer, "Dopant.Type"), "A");
    // After GaAs with an acceptor dopant, Dopant.W is at revision 0.
    EXPECT_EQ(Layer_findParam(layer, "Dopant.W")->revision, 0);

    // Choosing silicon again applies silicon's values, not the last ones.
    EXPECT_EQ(Layer_setMaterial(layer, "Si", nullptr, DOPANT_DONOR), 1);
    EXPECT_DOUBLE_EQ(value(layer, "Bandgap"), 1.12);
    EXPECT_DOUBLE_EQ(value(layer, "Mobility.N"), 1000);

    EXPECT_EQ(Layer_setMaterial(layer, "Silicon", nullptr, DOPANT_DONOR), 1);
    EXPECT_EQ(text(layer, "Material"), "Si");
    // Any letter case, as the engine reads a material: the name stays as
    // written and the alloy takes its second end member's row (Ge).
    EXPECT_EQ(Layer_setMaterial(layer, "sige", nullptr, DOPANT_DONOR), 1);
    EXPECT_EQ(text(layer, "Material"), "sige");
    EXPECT_DOUBLE_EQ(value(layer, "Bandgap"), 0.66);
    EXPECT_EQ(Layer_setMaterial(layer, "Unobtainium", nullptr, DOPANT_DONOR), 1);
    // The unknown name is not kept: Material falls back to "Si", unlike "ITO" further down, which
    // keeps its name and returns 0.
    EXPECT_EQ(text(layer, "Material"), "Si");  // an unknown name

    EXPECT_EQ(Layer_setMaterial(layer, "AlGaAs", nullptr, DOPANT_DONOR), 1);
    EXPECT_DOUBLE_EQ(value(layer, "Bandgap"), 1.42);  // GaAs's row
    // Composition.x is at revision 2 once an alloy is chosen.
    EXPECT_EQ(Layer_findParam(layer, "Composition.x")->revision, 2);

    const double mobility = value(layer, "Mobility.N");
    EXPECT_EQ(Layer_setMaterial(layer, "CdTe", nullptr, DOPANT_DONOR), 1);
    // Mobility.N is compared with the value read just before the switch, so CdTe leaves it as
    // AlGaAs set it.
    EXPECT_DOUBLE_EQ(value(layer, "Mobility.N"), mobility);  // CdTe keeps the mobilities

    EXPECT_EQ(Layer_setMaterial(layer, "ITO", nullptr, DOPANT_DONOR), 0);
    EXPECT_EQ(text(layer, "Material"), "ITO");
    Layer_free(&layer);
}

TEST_F(BuiltinLayer, DopantCodesColoursAndAlloyEndMembers)
{
    Layer* layer = Device_appendLayer(device());
    const struct {
        const char* type;
        int code;
    } codes[] = {{"n", 16}, {"donor", 16}, {"P", 32}, {"Acceptor", 32}, {"i", 0}, {"x", 127}};
    for (const auto& c : codes) {
        EXPECT_EQ(Dopant_decode(c.type), c.code) << c.type;
    }

    Layer_setDopantType(layer, DOPANT_ACCEPTOR);
    Layer_setParam(layer, "Dopant.N", "3.2e17", nullptr, nullptr, 0);
    Layer_updateColors(layer);
    // The colour is compared byte for byte with a row of LayerColorTable, so Layer_updateColors
    // must run after each change of Dopant.N.
    EXPECT_EQ(0, std::memcmp(layer->dopingColor, LayerColorTable[7], sizeof layer->dopingColor));
    Layer_setParam(layer, "Dopant.N", "5e21", nullptr, nullptr, 0);
    Layer_updateColors(layer);
    EXPECT_EQ(0, std::memcmp(layer->dopingColor, LayerColorTable[10], sizeof layer->dopingColor));
    const struct {
        const char* eg;
        int row;
    } gaps[] = {{"1.5", 20}, {"3.5", 43}, {"3.51", 43}, {"1.2", 20}};
    for (const auto& g : gaps) {
        Layer_setParam(layer, "Bandgap", g.eg, nullptr, nullptr, 0);
        Layer_updateColors(layer);
        EXPECT_EQ(
            0, std::memcmp(layer->bandgapColor, LayerColorTable[g.row], sizeof layer->bandgapColor))
            << g.eg;
    }

    char a[16], b[16];
    // Splits an alloy name, in any case, into its two binaries; a binary such as GaAs has no split
    // and returns 0.
    EXPECT_EQ(Material_getBinaries("ingaas", a, b), 1);
    EXPECT_STREQ(a, "InAs");
    EXPECT_STREQ(b, "GaAs");
    EXPECT_EQ(Material_getBinaries("GaAs", a, b), 0);
    EXPECT_EQ(Material_isKnown("a-Si"), 1);
    EXPECT_EQ(Material_isKnown("si"), 1);
    // Unlike Layer_setMaterial, which turns "Silicon" into "Si", Material_isKnown takes only the
    // table's own names, in any case.
    EXPECT_EQ(Material_isKnown("Silicon"), 0);
}

TEST_F(BuiltinLayer, CopyCountsDifferencesAndDropsLuaModels)
{
    Layer* a = Device_appendLayer(device());
    Layer* b = Device_appendLayer(device());
    // Layer_copy adds its count of differing records to changed, so the counter is set to 0 before
    // each copy.
    int changed = 0;
    Layer_copy(a, b, 0, 0, &changed);
    // The two appended layers differ only in their names, Layer1 and Layer2, so the first copy
    // counts 1 and a second copy counts 0.
    const int names = 1;  // "Layer1" against "Layer2"
    EXPECT_EQ(changed, names);
    changed = 0;
    Layer_copy(a, b, 0, 0, &changed);
    EXPECT_EQ(changed, 0);

    Layer_setParam(a, "Mobility.Model", "\"mob.lua\"", nullptr, nullptr, 0);
    Layer_setParam(a, "Thickness", "3", nullptr, nullptr, 0);
    Layer_setParam(b, "Thickness", "7", nullptr, nullptr, 0);
    Layer_setParam(b, "Dopant.N", "2e18", nullptr, nullptr, 0);
    // With both flags at 1 the target keeps its thickness and doping, while the Lua mobility model
    // becomes "None" instead of being copied.
    Layer_copy(a, b, 1, 1, nullptr);
    EXPECT_EQ(text(b, "Mobility.Model"), "None");
    EXPECT_DOUBLE_EQ(value(b, "Thickness"), 7);    // kept
    EXPECT_DOUBLE_EQ(value(b, "Dopant.N"), 2e18);  // kept
}

// A copy that keeps the doping keeps the word of its type: every spelling
// the file may use, copied over a layer of each other type.
TEST_F(BuiltinLayer, ACopyKeepsTheWordOfTheDopantType)
{
    Layer* source = Device_appendLayer(device());
    Layer* target = Device_appendLayer(device());
    for (const char* word : {"P", "p", "A", "Acceptor", "N", "D", "Donor", "I", "Intrinsic"}) {
        for (const char* other : {"A", "D", "I"}) {
            SCOPED_TRACE(std::string(word) + " over " + other);
            ASSERT_EQ(Layer_setParam(target, "Dopant.Type", word, nullptr, nullptr, 0), 1);
            ASSERT_EQ(Layer_setParam(source, "Dopant.Type", other, nullptr, nullptr, 0), 1);
            // The decoded type is read before the copy, to show that the copy changes neither the
            // word nor its code.
            const int type = Layer_getDopantType(target);
            Layer_copy(source, target, 1, 1, nullptr);
            EXPECT_EQ(text(target, "Dopant.Type"), word);
            EXPECT_EQ(Layer_getDopantType(target), type);
        }
    }
}

// An alloy's file holds none of the keys its run takes from the end
// members; a plain material keeps them.
TEST_F(BuiltinLayer, AnAlloysDerivedKeysGoOutOfUse)
{
    Layer* alloy = Device_appendLayer(device());
    Layer* plain = Device_appendLayer(device());
    // The layer's own label is passed as the name argument.
    Layer_setMaterial(alloy, "AlGaAs", alloy->label, DOPANT_DONOR);
    Layer_setMaterial(plain, "GaAs", plain->label, DOPANT_DONOR);
    for (Layer* layer : {alloy, plain}) {
        for (const char* key : {"Bandgap", "Mobility.N", "Permittivity"}) {
            Layer_setParam(layer, key, "5", nullptr, nullptr, 0);
        }
    }
    EXPECT_EQ(Layer_isAlloy(alloy), 1);
    EXPECT_EQ(Layer_isAlloy(plain), 0);
    // Settling sets the revisions of the derived keys of the alloy to 0 or below, while the plain
    // layer's stay above 0.
    Layer_settleAlloy(alloy);
    Layer_settleAlloy(plain);
    for (const char* key : {"Bandgap", "Mobility.N", "Permittivity"}) {
        EXPECT_LE(Layer_findParam(alloy, key)->revision, 0) << key;
        EXPECT_GT(Layer_findParam(plain, key)->revision, 0) << key;
    }
    EXPECT_GT(Layer_findParam(alloy, "Composition.x")->revision, 0);
    EXPECT_GT(Layer_findParam(alloy, "Material")->revision, 0);
}

// With the build's database the rows of the engine's table are applied.
TEST_F(DocTest, DatabaseRowsAreAppliedAndNamesAreBound)
{
    MaterialRecord row;
    // DocTest's default program folder holds the build's database, so GaAs is found there and its
    // row gives the expected values.
    ASSERT_EQ(MaterialDb_lookup("GaAs", &row), 1);
    Layer* layer = Layer_create();
    EXPECT_EQ(Layer_setMaterial(layer, "GaAs", nullptr, DOPANT_DONOR), 1);
    EXPECT_DOUBLE_EQ(value(layer, "Bandgap"), row.bandgap);
    EXPECT_DOUBLE_EQ(value(layer, "NC"), row.nc);
    EXPECT_EQ(value(layer, "BandgapType"), row.bandgapType);
    Layer_free(&layer);

    // A name is only ever a name: quotes and SQL find no row and harm nothing.
    for (const char* name : {"Si' OR '1'='1", "x'; DROP TABLE TABLE_MATERIAL; --", "GaAs\""}) {
        // Each lookup fails and leaves the row holding the silicon preset.
        EXPECT_EQ(MaterialDb_lookup(name, &row), 0) << name;
        EXPECT_DOUBLE_EQ(row.bandgap, 1.12) << name;  // silicon preset
    }
    EXPECT_EQ(MaterialDb_lookup("GaAs", &row), 1);

    int count = 0;
    // The callback gets the context pointer back and counts one for each name listed.
    Material_listNames([](const char*, void* c) { ++*static_cast<int*>(c); }, &count);
    EXPECT_GT(count, 20);
}

TEST_F(DocTest, OwnDatabaseColumnsAndNameList)
{
    recorder.appDir = folder.path();
    std::filesystem::create_directories(folder.path() + "etc");
    sqlite3* db = nullptr;
    // folder.path() ends in a separator, so "etc/..." is joined directly to it.
    ASSERT_EQ(sqlite3_open((folder.path() + "etc/semiconductor.kovradb").c_str(), &db), SQLITE_OK);
    std::string columns = "Id INTEGER, Name TEXT";
    // Id, Name and c2 to c75 make 76 columns, so the reader sees a full-width table with known
    // names.
    for (int c = 2; c < 76; ++c) {
        columns += ", c" + std::to_string(c) + " REAL";
    }
    std::string sql = "CREATE TABLE TABLE_MATERIAL (" + columns + ");";
    std::string values = "1, 'GaAs'";
    for (int c = 2; c < 76; ++c) {
        // Column c7 holds 1.424 and c8 holds 1.9, every other column 1; the lookup below gives
        // 1.424 as the bandgap, so the bandgap is read from c7.
        values += c == 7 ? ", 1.424" : c == 8 ? ", 1.9" : ", 1";
    }
    sql += "INSERT INTO TABLE_MATERIAL VALUES (" + values + ");";
    // The second row has only an Id and a name of 40 characters; its other columns stay NULL.
    sql += "INSERT INTO TABLE_MATERIAL (Id, Name) VALUES (2, '" + std::string(40, 'L') + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    MaterialRecord row;
    ASSERT_EQ(MaterialDb_lookup("GaAs", &row), 1);
    EXPECT_DOUBLE_EQ(row.bandgap, 1.424);
    EXPECT_EQ(row.bandgapType, 1);
    std::vector<std::string> names;
    Material_listNames(
        [](const char* n, void* v) { static_cast<std::vector<std::string>*>(v)->push_back(n); },
        &names);
    // Both rows are listed, and the 40-character name comes back cut to 31 characters.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], std::string(31, 'L'));
}

}  // namespace
