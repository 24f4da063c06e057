// Creating, filling, copying and freeing a layer.
#include "layer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "docHooks.h"
#include "kovAlloyKeys.h"
#include "kovKeyRules.h"
#include "kovbase.h"
#include "materials.h"
#include "settings.h"
#include "words.h"

namespace {

// The number indexes the layer's record array without a check, so callers keep it below the
// layer's count, which is LAYER_RECORDS once Layer_create succeeded.
ParamRecord* rec(Layer* layer, int number) { return layer->records[number]; }

// A number record: its range, unit and out-of-range rule are those the
// engine reads the file with (kovKeyLimits.h).
void number(Layer* l, int n, const char* key, double value, double step, bool live)
{
    // The limit is looked up by key in the layer section on each call, so the key spelled here
    // must match the key table for that limit to be found; n is passed both as the slot and as the
    // record's index.
    Param_setLimited(rec(l, n), key, n, value, step, kov_findKeyLimit(KovKeySection::LAYER, key));
    // Live records get revision 2 at once; the others start at 0, the state the label keeps until
    // it is given.
    rec(l, n)->revision = live ? 2 : 0;
}

// A material value, which the database keeps in the engine's unit, in the
// unit of its key: the records hold what the file says and the dialogs
// show (the polarisation constants: C/m2 against the table's C/cm2).
double inKeyUnit(const char* key, double materialValue)
{
    // Without a limit entry for the key the database value passes through as it is; with one, it
    // is divided by toEngine, e.g. a toEngine of 2 turns a stored 6 into 3.
    const KovKeyLimit* limit = kov_findKeyLimit(KovKeySection::LAYER, key);
    return limit != nullptr ? materialValue / limit->toEngine : materialValue;
}

// Text records follow the same revision rule as number: 2 when live, else 0.
void text(Layer* l, int n, const char* key, const char* value, bool live)
{
    Param_setText(rec(l, n), key, n, value);
    rec(l, n)->revision = live ? 2 : 0;
}

// Writes a value into a record directly: no revision, no range check.
void put(Layer* l, int n, double value)
{
    // The value no longer comes from an expression or a variable: both are
    // replaced alike, so the file never pairs a reference with another value.
    rec(l, n)->expression.clear();
    rec(l, n)->variableRef[0] = '\0';
    rec(l, n)->flags &= ~PARAM_FROM_VARIABLE;
    // An integer record takes the value truncated toward zero, so 1.9 is stored as 1.
    if (rec(l, n)->type == PARAM_INTEGER) {
        rec(l, n)->value.integer = static_cast<int>(value);
    } else {
        rec(l, n)->value.real = value;
    }
}

// Unlike put, this leaves the record's expression, variable reference, flags and revision as they
// were.
void putText(Layer* l, int n, const char* value)
{
    rec(l, n)->value.text.assign(value, PARAM_TEXT_MAX);
}

const char* defaultMaterial()
{
    const Settings* settings = Doc_settings();
    // Without settings the default material is "Si".
    return settings != nullptr ? settings->DefaultMaterial : "Si";
}

// Fills trap k (1-based) from a database group, or from the fixed values listed in TrapGroup's
// member order when group is null; every trap record starts at revision 0.
void makeTrap(Layer* l, int k, const TrapGroup* group, const char* type)
{
    // Each trap takes 8 consecutive records from LR_TRAP1, so trap 3 uses LR_TRAP1 + 16 to
    // LR_TRAP1 + 23.
    const int base = LR_TRAP1 + (k - 1) * 8;
    char key[PARAM_KEY_SIZE];
    const bool fixed = group == nullptr;
    const TrapGroup values = fixed ? TrapGroup{0, 1e19, 0.1, 1, 1e-7, 1e-7} : *group;
    std::snprintf(key, sizeof key, "Trap%d.N", k);
    number(l, base, key, values.n, 1e14, false);
    std::snprintf(key, sizeof key, "Trap%d.Nr", k);
    number(l, base + 1, key, values.nr, 1e14, false);
    std::snprintf(key, sizeof key, "Trap%d.E", k);
    number(l, base + 2, key, values.e, 0.001, false);
    std::snprintf(key, sizeof key, "Trap%d.F", k);
    number(l, base + 3, key, values.f, 1, false);
    std::snprintf(key, sizeof key, "Trap%d.W", k);
    // The width is always 0.01, whichever group is given.
    number(l, base + 4, key, 0.01, 0.0001, false);
    std::snprintf(key, sizeof key, "Trap%d.Taun", k);
    number(l, base + 5, key, values.taun, 1e-9, false);
    std::snprintf(key, sizeof key, "Trap%d.Taup", k);
    number(l, base + 6, key, values.taup, 1e-9, false);
    std::snprintf(key, sizeof key, "Trap%d.Type", k);
    // The eighth record of the trap holds its type word.
    text(l, base + 7, key, type, false);
}

// Record numbers are fixed slots that the rest of the file addresses by number (46 Dopant.N, 53
// Dopant.Type, 107 Mesh.Points); the true last argument marks the records that start at revision
// 2.
void fillRecords(Layer* l, const MaterialRecord& m, const char* material)
{
    // The Name record starts as "LayerX", the same text Layer_create gives the layer's name field.
    text(l, 0, "Name", "LayerX", false);
    text(l, 2, "Material", material, true);
    number(l, 3, "Composition.x", 0, 0.01, false);
    number(l, 5, "Thickness", m.thickness, 0.01, true);
    number(l, 6, "Bandgap", m.bandgap, 0.01, true);
    number(l, 7, "Bandgap.Bowing", 0, 0.1, false);
    number(l, 8, "BandgapType", m.bandgapType, 0, true);
    number(l, 9, "Affinity", m.affinity, 0.0001, true);
    number(l, 10, "Affinity.Bowing", 0, 0.1, false);
    number(l, 11, "Permittivity", m.permittivity, 0.0001, true);
    number(l, 12, "NC", m.nc, 1e14, true);
    number(l, 13, "NV", m.nv, 1e14, true);
    number(l, 14, "Eso", m.eso, 0.001, false);
    number(l, 15, "Me", m.me, 0.001, false);
    number(l, 16, "Mhh", m.mhh, 0.001, false);
    number(l, 17, "Mlh", m.mlh, 0.001, false);
    number(l, 18, "Msh", m.msh, 0.001, false);
    number(l, 19, "Beta", m.beta, 1e-15, false);
    number(l, 20, "Cn", m.cn, 1e-32, false);
    number(l, 21, "Cp", m.cp, 1e-32, false);
    number(l, 22, "Taun", m.taun, 1e-12, false);
    number(l, 23, "Taup", m.taup, 1e-12, false);
    number(l, 24, "Lattice.a", m.latticeA, 0.01, false);
    // The polarisation values are converted into their key's unit here and again in
    // applyDatabaseRow, so records always hold the key's unit.
    number(l, 25, "Lattice.e31", inKeyUnit("Lattice.e31", m.e31), 0.01, false);
    number(l, 26, "Lattice.e33", inKeyUnit("Lattice.e33", m.e33), 0.01, false);
    number(l, 27, "Lattice.c13", m.c13, 1, false);
    number(l, 28, "Lattice.c33", m.c33, 1, false);
    number(l, 29, "Lattice.Psp", inKeyUnit("Lattice.Psp", m.psp), 0.001, false);
    text(l, 33, "Urbach.Enable", "No", false);
    number(l, 34, "Urbach.EA", m.urbachEA, 0.001, false);
    number(l, 35, "Urbach.ED", m.urbachED, 0.001, false);
    number(l, 36, "Urbach.GA", m.urbachGA, 1e14, false);
    number(l, 37, "Urbach.GD", m.urbachGD, 1e14, false);
    number(l, 38, "Urbach.TaunA", m.urbachTaunA, 1e-12, false);
    number(l, 39, "Urbach.TaupA", m.urbachTaupA, 1e-12, false);
    number(l, 40, "Urbach.TaunD", m.urbachTaunD, 1e-12, false);
    number(l, 41, "Urbach.TaupD", m.urbachTaupD, 1e-12, false);
    number(l, 42, "Index.n", m.indexN, 0.01, false);
    number(l, 43, "Index.k", m.indexK, 0.01, false);
    number(l, 46, "Dopant.N", m.dopantN, 0.01, true);
    text(l, 53, "Dopant.Type", "D", true);
    // Trap 1 takes the database's second trap group and trap 2 its first.
    makeTrap(l, 1, &m.trapSecond, "Donor");
    makeTrap(l, 2, &m.trapFirst, "Acceptor");
    // Traps 3 to 5 get the fixed values and are acceptors.
    for (int k = 3; k <= 5; ++k) {
        makeTrap(l, k, nullptr, "Acceptor");
    }
    text(l, 94, "Bandgap.Model", "None", false);
    text(l, 95, "Permittivity.Model", "None", false);
    text(l, 96, "Dopant.Model", "None", false);
    text(l, 97, "LayerX.Doping.Model", "None", false);
    // Record 97 is tied to record 96 through alias; Layer_copyKeepingModels keeps this binding on
    // the target.
    rec(l, 97)->alias = rec(l, 96);
    text(l, 98, "Trap.Model", "None", false);
    number(l, 99, "Trap.Count", 0, 1, false);
    text(l, 100, "Mobility.Model", "None", false);
    text(l, 101, "Recombination.Model", "None", false);
    text(l, 102, "Lattice.Model", "None", false);
    text(l, 103, "Index.Model", "None", false);
    text(l, 104, "Index.File", "", false);
    text(l, 105, "Index.Database", "No", false);
    text(l, 106, "Tunnel.Model", "None", false);
    number(l, 107, "Mesh.Points", 100, 1, true);
    // Mobility records 44 and 45 come last, from the database row, and start live.
    Layer_resetMobilityItems(l, m.mobilityN, m.mobilityP);
}

// The list is null-terminated and holds the same six names as the pairs in Material_getBinaries.
const char* const ALLOYS[] = {"SiGe", "InGaAs", "AlGaAs", "InGaP", "AlGaN", "InGaN", nullptr};

bool isAlloy(const char* name)
{
    for (int i = 0; ALLOYS[i] != nullptr; ++i) {
        // The comparison ignores case, so "sige" counts as an alloy.
        if (strcasecmp(ALLOYS[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// Every value goes through put, so expressions and variable references are cleared and revisions
// stay as they were, except where the reset calls below set them.
void applyDatabaseRow(Layer* l, const MaterialRecord& m, int dopantType)
{
    put(l, 5, m.thickness);
    put(l, 6, m.bandgap);
    put(l, 8, m.bandgapType);
    put(l, 9, m.affinity);
    put(l, 14, m.eso);
    put(l, 15, m.me);
    put(l, 16, m.mhh);
    put(l, 17, m.mlh);
    put(l, 18, m.msh);
    put(l, 12, m.nc);
    put(l, 13, m.nv);
    put(l, 11, m.permittivity);
    put(l, 42, m.indexN);
    put(l, 43, m.indexK);
    put(l, 19, m.beta);
    put(l, 20, m.cn);
    put(l, 21, m.cp);
    // The dopant reset comes before Dopant.N is put, so the database's density replaces the
    // reset's 1e16 while the reset's revision 2 on Dopant.N stays.
    Layer_resetDopantItems(l, dopantType, 1e-7, 1e-7);
    put(l, 46, m.dopantN);
    put(l, 22, m.taun);
    put(l, 23, m.taup);
    // The reset marks both mobility records live with 1000 and 500, and the next two lines replace
    // those values with the database's.
    Layer_resetMobilityItems(l, 1000, 500);
    put(l, 44, m.mobilityN);
    put(l, 45, m.mobilityP);
    // The order matches records 34 to 41, EA through TaupD, as laid out in fillRecords.
    const double urbach[8] = {m.urbachEA,    m.urbachED,    m.urbachGA,    m.urbachGD,
                              m.urbachTaunA, m.urbachTaupA, m.urbachTaunD, m.urbachTaupD};
    for (int i = 0; i < 8; ++i) {
        put(l, 34 + i, urbach[i]);
    }
    const TrapGroup* groups[2] = {&m.trapFirst, &m.trapSecond};
    for (int t = 0; t < 2; ++t) {
        // Traps 1 and 2 take the first and second groups in that order; their W and Type records,
        // and traps 3 to 5, are left unchanged.
        const int base = LR_TRAP1 + t * 8;
        put(l, base, groups[t]->n);
        put(l, base + 1, groups[t]->nr);
        put(l, base + 2, groups[t]->e);
        put(l, base + 3, groups[t]->f);
        put(l, base + 5, groups[t]->taun);
        put(l, base + 6, groups[t]->taup);
    }
    put(l, 24, m.latticeA);
    put(l, 25, inKeyUnit("Lattice.e31", m.e31));
    put(l, 26, inKeyUnit("Lattice.e33", m.e33));
    put(l, 27, m.c13);
    put(l, 28, m.c33);
    put(l, 29, inKeyUnit("Lattice.Psp", m.psp));
}

void applyBuiltinRow(Layer* l, const BuiltinValues& v, int dopantType)
{
    // A built-in row fixes the thickness at 1 and sets fewer records than a database row: masses,
    // lifetimes, lattice, Urbach and trap records keep the layer's previous values.
    put(l, 5, 1);
    put(l, 8, v.bandgapType);
    put(l, 6, v.bandgap);
    put(l, 9, v.affinity);
    put(l, 12, v.nc);
    put(l, 13, v.nv);
    put(l, 11, v.permittivity);
    put(l, 42, v.indexN);
    put(l, 43, v.indexK);
    put(l, 19, v.beta);
    put(l, 20, v.cn);
    put(l, 21, v.cp);
    kov_copyA(l->reference, sizeof l->reference, Material_referenceText(v.reference));
    // A negative electron mobility in the built-in row leaves both mobility records as they were.
    if (v.mobilityN >= 0) {
        Layer_resetMobilityItems(l, v.mobilityN, v.mobilityP);
    }
    // The dopant records are reset last with 1e-7 lifetimes, so the chosen dopant type ends with
    // revision 2.
    Layer_resetDopantItems(l, dopantType, 1e-7, 1e-7);
}

}  // namespace

Layer* Layer_create()
{
    // The block is zeroed right after allocation, so count is 0 and notes are empty until the
    // records exist.
    auto* layer = static_cast<Layer*>(kov_MemoryAlloc(sizeof(Layer)));
    if (layer == nullptr) {
        return nullptr;
    }
    std::memset(layer, 0, sizeof *layer);
    kov_copyA(layer->name, sizeof layer->name, "LayerX");
    for (int i = 0; i < LAYER_RECORDS; ++i) {
        layer->records[i] = Param_alloc();
        if (layer->records[i] == nullptr) {
            // On a failed allocation count is set to the records already made, so Layer_free frees
            // exactly those.
            layer->count = i;
            Layer_free(&layer);
            return nullptr;
        }
    }
    layer->count = LAYER_RECORDS;
    const char* material = defaultMaterial();
    MaterialRecord values;
    // The default material fills the records whatever its lookup returned.
    MaterialDb_lookup(material, &values);
    fillRecords(layer, values, material);
    // The label has no entry in the key table: it is read and written
    // under its own key, and only once it was given (revision 0 until then).
    text(layer, LR_LABEL, "Label", "", false);
    // Colors are worked out only after every record, the dopant type among them, has a value.
    Layer_updateColors(layer);
    return layer;
}

void Layer_free(Layer** layer)
{
    // A null pointer, or a pointer to null, is ignored.
    if (layer == nullptr || *layer == nullptr) {
        return;
    }
    for (int i = 0; i < (*layer)->count; ++i) {
        Param_free(&(*layer)->records[i]);
    }
    (*layer)->count = 0;
    Notes_free(&(*layer)->notes);
    kov_MemoryFreeT(layer);
}

int Layer_setMaterial(Layer* layer, const char* name, const char* label, int dopantType)
{
    if (layer == nullptr || name == nullptr) {
        return 0;
    }
    ParamRecord* material = rec(layer, LR_MATERIAL);
    // When the name already matches, the stored text is not rewritten, so an earlier spelling
    // stays and picks the built-in row below.
    if (std::strcmp(material->value.text, name) != 0) {
        const char* stored = name;
        // Three long names map to symbols and any name Material_isKnown rejects is stored as "Si";
        // e.g. "Germanium" is stored as "Ge".
        if (std::strcmp(name, "Germanium") == 0) {
            stored = "Ge";
        } else if (std::strcmp(name, "Silicon") == 0) {
            stored = "Si";
        } else if (std::strcmp(name, "Diamond") == 0) {
            stored = "C";
        } else if (!Material_isKnown(name)) {
            stored = "Si";
        }
        char cut[16];
        kov_copyA(cut, sizeof cut, stored);
        putText(layer, LR_MATERIAL, cut);
    }
    // Passing the layer's own label, as Layer_alloyEnds does, skips copying it onto itself.
    if (label != nullptr && label != layer->label) {
        kov_copyA(layer->label, sizeof layer->label, label);
    }

    MaterialRecord row;
    // The database is asked with the name as given, not the stored spelling; when it knows the
    // name, that spelling replaces the stored one and the database row wins over any built-in row.
    if (MaterialDb_lookup(name, &row)) {
        char cut[16];
        kov_copyA(cut, sizeof cut, name);
        putText(layer, LR_MATERIAL, cut);
        applyDatabaseRow(layer, row, dopantType);
        return 1;
    }
    // The spelling stored above decides the built-in row: an unknown name
    // became "Si" and takes silicon's values, never the previous ones.
    const char* current = material->value.text;
    const char* rowName = current;
    char first[16];
    char second[16];
    // For an alloy, composition and both bowings are marked live and the built-in row comes from
    // the second binary, e.g. "InGaAs" takes the row of "GaAs".
    if (isAlloy(current) && Material_getBinaries(current, first, second)) {
        for (int n : {LR_COMPOSITION_X, LR_BANDGAP_BOWING, LR_AFFINITY_BOWING}) {
            rec(layer, n)->revision = 2;
        }
        rowName = second;
    }
    const BuiltinValues* values = Material_builtinValues(rowName);
    // With no built-in row the call returns 0, but the material text and label were already
    // changed above.
    if (values == nullptr) {
        return 0;
    }
    applyBuiltinRow(layer, *values, dopantType);
    return 1;
}

// Null layer is ignored; taun and taup become the dopant lifetimes.
void Layer_resetDopantItems(Layer* l, int dopantType, double taun, double taup)
{
    if (l == nullptr) {
        return;
    }
    // The revisions are kept: a reset gives values, not a new file line.
    auto dopant = [&](int n, const char* key, double value, double step) {
        const int revision = rec(l, n)->revision;
        number(l, n, key, value, step, false);
        rec(l, n)->revision = revision;
    };
    dopant(46, "Dopant.N", 1e16, 1e10);
    // After the reset Dopant.N is forced live and Dopant.W is forced to revision 0, whatever they
    // had before.
    rec(l, 46)->revision = 2;
    dopant(47, "Dopant.Nr", 1e19, 1e10);
    dopant(48, "Dopant.E", 0, 0.001);
    dopant(49, "Dopant.F", 2, 1);
    dopant(50, "Dopant.W", 0.005, 0.001);
    rec(l, 50)->revision = 0;
    dopant(51, "Dopant.Taun", taun, 1e-9);
    dopant(52, "Dopant.Taup", taup, 1e-9);
    // Any type other than intrinsic or acceptor, unknown codes among them, gives "D".
    const char* letter = dopantType == DOPANT_INTRINSIC  ? "I"
                         : dopantType == DOPANT_ACCEPTOR ? "A"
                                                         : "D";
    Param_setText(rec(l, 53), "Dopant.Type", 53, letter);
    rec(l, 53)->revision = 2;
}

// Both mobility records become live with the given values; a null layer is ignored.
void Layer_resetMobilityItems(Layer* l, double mobilityN, double mobilityP)
{
    if (l == nullptr) {
        return;
    }
    number(l, 44, "Mobility.N", mobilityN, 1, true);
    number(l, 45, "Mobility.P", mobilityP, 1, true);
}

int Dopant_decode(const char* text)
{
    // The text is first turned into its meaning through the word table, so any word meaning
    // Acceptor, not just "A", decodes as DOPANT_ACCEPTOR; other meanings give DOPANT_UNKNOWN.
    const std::string kind = Word_meaningOf("Dopant.Type", text);
    return kind == "Intrinsic"  ? DOPANT_INTRINSIC
           : kind == "Donor"    ? DOPANT_DONOR
           : kind == "Acceptor" ? DOPANT_ACCEPTOR
                                : DOPANT_UNKNOWN;
}

int Layer_getDopantType(Layer* layer)
{
    if (layer == nullptr) {
        return DOPANT_UNKNOWN;
    }
    char text[PARAM_VALUE_SIZE];
    // The type is found by key among the records, not by slot 53, so a missing record gives
    // DOPANT_UNKNOWN.
    if (!Params_getValueText(layer->records, layer->count, "Dopant.Type", text)) {
        return DOPANT_UNKNOWN;
    }
    return Dopant_decode(text);
}

int Layer_setDopantType(Layer* layer, int code)
{
    const char* letter = code == DOPANT_INTRINSIC  ? "I"
                         : code == DOPANT_DONOR    ? "D"
                         : code == DOPANT_ACCEPTOR ? "A"
                                                   : nullptr;
    // An unknown code or null layer changes nothing and returns DOPANT_UNKNOWN; otherwise the code
    // itself is returned.
    if (layer == nullptr || letter == nullptr) {
        return DOPANT_UNKNOWN;
    }
    Param_setValueText(rec(layer, LR_DOPANT_TYPE), letter, nullptr, 0);
    Layer_updateColors(layer);
    return code;
}

void Layer_copy(const Layer* source, Layer* target, int keepDoping, int keepThickness, int* changed)
{
    if (source == nullptr || target == nullptr || source == target) {
        return;
    }
    // Counts one change per true test, only when the caller passed a counter.
    auto count = [&](bool differs) {
        if (changed != nullptr && differs) {
            ++*changed;
        }
    };
    if (changed != nullptr) {
        for (auto field : {&Layer::name, &Layer::label}) {
            if (std::strcmp(source->*field, target->*field) != 0) {
                kov_copyA(target->*field, 32, source->*field);
                ++*changed;
            }
        }
        if (std::strcmp(source->reference, target->reference) != 0) {
            kov_copyA(target->reference, sizeof target->reference, source->reference);
            ++*changed;
        }
        count(std::memcmp(source->dopingColor, target->dopingColor, sizeof source->dopingColor) !=
              0);
        count(std::memcmp(source->canvasRect, target->canvasRect, sizeof source->canvasRect) != 0);
        count(source->count != target->count);
    }
    // Colors, canvas rectangle and record count are copied whether or not changes are counted.
    std::memcpy(target->dopingColor, source->dopingColor, sizeof target->dopingColor);
    std::memcpy(target->canvasRect, source->canvasRect, sizeof target->canvasRect);
    target->count = source->count;

    static const char* const DOPING_KEYS[] = {"Dopant.N", "Dopant.Nr",   "Dopant.E",
                                              "Dopant.F", "Dopant.Taun", "Dopant.Taup"};
    char keptDoping[6][PARAM_VALUE_SIZE] = {};
    int keptType = DOPANT_UNKNOWN;
    char keptTypeText[PARAM_VALUE_SIZE] = "";
    char keptThickness[PARAM_VALUE_SIZE] = "";
    // Only the value 1 keeps doping or thickness; the target's texts are read before the record
    // copy overwrites them.
    if (keepDoping == 1) {
        for (int i = 0; i < 6; ++i) {
            Layer_getValueText(target, DOPING_KEYS[i], keptDoping[i]);
        }
        keptType = Layer_getDopantType(target);
        Layer_getValueText(target, "Dopant.Type", keptTypeText);
    }
    if (keepThickness == 1) {
        Layer_getValueText(target, "Thickness", keptThickness);
    }

    // The loop stops at the source's count and at LAYER_RECORDS, and skips slots where either
    // layer has no record.
    for (int i = 0; i < source->count && i < LAYER_RECORDS; ++i) {
        if (source->records[i] == nullptr || target->records[i] == nullptr) {
            continue;
        }
        const ParamRecord* a = source->records[i];
        const ParamRecord* b = target->records[i];
        // Records differ when their types differ or, for a non-empty type, when Param_equals says
        // so.
        count(a->type != b->type || (a->type != PARAM_EMPTY && !Param_equals(a, b)));
        Param_copy(source->records[i], target->records[i]);
        // A variable reference or an expression travels with the value it
        // gave.
        kov_copyA(target->records[i]->variableRef, PARAM_VARREF_SIZE,
                  source->records[i]->variableRef);
        target->records[i]->expression = source->records[i]->expression;
        target->records[i]->flags = source->records[i]->flags;
        target->records[i]->comment = source->records[i]->comment;
    }
    target->kept = source->kept;

    if (keepDoping == 1) {
        for (int i = 0; i < 6; ++i) {
            // Restoring through Layer_setParam goes by key, so each kept value lands in its slot
            // and counts as a change only when it alters a revision.
            Layer_setParam(target, DOPING_KEYS[i], keptDoping[i], nullptr, changed, 0);
        }
        // The type keeps the word it was given ("P" stays "P", not "A").
        if (keptType != DOPANT_UNKNOWN) {
            // The type restore passes no counter, so it never adds to changed.
            Layer_setParam(target, "Dopant.Type", keptTypeText, nullptr, nullptr, 0);
            Layer_updateColors(target);
        }
    }
    if (keepThickness == 1) {
        Layer_setParam(target, "Thickness", keptThickness, nullptr, changed, 0);
    }
    // A copied layer never carries these Lua models.
    Layer_dropModels(target, nullptr);
}

void Layer_copyKeepingModels(const Layer* source, Layer* target, int keepDoping, int keepThickness,
                             int* changed)
{
    if (source == nullptr || target == nullptr || source == target) {
        return;
    }
    // The source's models are set again after the copy dropped them.
    std::vector<std::pair<const char*, ParamRecord>> kept;
    // The source's model records are copied by value before Layer_copy runs, since that call sets
    // them to "None" on the target.
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        if (const ParamRecord* r = Layer_findParam(const_cast<Layer*>(source), *key)) {
            kept.emplace_back(*key, *r);
        }
    }
    Layer_copy(source, target, keepDoping, keepThickness, changed);
    for (auto& [key, record] : kept) {
        if (ParamRecord* r = Layer_findParam(target, key)) {
            // The comparison is against the target after the copy, so a kept ".lua" model counts
            // as one change.
            if (changed != nullptr && !Param_equals(r, &record)) {
                ++*changed;
            }
            // The target's bindings (its control, its alias) stay its own.
            void* control = r->control;
            ParamRecord* alias = r->alias;
            *r = record;
            r->control = control;
            r->alias = alias;
        }
    }
}

std::vector<std::string> Layer_modelsInUse(Layer* layer)
{
    std::vector<std::string> keys;
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        char text[PARAM_VALUE_SIZE] = "";
        ParamRecord* r = Layer_findParam(layer, *key);
        // A key counts as in use when its value text contains ".lua" anywhere; a missing record is
        // skipped.
        if (r != nullptr && Layer_getValueText(layer, *key, text) && std::strstr(text, ".lua")) {
            keys.emplace_back(*key);
        }
    }
    return keys;
}

void Layer_dropModels(Layer* layer, int* changed)
{
    for (const char* const* key = LayerModelKeys; *key != nullptr; ++key) {
        ParamRecord* r = Layer_findParam(layer, *key);
        if (r == nullptr) {
            continue;
        }
        const int before = r->revision;
        char text[PARAM_VALUE_SIZE] = "";
        Layer_getValueText(layer, *key, text);
        Param_setValueText(r, "None", nullptr, 0);
        // A change is counted when setting "None" moved the revision or the old text was not
        // "None"; e.g. a model "a.lua" always counts.
        if (changed != nullptr && (before != r->revision || std::strcmp(text, "None") != 0)) {
            ++*changed;
        }
    }
}

int Layer_setParam(Layer* layer, const char* key, const char* text, const char* comment,
                   int* changed, int console)
{
    if (layer == nullptr || key == nullptr) {
        return 0;
    }
    // The key must match a LayerKeys entry exactly, case included; an unknown key returns 0 and
    // changes nothing.
    for (int i = 0; LayerKeys[i].key != nullptr; ++i) {
        if (std::strcmp(LayerKeys[i].key, key) != 0) {
            continue;
        }
        const int number = static_cast<int>(LayerKeys[i].number);
        ParamRecord* r = layer->records[number];
        // The key and index are written into the slot before the value, so the record answers to
        // that key afterwards.
        kov_copyA(r->key, PARAM_KEY_SIZE, key);
        r->index = number;
        const int before = r->revision;
        const int result = Param_setValueText(r, text, comment, console);
        // Only a revision change counts; a new value under the same revision does not.
        if (changed != nullptr && r->revision != before) {
            ++*changed;
        }
        return result;
    }
    return 0;
}

ParamRecord* Layer_findParam(Layer* layer, const char* key)
{
    if (layer == nullptr || key == nullptr) {
        return nullptr;
    }
    return Params_find(layer->records, layer->count, key);
}

int Layer_getValueText(Layer* layer, const char* key, char* out)
{
    if (layer == nullptr || key == nullptr || out == nullptr) {
        return 0;
    }
    return Params_getValueText(layer->records, layer->count, key, out);
}

int Material_getBinaries(const char* name, char* first, char* second)
{
    static const char* const PAIRS[][3] = {{"AlGaN", "AlN", "GaN"},    {"InGaN", "InN", "GaN"},
                                           {"AlGaAs", "AlAs", "GaAs"}, {"InGaAs", "InAs", "GaAs"},
                                           {"InGaP", "InP", "GaP"},    {"SiGe", "Si", "Ge"}};
    if (name == nullptr) {
        return 0;
    }
    for (const auto& pair : PAIRS) {
        // Names compare without case; null first and second make this a plain test that still
        // returns 1 for a known alloy.
        if (strcasecmp(pair[0], name) != 0) {
            continue;
        }
        if (first != nullptr && second != nullptr) {
            // Both outputs must hold 16 bytes.
            kov_copyA(first, 16, pair[1]);
            kov_copyA(second, 16, pair[2]);
        }
        return 1;
    }
    return 0;
}

int Layer_isAlloy(Layer* layer)
{
    if (layer == nullptr) {
        return 0;
    }
    return Material_getBinaries(rec(layer, LR_MATERIAL)->value.text, nullptr, nullptr);
}

int Layer_alloyEnds(Layer* layer, double* firsts, double* seconds)
{
    char first[16] = "";
    char second[16] = "";
    if (layer == nullptr || firsts == nullptr || seconds == nullptr ||
        Material_getBinaries(rec(layer, LR_MATERIAL)->value.text, first, second) == 0) {
        return 0;
    }
    // Each end is worked out on a temporary layer built with the default material and then set to
    // one binary, intrinsic, keeping its own label.
    Layer* a = Layer_create();
    Layer* b = Layer_create();
    if (a == nullptr || b == nullptr) {
        Layer_free(&a);
        Layer_free(&b);
        return 0;
    }
    Layer_setMaterial(a, first, a->label, DOPANT_INTRINSIC);
    Layer_setMaterial(b, second, b->label, DOPANT_INTRINSIC);
    auto real = [](Layer* l, const char* key) {
        const ParamRecord* r = Layer_findParam(l, key);
        // A missing or non-real record reads as 0.
        return r != nullptr && r->type == PARAM_REAL ? r->value.real : 0.0;
    };
    // Both arrays must hold KOV_ALLOY_DERIVED_KEY_COUNT values, in the order of
    // KOV_ALLOY_DERIVED_KEYS.
    for (size_t i = 0; i < KOV_ALLOY_DERIVED_KEY_COUNT; ++i) {
        firsts[i] = real(a, KOV_ALLOY_DERIVED_KEYS[i]);
        seconds[i] = real(b, KOV_ALLOY_DERIVED_KEYS[i]);
    }
    Layer_free(&a);
    Layer_free(&b);
    return 1;
}

double Layer_alloyBowing(Layer* layer, const char* key)
{
    // Only Bandgap and Affinity have a bowing record; every other key gets 0, and key must not be
    // null.
    const char* bowingKey = std::strcmp(key, "Bandgap") == 0    ? "Bandgap.Bowing"
                            : std::strcmp(key, "Affinity") == 0 ? "Affinity.Bowing"
                                                                : nullptr;
    const ParamRecord* r = bowingKey != nullptr ? Layer_findParam(layer, bowingKey) : nullptr;
    return r != nullptr && r->type == PARAM_REAL ? r->value.real : 0.0;
}

int Layer_alloyValues(Layer* layer, double* values)
{
    double firsts[KOV_ALLOY_DERIVED_KEY_COUNT];
    double seconds[KOV_ALLOY_DERIVED_KEY_COUNT];
    if (values == nullptr || Layer_alloyEnds(layer, firsts, seconds) == 0) {
        return 0;
    }
    const ParamRecord* composition = Layer_findParam(layer, "Composition.x");
    // A missing or non-real composition mixes at x = 0.
    const double x =
        composition != nullptr && composition->type == PARAM_REAL ? composition->value.real : 0.0;
    for (size_t i = 0; i < KOV_ALLOY_DERIVED_KEY_COUNT; ++i) {
        values[i] = kov_alloyMix(firsts[i], seconds[i], x,
                                 Layer_alloyBowing(layer, KOV_ALLOY_DERIVED_KEYS[i]));
    }
    return 1;
}

void Layer_settleAlloy(Layer* layer)
{
    if (Layer_isAlloy(layer) == 0) {
        return;
    }
    // Only alloy layers are touched: each derived record present is set to revision 0, the state
    // the label keeps until it is given.
    for (const char* key : KOV_ALLOY_DERIVED_KEYS) {
        if (ParamRecord* r = Layer_findParam(layer, key)) {
            r->revision = 0;
        }
    }
}
