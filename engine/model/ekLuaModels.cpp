/*
 * Holds the table of Lua model descriptions and runs one model against it. ek_runLuaModel gets the
 * script text from the engine and refuses a text holding a NUL byte. It then scales the current
 * results into slots the script may overwrite, calls the model's global function and unscales what
 * comes back. Every failure becomes one error line on sigma: the model's own message or prefix,
 * the engine's message flattened to one line, then a site suffix naming layer, position, trap,
 * wavelength and script. ek_luaResultsInRange and ek_luaRefusal later check the returned values
 * against the same table's ranges and word the refusal.
 */
#include "ekLuaModels.h"

#include <cwchar>
#include <string>

#include "LuaEngineCore.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Ranges shared by several rows. NO_RANGE only fills the unused tail of a seven-entry array: every
// check loop stops before index resultCount - 1, so it is never tested.
constexpr ekLuaRange DENSITY_RANGE{0.0, 1e22};
constexpr ekLuaRange REFERENCE_RANGE{1e6, 1e22};
constexpr ekLuaRange LIFETIME_RANGE{1e-15, 1000.0};
constexpr ekLuaRange LEVEL_ENERGY_RANGE{0.0, 20.0};
constexpr ekLuaRange DEGENERACY_RANGE{1.0, 16.0};
constexpr ekLuaRange NO_RANGE{0.0, 0.0};

// A scale of 1 for every result, so the script sees the stored values as they are.
#define EK_UNSCALED         \
    {                       \
        1, 1, 1, 1, 1, 1, 1 \
    }

// Results of the level models (doping, trap): Na, Nd, Nr, Taun, Taup, E, F.
#define EK_LEVEL_RANGES                                                                \
    {                                                                                  \
        DENSITY_RANGE, DENSITY_RANGE, REFERENCE_RANGE, LIFETIME_RANGE, LIFETIME_RANGE, \
            LEVEL_ENERGY_RANGE, DEGENERACY_RANGE                                       \
    }
// Names and units line up index by index with EK_LEVEL_RANGES, so a refusal prints each value
// beside the range it broke.
#define EK_LEVEL_NAMES                                    \
    {                                                     \
        L"Na", L"Nd", L"Nr", L"Taun", L"Taup", L"E", L"F" \
    }
#define EK_LEVEL_UNITS                                       \
    {                                                        \
        L"1/cm3", L"1/cm3", L"1/cm3", L"s", L"s", L"eV", L"" \
    }

// Indexed by ekLuaModelId, so the rows must stay in the enum's order. resultCount includes the
// trailing graded slot, so it is one more than the names given. For example, the mobility row
// calls kov_mobility with 4 inputs and 3 slots: mu_n, mu_p and the graded one.
const ekLuaModel MODELS[EK_LUA_MODEL_COUNT] = {
    {"kov_mobility",
     L"invalid mobility model",
     L"invalid mobility model: %ls",
     L"mobility model: ",
     L"mobility model: returned status false",
     L"cannot open the mobility model",
     L"insufficient memory for the mobility file",
     L"cannot read the mobility file",
     false,
     4,
     3,
     {{0.001, 1e5}, {0.001, 1e5}, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE},
     EK_UNSCALED,
     L"invalid mobility (Lua model)",
     {L"mu_n", L"mu_p"},
     {L"cm2/Vs", L"cm2/Vs"}},
    {"kov_bandgap",
     L"invalid bandgap model",
     L"invalid bandgap model: %ls",
     L"bandgap model: ",
     L"bandgap model: returned status false",
     L"cannot open the bandgap file",
     L"insufficient memory for the bandgap model",
     L"cannot read the bandgap file",
     true,
     4,
     5,
     {{0.001, 20}, {0.001, 20}, {1e6, 1e24}, {1e6, 1e24}, NO_RANGE, NO_RANGE, NO_RANGE},
     EK_UNSCALED,
     L"invalid bandgap parameters (Lua model)",
     {L"Eg", L"Chi", L"NC", L"NV"},
     {L"eV", L"eV", L"1/cm3", L"1/cm3"}},
    {"kov_permittivity",
     L"invalid permittivity model",
     L"invalid permittivity model: %ls",
     L"permittivity model: ",
     L"permittivity model: returned status false",
     L"cannot open the permittivity file",
     L"insufficient memory for the permittivity model",
     L"cannot read the permittivity file",
     false,
     3,
     2,
     {{1, 100}, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE},
     EK_UNSCALED,
     L"invalid permittivity (Lua model)",
     {L"Eps"},
     {L""}},
    // The doping model's trailing status is not looked at.
    {"kov_doping", L"invalid doping model", L"invalid doping model: %ls", L"doping model: ",
     nullptr, L"cannot open the doping file", L"insufficient memory for the doping model",
     L"cannot read the doping file", false, 2, 8, EK_LEVEL_RANGES, EK_UNSCALED,
     L"invalid doping parameters (Lua model)", EK_LEVEL_NAMES, EK_LEVEL_UNITS},
    {"kov_trap", L"invalid trap model", L"invalid trap model: %ls", L"trap model: ",
     L"trap model: returned status false", L"cannot open the trap file",
     L"insufficient memory for the trap model", L"cannot read the trap file", false, 3, 8,
     EK_LEVEL_RANGES, EK_UNSCALED, L"invalid trap parameters (Lua model)", EK_LEVEL_NAMES,
     EK_LEVEL_UNITS},
    {"kov_recombination",
     L"invalid recombination model",
     L"invalid recombination model: %ls",
     L"recombination model: ",
     L"recombination model: returned status false",
     L"cannot open the recombination file",
     L"insufficient memory for the recombination model",
     L"cannot read the recombination file",
     true,
     2,
     6,
     {{1e-22, 1e-6},
      {1e-48, 1e-9},
      {1e-48, 1e-9},
      LIFETIME_RANGE,
      LIFETIME_RANGE,
      NO_RANGE,
      NO_RANGE},
     EK_UNSCALED,
     L"invalid recombination parameters (Lua model)",
     {L"Beta", L"Cn", L"Cp", L"Taun", L"Taup"},
     {L"cm3/s", L"cm6/s", L"cm6/s", L"s", L"s"}},
    // Scripts work in thousandths of the layer's unit for e31, e33 and Psp.
    {"kov_lattice",
     L"invalid lattice model",
     L"invalid lattice model: %ls",
     L"lattice model: ",
     L"lattice model: returned status false",
     L"cannot open the lattice file",
     L"insufficient memory for the lattice model",
     L"cannot read the lattice file",
     true,
     2,
     7,
     {{0.1, 1}, {-10, 10}, {-10, 10}, {0, 1e4}, {0, 1e4}, {-10, 10}, NO_RANGE},
     {1, 1000, 1000, 1, 1, 1000, 1},
     L"invalid lattice parameters (Lua model)",
     {L"a", L"e31", L"e33", L"c13", L"c33", L"Psp"},
     {L"nm", L"C/m2", L"C/m2", L"GPa", L"GPa", L"C/m2"}},
    {"kov_index",
     L"invalid index filename",
     L"invalid index model: %ls",
     L"index model: ",
     L"index model: returned status false",
     L"cannot open the index file",
     L"insufficient memory for the index model",
     L"cannot read the index file",
     false,
     4,
     3,
     {{0, 100}, {0, 100}, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE},
     EK_UNSCALED,
     L"invalid layer index (script)",
     {L"n", L"k"},
     {L"", L""}},
};

#undef EK_UNSCALED
#undef EK_LEVEL_RANGES
#undef EK_LEVEL_NAMES
#undef EK_LEVEL_UNITS

// The engine's message without its own "[ERROR]   " tag, as one line, so
// that the model's prefix and the site after it frame it: the lines of a
// multi-line error are joined (" / ", or a blank after a colon). The
// engine cut a script's text after "at line N:" already and its own texts
// (a bound met) are short; a script's text without a line
// (error(text, 0)) is cut here, marked with "...".
std::wstring engineMessage(const LuaEngineCore* engine)
{
    // Longest message kept. A longer one is cut here and "..." appended, so at most 483 characters
    // reach the error line.
    constexpr size_t TEXT_MAX = 480;
    std::wstring text = engine->getMessage();
    // Everything up to and including the first tag is dropped, leaving the engine's text without
    // its severity label.
    const size_t tag = text.find(nuSigma::ERROR_TAG);
    if (tag != std::wstring::npos) {
        text = text.substr(tag + nuSigma::ERROR_TAG.size());
    }
    // Trailing line breaks go first, so a message ending in a newline gets no dangling " / ".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) {
        text.pop_back();
    }
    std::wstring joined;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\n' && text[i] != L'\r') {
            joined += text[i];
            continue;
        }
        // A run of line breaks, together with the blanks and tabs that indent the next line,
        // becomes one separator. "bad value:\n  x" gives "bad value: x", while "first\nsecond"
        // gives "first / second".
        while (i + 1 < text.size() && (text[i + 1] == L'\n' || text[i + 1] == L'\r' ||
                                       text[i + 1] == L' ' || text[i + 1] == L'\t')) {
            ++i;
        }
        joined += !joined.empty() && joined.back() == L':' ? L" " : L" / ";
    }
    if (joined.size() > TEXT_MAX) {
        joined.resize(TEXT_MAX);
        joined += L"...";
    }
    return joined;
}

// Both comparisons are false for NaN, so a NaN result always counts as out of range.
bool inRange(const ekLuaRange& r, double value) { return value >= r.low && value <= r.high; }

// "name = value unit", the unit (when there is one) apart from the number.
std::wstring valueText(const wchar_t* name, double value, const wchar_t* unit)
{
    // An empty or null unit adds nothing, so a unitless value such as Eps ends at its number.
    std::wstring text = std::wstring(name) + L" = " + nu_numberText(value);
    if (unit != nullptr && *unit != 0) {
        text += L" " + std::wstring(unit);
    }
    return text;
}

// " in [Layer1] at z = 0.25 um (script \"doping.lua\")": which layer or
// contact, where in it and which script, as every model error ends.
std::wstring siteText(const ekLuaSite& site, const wchar_t* path)
{
    // A null region prints as empty brackets rather than failing, so every error line keeps the
    // same shape.
    std::wstring text = L" in [" + std::wstring(site.region != nullptr ? site.region : L"") +
                        L"] at z = " + ek_luaPosition(site.z) + L" um";
    // Trap and wavelength are written only when nonnegative; ekLuaSite defaults both to -1 for
    // models that have none.
    if (site.trap >= 0) {
        text += L", trap index " + std::to_wstring(site.trap);
    }
    if (site.wavelength >= 0.0) {
        text += L", wavelength " + nu_numberText(site.wavelength) + L" um";
    }
    return text + L" (script \"" + (path != nullptr ? path : L"") + L"\")";
}

}  // namespace

// An id outside the table falls back to the mobility row instead of reading past MODELS.
const ekLuaModel& ek_luaModel(int id)
{
    if (id < 0 || id >= EK_LUA_MODEL_COUNT) {
        id = EK_LUA_MOBILITY;
    }
    return MODELS[id];
}

bool ek_isLuaScriptUsable(const wchar_t* path)
{
    // ".lua" may appear anywhere in the name, not only at its end. A file whose reported size lies
    // outside EK_LUA_SCRIPT_MIN..EK_LUA_SCRIPT_MAX is refused.
    if (!path || !*path || !std::wcsstr(path, L".lua")) {
        return false;
    }
    const long long size = kov_getFileSizeW(path);
    return size >= EK_LUA_SCRIPT_MIN && size <= EK_LUA_SCRIPT_MAX;
}

ekLuaOutcome ek_runLuaModel(int id, LuaEngineCore* engine, nuSigma* sigma, const wchar_t* path,
                            const ekLuaSite& site, const double* inputs, double* results,
                            double* graded)
{
    const ekLuaModel& model = ek_luaModel(id);
    // Without a sigma there is nowhere to write an error, so this failure is silent.
    if (!engine || !sigma) {
        return ekLuaOutcome::Failed;
    }

    int fileError = 0;
    const std::string* text = engine->scriptText(path, &fileError);
    if (!text) {
        // The engine's file error picks the message: 2 means no memory, 3 means cannot read, and
        // any other code means cannot open.
        sigma->error(fileError == 2   ? model.noMemory
                     : fileError == 3 ? model.cannotRead
                                      : model.cannotOpen);
        return ekLuaOutcome::Failed;
    }

    // Lua would read the text whole, past a NUL byte; the engine hands it
    // over as a C string, which ends there. A script is text: one holding
    // a NUL byte is refused rather than run cut short.
    const int nulLine = LuaEngineCore::nulByteLine(*text);
    if (nulLine > 0) {
        sigma->error(model.callPrefix + (L"line " + std::to_wstring(nulLine)) +
                     L" holds a NUL byte, which no Lua text holds" + siteText(site, path));
        return ekLuaOutcome::Failed;
    }

    // Only the results proper are seeded from the caller, scaled as the script sees them; the
    // graded slot starts at 0. For the lattice model, an e31 of 0.5 C/m2 is passed as 500, and a
    // returned 480 comes back as 0.48.
    const int resultCount = model.resultCount;
    double slots[LuaEngineCore::MAX_OUTPUTS] = {};
    for (int i = 0; i < resultCount - 1; ++i) {
        slots[i] = results[i] * model.scale[i];
    }
    // Every slot, graded one included, gets a pointer; the rest of the array stays null.
    double* out[LuaEngineCore::MAX_OUTPUTS] = {};
    for (int i = 0; i < resultCount; ++i) {
        out[i] = &slots[i];
    }
    const double* in[LuaEngineCore::MAX_INPUTS] = {};
    for (int i = 0; i < model.inputCount; ++i) {
        in[i] = &inputs[i];
    }

    // status starts at 1, so only a 0 after the call counts as the script saying false.
    int status = 1;
    if (!engine->call(text->c_str(), model.function, in, out, &status)) {
        // The script is named: a device may run several of them.
        sigma->error(model.callPrefix + engineMessage(engine) + siteText(site, path));
        return ekLuaOutcome::Failed;
    }
    // Rows with a null statusFalse, such as doping, skip this test whatever the script returned.
    if (model.statusFalse && status == 0) {
        sigma->error(model.statusFalse + siteText(site, path));
        return ekLuaOutcome::Failed;
    }
    // The caller's results are written only here, after every check has passed, so a failed run
    // leaves them as they were on entry.
    for (int i = 0; i < resultCount - 1; ++i) {
        results[i] = slots[i] / model.scale[i];
    }
    // graded is optional; a null pointer drops the last slot.
    if (graded) {
        *graded = slots[resultCount - 1];
    }
    return ekLuaOutcome::Done;
}

bool ek_luaResultsInRange(int id, const double* results)
{
    const ekLuaModel& model = ek_luaModel(id);
    // The graded slot has no range and is never checked; any result out of range, NaN included,
    // fails the whole set.
    for (int i = 0; i < model.resultCount - 1; ++i) {
        if (!inRange(model.range[i], results[i])) {
            return false;
        }
    }
    return true;
}

std::wstring ek_luaRefusal(int id, const double* results, const ekLuaSite& site,
                           const wchar_t* path)
{
    const ekLuaModel& model = ek_luaModel(id);
    // Every result is listed, in or out of range, three blanks apart, and only the offending ones
    // get "(range low to high unit)". This lets the user see the whole set the script returned.
    std::wstring text = std::wstring(model.refusal) + L":";
    for (int i = 0; i < model.resultCount - 1; ++i) {
        const wchar_t* unit = model.resultUnit[i];
        text += (i == 0 ? L" " : L"   ") + valueText(model.resultName[i], results[i], unit);
        const ekLuaRange& r = model.range[i];
        if (!inRange(r, results[i])) {
            text += L" (range " + nu_numberText(r.low) + L" to " + nu_numberText(r.high) +
                    (*unit != 0 ? L" " + std::wstring(unit) : std::wstring()) + L")";
        }
    }
    return text + siteText(site, path);
}

// Positions below 1e-9 um, negative ones included, print as 0.
std::wstring ek_luaPosition(double z) { return nu_numberText(z < 1e-9 ? 0.0 : z); }
