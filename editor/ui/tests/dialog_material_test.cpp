// The Material dialog: a scratch copy of the layer it was opened for takes
// the chosen material; alloys mix their end members; Apply writes into
// that layer, keeping its doping and thickness.
#include "DialogTestSupport.h"

#include <cmath>

#include "kovbase.h"
#include "materials.h"
#include "kovraHandles.h"

namespace {

const DialogDescription& M = MaterialDialog;

int position(const char* name)
{
    Ihandle* list = IupGetHandle(KOV_WindowMaterial_MaterialList);
    const int count = IupGetInt(list, "COUNT");
    for (int i = 1; i <= count; ++i) {
        if (std::string(IupGetAttribute(list, std::to_string(i).c_str())) == name) {
            return i;
        }
    }
    return 0;
}

void choose(const char* name)
{
    Ihandle* list = IupGetHandle(KOV_WindowMaterial_MaterialList);
    const int item = position(name);
    ASSERT_GT(item, 0) << name << " is not offered";
    IupSetInt(list, "VALUE", item);
    auto action = reinterpret_cast<int (*)(Ihandle*, char*, int, int)>(
        reinterpret_cast<void (*)()>(IupGetCallback(list, "ACTION")));
    action(list, IupGetAttribute(list, std::to_string(item).c_str()), item, 1);
}

// Typing into an editable field, keystroke by keystroke as the user would.
void typeKeys(const char* word, const std::string& text)
{
    Ihandle* field = IupGetHandle((std::string(KOV_WindowMaterial_) + word).c_str());
    auto changed = reinterpret_cast<int (*)(Ihandle*)>(IupGetCallback(field, "VALUECHANGED_CB"));
    ASSERT_NE(changed, nullptr) << word;
    for (size_t n = 1; n <= text.size(); ++n) {
        IupSetStrAttribute(field, "VALUE", text.substr(0, n).c_str());
        changed(field);
    }
}

double shown(const char* word)
{
    return std::stod(
        IupGetAttribute(IupGetHandle((std::string(KOV_WindowMaterial_) + word).c_str()), "VALUE"));
}

// A material's own value, as a layer made of it holds it.
double valueOf(const char* material, const char* key)
{
    Layer* layer = Layer_create();
    Layer_setMaterial(layer, material, layer->label, DOPANT_INTRINSIC);
    const double value = Layer_findParam(layer, key)->value.real;
    Layer_free(&layer);
    return value;
}

TEST_F(DialogTest, MaterialAlloyMixesItsEndMembers)
{
    WindowMaterial_show();
    ASSERT_TRUE(Dialog_isOpen(&M));
    choose("AlGaAs");
    EXPECT_EQ(IupGetInt(ctl(M, "CompositionX"), "ACTIVE"), 1);
    const double egA = valueOf("AlAs", "Bandgap"), egB = valueOf("GaAs", "Bandgap");
    const double chiA = valueOf("AlAs", "Affinity"), chiB = valueOf("GaAs", "Affinity");
    const double epsA = valueOf("AlAs", "Permittivity"), epsB = valueOf("GaAs", "Permittivity");
    const struct {
        const char* x;
        const char* bg;
        const char* bchi;
    } mixes[] = {{"0", "0", "0"}, {"1", "0", "0"}, {"0.5", "1", "0"}, {"0.3", "0.4", "-0.2"}};
    for (const auto& m : mixes) {
        SCOPED_TRACE(std::string("x=") + m.x + " bg=" + m.bg + " bchi=" + m.bchi);
        typeKeys("CompositionX", m.x);
        typeKeys("BandgapBowing", m.bg);
        typeKeys("AffinityBowing", m.bchi);
        const double x = std::stod(m.x), bg = std::stod(m.bg), bchi = std::stod(m.bchi);
        EXPECT_NEAR(shown("Bandgap"), x * egA + (1 - x) * egB - x * (1 - x) * bg, 1e-5);
        EXPECT_NEAR(shown("Affinity"), x * chiA + (1 - x) * chiB - x * (1 - x) * bchi, 1e-5);
        EXPECT_NEAR(shown("Permittivity"), x * epsA + (1 - x) * epsB, 1e-5);
    }
    EXPECT_FALSE(Document_isModified(document())) << "nothing reaches the document before Apply";

    // Out of range or not a complete number: the shown values stay at the
    // last keystroke that made one ("1" of "1.5", "0.1" of "0.1x").
    typeKeys("BandgapBowing", "0");
    typeKeys("CompositionX", "1.5");
    EXPECT_NEAR(shown("Bandgap"), egA, 1e-5);
    typeKeys("CompositionX", "0.1x");
    EXPECT_NEAR(shown("Bandgap"), 0.1 * egA + 0.9 * egB, 1e-5);
    typeKeys("CompositionX", "0.2e");
    EXPECT_NEAR(shown("Bandgap"), 0.2 * egA + 0.8 * egB, 1e-5);
}

// A layer renamed elsewhere (Layer Parameters) while the dialog is open is
// named anew; the material chosen and not yet applied stays chosen.
TEST_F(DialogTest, MaterialNamesItsLayerAfterARenameElsewhere)
{
    recorder.mainLayer = 2;
    ParamRecord* label = Layer_findParam(layer(2), "Label");
    ASSERT_EQ(Param_setValueText(label, "base", nullptr, 0), 1);
    WindowMaterial_show();
    EXPECT_STREQ(IupGetAttribute(ctl(M, "LayerName"), "TITLE"), "Layer 2: base");
    choose("GaAs");
    ASSERT_EQ(Param_setValueText(label, "absorber", nullptr, 0), 1);
    Dialogs_followChanges();
    EXPECT_STREQ(IupGetAttribute(ctl(M, "LayerName"), "TITLE"), "Layer 2: absorber");
    EXPECT_STREQ(IupGetAttribute(ctl(M, "MaterialList"), "VALUESTRING"), "GaAs");
    ASSERT_EQ(Param_setValueText(label, nullptr, nullptr, 0), 1);
    Dialogs_followChanges();
    EXPECT_EQ(std::string(IupGetAttribute(ctl(M, "LayerName"), "TITLE")),
              "Layer 2: " + recordText(Layer_findParam(layer(2), "Material")));
}

TEST_F(DialogTest, MaterialApplyGoesToTheLayerItWasOpenedFor)
{
    recorder.mainLayer = 2;
    ASSERT_EQ(Layer_setParam(layer(2), "Thickness", "3.5", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Layer_setParam(layer(2), "Dopant.N", "7e15", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Layer_setParam(layer(2), "Mobility.Model", "\"mob.lua\"", nullptr, nullptr, 0), 1);
    const int type = Layer_getDopantType(layer(2));
    const std::string firstMaterial = recordText(Layer_findParam(layer(1), "Material"));
    ASSERT_EQ(Param_setValueText(Layer_findParam(layer(2), "Label"), "base", nullptr, 0), 1);
    WindowMaterial_show();
    EXPECT_EQ(std::string(IupGetAttribute(ctl(M, "MaterialList"), "1")),
              recordText(Layer_findParam(layer(2), "Material")) + " <");
    // The dialog names the layer it changes, and keeps naming it.
    EXPECT_STREQ(IupGetAttribute(ctl(M, "LayerName"), "TITLE"), "Layer 2: base");
    recorder.mainLayer = 1;  // the main window moves on meanwhile
    choose("GaAs");
    EXPECT_STREQ(IupGetAttribute(ctl(M, "LayerName"), "TITLE"), "Layer 2: base");
    EXPECT_EQ(IupGetInt(ctl(M, "CompositionX"), "ACTIVE"), 0) << "not an alloy";
    // The silicon layer's model does not hold for GaAs: the dialog names it
    // and asks.
    IupScriptAnswer("Mobility.Model = mob.lua", "YES");
    EXPECT_EQ(click(M, "OK"), IUP_IGNORE);
    EXPECT_FALSE(Dialog_isOpen(&M));
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Material")), "GaAs");
    EXPECT_NEAR(Layer_findParam(layer(2), "Bandgap")->value.real, valueOf("GaAs", "Bandgap"),
                1e-12);
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Thickness")), "3.5");
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Dopant.N")), "7e+15");
    EXPECT_EQ(Layer_getDopantType(layer(2)), type);
    EXPECT_EQ(recordText(Layer_findParam(layer(2), "Mobility.Model")), "None");
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Material")), firstMaterial)
        << "the selection is not the target";
    EXPECT_TRUE(Document_isModified(document()));
}

// Every Lua model of the layer, set to a script of its own name.
void setEveryModel(Layer* layer)
{
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        const std::string file = "\"" + std::string(*key) + ".lua\"";
        ASSERT_EQ(Layer_setParam(layer, *key, file.c_str(), nullptr, nullptr, 0), 1) << *key;
    }
}

void expectEveryModel(Layer* layer)
{
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        char text[PARAM_VALUE_SIZE] = "";
        Layer_getValueText(layer, *key, text);
        EXPECT_EQ(std::string(text), std::string(*key) + ".lua") << *key;
    }
}

// OK (a click or Enter) and Apply with the layer's own material, or the
// same material chosen again from the list, leave every model as it was.
TEST_F(DialogTest, MaterialKeepsEveryModelWhenTheMaterialStays)
{
    recorder.mainLayer = 2;
    setEveryModel(layer(2));
    const std::string material = recordText(Layer_findParam(layer(2), "Material"));
    Document_setModified(document(), 0);
    const struct {
        const char* how;
        bool chooseAgain;
        const char* press;
    } cases[] = {{"OK", false, "OK"},
                 {"Apply", false, "Apply"},
                 {"Enter", false, nullptr},
                 {"the same material chosen, OK", true, "OK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WindowMaterial_show();
        if (c.chooseAgain) {
            choose(material.c_str());
        }
        if (c.press != nullptr) {
            click(M, c.press);
        } else {
            IupTestKey(IupGetHandle(KOV_WindowMaterial), K_CR);
            IupFlush();
        }
        expectEveryModel(layer(2));
        EXPECT_EQ(recordText(Layer_findParam(layer(2), "Material")), material);
        if (Dialog_isOpen(&M)) {
            Dialog_close(&M);
        }
        // Choosing the material again takes its table's values afresh.
        if (!c.chooseAgain) {
            EXPECT_FALSE(Document_isModified(document())) << "nothing was changed";
        }
    }
}

// Another material names the models it would drop and asks; "No" keeps
// the layer as it was and the dialog open.
TEST_F(DialogTest, MaterialAsksBeforeAnotherMaterialDropsTheModels)
{
    recorder.mainLayer = 1;
    setEveryModel(layer(1));
    const std::string material = recordText(Layer_findParam(layer(1), "Material"));
    ASSERT_NE(material, "GaAs");
    Document_setModified(document(), 0);
    WindowMaterial_show();
    choose("GaAs");
    std::string listed;
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        listed += std::string(listed.empty() ? "" : "\n    ") + *key + " = " + *key + ".lua";
    }
    IupScriptAnswer(listed.c_str(), "NO");
    click(M, "OK");
    EXPECT_TRUE(Dialog_isOpen(&M)) << "the layer was kept as it is";
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Material")), material);
    expectEveryModel(layer(1));
    EXPECT_FALSE(Document_isModified(document()));
    Dialog_close(&M);
}

TEST_F(DialogTest, MaterialRefusedDerivedValueKeepsTheDialogOpen)
{
    const std::string material = recordText(Layer_findParam(layer(1), "Material"));
    WindowMaterial_show();
    choose("InGaAs");
    typeKeys("CompositionX", "0.5");
    typeKeys("BandgapBowing", "20");
    ASSERT_LT(shown("Bandgap"), 0.01);
    EXPECT_EQ(click(M, "OK"), IUP_DEFAULT);
    EXPECT_TRUE(Dialog_isOpen(&M));
    // The bowing typed is blamed, not the read-only bandgap it bows.
    EXPECT_NE(message(M).find("invalid value for Bandgap.Bowing"), std::string::npos) << message(M);
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Material")), material);
    EXPECT_FALSE(Document_isModified(document()));

    // The close box drops the choice.
    EXPECT_EQ(closeBox(M), IUP_IGNORE);
    EXPECT_FALSE(Dialog_isOpen(&M));
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Material")), material);
}

// Typing a composition for the layer's own alloy changes the composition:
// the layer's other values (an Urbach tail, a lifetime) are not set back to
// the material's on the way.
TEST_F(DialogTest, MaterialCompositionOfTheLayersOwnAlloyKeepsItsOtherValues)
{
    ASSERT_EQ(Layer_setMaterial(layer(1), "AlGaAs", layer(1)->label, DOPANT_DONOR), 1);
    ASSERT_EQ(Layer_setParam(layer(1), "Urbach.EA", "0.07", nullptr, nullptr, 0), 1);
    ASSERT_EQ(Layer_setParam(layer(1), "Dopant.Taun", "3e-9", nullptr, nullptr, 0), 1);
    ASSERT_NE(valueOf("AlGaAs", "Urbach.EA"), 0.07);
    recorder.mainLayer = 1;
    WindowMaterial_show();
    typeKeys("CompositionX", "0.4");
    EXPECT_EQ(click(M, "OK"), IUP_IGNORE) << message(M);
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Composition.x")), "0.4");
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Urbach.EA")), "0.07");
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Dopant.Taun")), "3e-09");
}

TEST_F(DialogTest, MaterialDefaultTakesTheNameShown)
{
    kov_copyA(recorder.settings.DefaultMaterial, sizeof recorder.settings.DefaultMaterial, "Si");
    WindowMaterial_show();
    auto pressDefault = [] {
        Ihandle* list = IupGetHandle(KOV_WindowMaterial_MaterialList);
        Ihandle* button = IupGetBrother(list);
        auto action = reinterpret_cast<int (*)(Ihandle*)>(IupGetCallback(button, "ACTION"));
        action(button);
    };
    choose("GaAs");
    pressDefault();
    EXPECT_STREQ(recorder.settings.DefaultMaterial, "GaAs");

    // A name only the database knows cannot be a default: said, not taken.
    Ihandle* list = ctl(M, "MaterialList");
    for (int i = 2; i <= IupGetInt(list, "COUNT"); ++i) {
        const std::string name = IupGetAttribute(list, std::to_string(i).c_str());
        if (Material_isKnown(name.c_str())) {
            continue;
        }
        choose(name.c_str());
        pressDefault();
        EXPECT_STREQ(recorder.settings.DefaultMaterial, "GaAs") << name;
        EXPECT_NE(message(M).find("not a built-in material"), std::string::npos) << message(M);
        break;
    }
    IupSetInt(list, "VALUE", 1);
    pressDefault();
    EXPECT_STREQ(recorder.settings.DefaultMaterial, "GaAs") << "the current material is no choice";
}

TEST_F(DialogTest, MaterialScreenshot)
{
    WindowMaterial_show();
    choose("AlGaAs");
    typeKeys("CompositionX", "0.3");
    screenshot(M);
}

// Everything of a layer that its file and its dialogs show, record by
// record: two layers with the same picture were left alike.
std::string layerPicture(Layer* layer)
{
    std::string picture = std::string(layer->name) + "|" + layer->label + "\n";
    for (int i = 0; i < layer->count; ++i) {
        const ParamRecord* r = layer->records[i];
        char text[PARAM_VALUE_SIZE] = "";
        Param_valueText(r, text, sizeof text);
        picture += std::string(r->key) + "=" + text + "|" + r->variableRef + "|" +
                   std::string(r->expression) + "|" + std::to_string(r->revision) + "|" +
                   std::to_string(r->flags) + "\n";
    }
    return picture;
}

// The user's own records of each kind a new material replaces: the keys
// (with the text they were given) the question must name, and the keys
// that must take the new material's values on a Yes.
struct ReplacedCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> given;  // key, text entered
    std::vector<std::string> named;                          // lines the question holds
    std::vector<const char*> takeMaterial;                   // keys with the material's value
    std::vector<const char*> becomeNone;                     // model keys set to None
};

std::vector<ReplacedCase> replacedCases()
{
    std::vector<ReplacedCase> cases = {
        {"TrapBehindModel",
         {{"Trap.Model", "\"traps.lua\""},
          {"Trap.Count", "2"},
          {"Trap1.Type", "D"},
          {"Trap1.N", "1e14"},
          {"Trap1.Nr", "1e19"},
          {"Trap1.E", "0.1"},
          {"Trap1.Taun", "1e-9"},
          {"Trap1.Taup", "1e-8"}},
         {"Trap.Model = traps.lua", "Trap1.N = 1e+14", "Trap1.E = 0.1", "Trap1.Taun = 1e-09"},
         {"Trap1.N", "Trap1.E", "Trap1.Taun"},
         {"Trap.Model"}},
        {"TrapVariable", {{"Trap1.Taun", "$tau"}}, {"Trap1.Taun = $tau"}, {"Trap1.Taun"}, {}},
        {"TrapExpression",
         {{"Trap1.Taup", "$tau / 2"}},
         {"Trap1.Taup = $tau / 2"},
         {"Trap1.Taup"},
         {}},
        {"LuaModels", {}, {}, {}, {}},
    };
    ReplacedCase& models = cases.back();
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        models.given.emplace_back(*key, nullptr);  // a script of its own name
        models.named.push_back(std::string(*key) + " = " + *key + ".lua");
        models.becomeNone.push_back(*key);
    }
    return cases;
}

// Another material names every record of the user it replaces, each with
// the value it has now; Yes takes the material's own records, No leaves
// the layer exactly as it was.
class MaterialReplaces : public DialogTest,
                         public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(MaterialReplaces, NamesEachReplacedRecordAndAnswersHold)
{
    const ReplacedCase c = replacedCases()[std::get<0>(GetParam())];
    const bool yes = std::get<1>(GetParam());
    recorder.mainLayer = 1;
    ASSERT_EQ(Device_setVariable(device(), "$tau", "1e-9"), 1);
    for (const auto& [key, text] : c.given) {
        const std::string entered =
            text != nullptr ? std::string(text) : "\"" + std::string(key) + ".lua\"";
        ASSERT_EQ(Layer_setParam(layer(1), key, entered.c_str(), nullptr, nullptr, 0), 1) << key;
    }
    const std::string material = recordText(Layer_findParam(layer(1), "Material"));
    ASSERT_NE(material, "GaAs");
    const std::string before = layerPicture(layer(1));
    Document_setModified(document(), 0);
    WindowMaterial_show();
    choose("GaAs");
    const int asked = IupScriptAskedCount();
    IupScriptAnswer(nullptr, yes ? "YES" : "NO");
    click(M, "OK");
    ASSERT_EQ(IupScriptAskedCount(), asked + 1) << "no question was asked";
    const char* text = nullptr;
    IupScriptLastAsked(nullptr, &text);
    for (const std::string& line : c.named) {
        EXPECT_NE(std::string(text).find("\n    " + line + "\n"), std::string::npos)
            << line << " is not named in:\n"
            << text;
    }
    if (!yes) {
        EXPECT_TRUE(Dialog_isOpen(&M));
        EXPECT_EQ(layerPicture(layer(1)), before);
        EXPECT_FALSE(Document_isModified(document()));
        Dialog_close(&M);
        return;
    }
    EXPECT_FALSE(Dialog_isOpen(&M));
    EXPECT_EQ(recordText(Layer_findParam(layer(1), "Material")), "GaAs");
    for (const char* key : c.takeMaterial) {
        const ParamRecord* r = Layer_findParam(layer(1), key);
        EXPECT_DOUBLE_EQ(r->value.real, valueOf("GaAs", key)) << key;
        EXPECT_STREQ(r->variableRef, "") << key << " keeps a variable for another value";
        EXPECT_EQ(std::string(r->expression), "") << key;
    }
    for (const char* key : c.becomeNone) {
        EXPECT_EQ(recordText(Layer_findParam(layer(1), key)), "None") << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RecordKinds, MaterialReplaces,
    ::testing::Combine(::testing::Range(0, static_cast<int>(replacedCases().size())),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
        return std::string(replacedCases()[std::get<0>(info.param)].name) +
               (std::get<1>(info.param) ? "_Yes" : "_No");
    });

}  // namespace
