// Device-file reader: the keys of one layer section, each absent key taking
// the value of a template layer of the same material, and the checks that
// tie keys together (trap model and count, index file, dopant, traps).
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <utility>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekInputReader.h"
#include "ekLimits.h"
#include "ekLevel.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Script keys in the order their information lines are written.
struct ScriptKey {
    // Index into ekLayerInput::script.
    ekLayer::ModelKind kind;
    const wchar_t* key;
    const wchar_t* info;
};

// Also the order in which readLayer reads the scripts and checks that they can be read.
constexpr ScriptKey SCRIPT_KEYS[] = {
    {ekLayer::MODEL_MOBILITY, L"Mobility.Model", L"[INFO]    mobility model: \"%ls\"\n"},
    {ekLayer::MODEL_PERMITTIVITY, L"Permittivity.Model",
     L"[INFO]    permittivity model: \"%ls\"\n"},
    {ekLayer::MODEL_BANDGAP, L"Bandgap.Model", L"[INFO]    bandgap model: \"%ls\"\n"},
    {ekLayer::MODEL_DOPING, L"Dopant.Model", L"[INFO]    dopant model: \"%ls\"\n"},
    {ekLayer::MODEL_TRAP, L"Trap.Model", L"[INFO]    trap model: \"%ls\"\n"},
    {ekLayer::MODEL_RECOMBINATION, L"Recombination.Model",
     L"[INFO]    recombination model: \"%ls\"\n"},
    {ekLayer::MODEL_LATTICE, L"Lattice.Model", L"[INFO]    lattice model: \"%ls\"\n"},
};

// A script path is cut to at most this many characters before it is stored.
constexpr size_t SCRIPT_PATH_LENGTH = 1023;

// Keys of a layer section checked by range before they are read (dopant
// and trap keys are checked where they are read).
constexpr const wchar_t* LAYER_RANGED_KEYS[] = {
    L"Thickness",
    L"Bandgap",
    L"Affinity",
    L"NC",
    L"NV",
    L"Permittivity",
    L"Composition.x",
    L"Bandgap.Bowing",
    L"Affinity.Bowing",
    L"Mobility.N",
    L"Mobility.P",
    L"Beta",
    L"Cn",
    L"Cp",
    L"Taun",
    L"Taup",
    L"Lattice.a",
    L"Lattice.e31",
    L"Lattice.e33",
    L"Lattice.Psp",
    L"Lattice.c13",
    L"Lattice.c33",
    L"Urbach.EA",
    L"Urbach.ED",
    L"Urbach.GA",
    L"Urbach.GD",
    L"Urbach.TaunA",
    L"Urbach.TaupA",
    L"Urbach.TaunD",
    L"Urbach.TaupD",
    L"Index.n",
    L"Index.k",
};

// The level's validating setter and the file's table hold the same ranges.
constexpr bool sameRange(const char* key, double low, double high)
{
    // Runs at compile time inside the static_asserts below.
    const KovKeyLimit& limit = kov_keyLimit(KovKeySection::LAYER, key);
    return limit.minimum == low && limit.maximum == high;
}
// A range that differs between ekLevel's setters and the key table stops the build. The trap
// checks use sample keys (Trap1, Trap5) for the shared ranges.
static_assert(sameRange("Dopant.N", ekLevel::N_MIN, ekLevel::N_MAX));
static_assert(sameRange("Trap1.Nr", ekLevel::NR_MIN, ekLevel::NR_MAX));
static_assert(sameRange("Dopant.E", ekLevel::E_MIN, ekLevel::E_MAX));
static_assert(sameRange("Dopant.Taun", ekLevel::TAU_MIN, ekLevel::TAU_MAX));
static_assert(sameRange("Trap5.F", ekLevel::F_MIN, ekLevel::F_MAX));
static_assert(sameRange("Mesh.Points", ekLayer::MESH_POINTS_MIN, ekLayer::MESH_POINTS_MAX));
// The lower limit 0 admits a count of zero in the table; readLayer only stores counts from 1
// upward.
static_assert(sameRange("Trap.Count", 0, ekLayer::TRAPS_MAX));

// A dopant level of the given type and density with the level's default
// reference density, energy, lifetimes and degeneracy.
void setDefaultDopant(ekLayerInput* in, uint8_t type, double N)
{
    // Used for a doping model (donor at 1e16) and for an intrinsic layer (no type, density 0).
    in->dopantType = type;
    in->dopantN = N;
    // The reference density is always 1e19 here, whatever the template's dopant holds.
    in->dopantNr = 1e19;
    in->dopantE = 0.0;
    in->dopantTaun = 1e-7;
    in->dopantTaup = 1e-7;
    in->dopantF = 1.0;
}

}  // namespace

// Fills in from the section, each absent value taking the template's, in a fixed order: range
// checks, energies and band, lattice, scripts, trap count, index, dopant, traps, Urbach tails,
// mesh. The first refused key stops it with false, already reported.
bool ekInputReader::readLayer(int number, const ekLayer* templ, ekLayerInput* in)
{
    const std::wstring sectionName = ek_format(L"Layer%01d", number);
    const wchar_t* s = sectionName.c_str();
    // A given value in the key's unit, as the layer stores it (the
    // polarisation constants go from C/m2 to the material table's C/cm2);
    // an absent key keeps the template's stored value.
    auto realOr = [&](const wchar_t* key, double fallback) {
        double value = 0.0;
        if (!real(s, key, &value)) {
            return fallback;
        }
        // toEngine turns the key's unit into the stored one; for a polarisation constant, -0.029
        // C/m2 becomes -2.9e-6 C/cm2.
        const KovKeyLimit* limit = kov_findKeyLimit(s, key);
        // A key with no limit entry is stored as written.
        return limit != nullptr ? value * limit->toEngine : value;
    };

    // Every ranged key is checked before any is read, so an out-of-range value is refused by its
    // key even if a later step never reads it.
    for (const wchar_t* key : LAYER_RANGED_KEYS) {
        if (!checkRange(s, key)) {
            return false;
        }
    }
    // Thickness has no template fallback: when absent, in->thickness keeps the value ekLayerInput
    // starts with.
    real(s, L"Thickness", &in->thickness);
    in->Eg = realOr(L"Bandgap", templ->getBandgap());
    in->Chi = realOr(L"Affinity", templ->getAffinity());
    in->NC = realOr(L"NC", templ->getNC());
    in->NV = realOr(L"NV", templ->getNV());
    in->direct = templ->isDirect();
    std::wstring word;
    std::string meaning;
    // A word that is not among the key's words is refused here, before wordOf reads its meaning.
    if (!checkWord(s, L"BandgapType")) {
        return false;
    }
    // The gap kind chooses the absorption law, for a built-in material too.
    if (wordOf(s, L"BandgapType", &meaning)) {
        // Any meaning other than "Direct" makes the gap indirect.
        in->direct = meaning == "Direct";
    }
    in->bandgapBowing = realOr(L"Bandgap.Bowing", templ->getBandgapBowing());
    in->affinityBowing = realOr(L"Affinity.Bowing", templ->getAffinityBowing());
    in->x = realOr(L"Composition.x", templ->getCompositionX());
    in->Eps = realOr(L"Permittivity", templ->getEps());
    in->Beta = realOr(L"Beta", templ->getBeta());
    in->Cn = realOr(L"Cn", templ->getCn());
    in->Cp = realOr(L"Cp", templ->getCp());
    in->Taun = realOr(L"Taun", templ->getTaun());
    in->Taup = realOr(L"Taup", templ->getTaup());
    in->Mobn = realOr(L"Mobility.N", templ->getMobn());
    in->Mobp = realOr(L"Mobility.P", templ->getMobp());

    in->latticeType = templ->getLatticeType();
    if (wordOf(s, L"Lattice.Type", &meaning)) {
        in->latticeType =
            meaning == "Wurtzite" ? ekLayer::LATTICE_WURTZITE : ekLayer::LATTICE_NONPOLAR;
        // Any other word means a structure without polarisation charges;
        // the common non-polar names say so already, while a misspelt
        // "Wurtzite" would silently lose the charges the user asked for.
        text(s, L"Lattice.Type", &word);
        // Only a word missing from the key's own list is noted as taken as 0; a listed non-polar
        // name passes silently.
        if (kov_findWord(*kov_findKeyWords(s, L"Lattice.Type"), word.c_str()) == nullptr) {
            changedValue(s, L"Lattice.Type", L"0",
                         L"no polarisation charges: only Wurtzite is a polar structure");
        }
    }
    in->latticeA = realOr(L"Lattice.a", templ->getLatticeA());
    in->c13 = realOr(L"Lattice.c13", templ->getLatticeC13());
    in->c33 = realOr(L"Lattice.c33", templ->getLatticeC33());
    in->e31 = realOr(L"Lattice.e31", templ->getLatticeE31());
    in->e33 = realOr(L"Lattice.e33", templ->getLatticeE33());
    in->Psp = realOr(L"Lattice.Psp", templ->getPsp());

    for (const ScriptKey& entry : SCRIPT_KEYS) {
        std::wstring path;
        // An empty path or None counts as no model.
        if (!text(s, entry.key, &path) || isWord(path, {L"", L"None"})) {
            continue;  // no model asked for
        }
        // This test finds ".lua" anywhere in the name; the readability check below only takes
        // names that end in it.
        if (path.find(L".lua") == std::wstring::npos) {
            unusedValue(s, entry.key, L"a model is a Lua script, a file name ending in .lua");
            continue;
        }
        // Found beside the device file it is taken from there.
        if (kov_fileExistsW(resolvePath(path).c_str())) {
            path = resolvePath(path);
        }
        path.resize(std::min(path.size(), SCRIPT_PATH_LENGTH));
        in->script[entry.kind] = path;
        info(ek_format(entry.info, path.c_str()));
    }
    // The initial value tells integerValue's caller that the key was absent; integerValue returns
    // false only for a refused value.
    long count = KOV_TRAP_COUNT_ABSENT;
    if (!integerValue(s, L"Trap.Count", &count)) {
        return false;
    }
    // Only counts from 1 to TRAPS_MAX are stored; any other count leaves trapCount as it was.
    if (count >= 1 && count <= ekLayer::TRAPS_MAX) {
        in->trapCount = static_cast<int>(count);
        info(ek_format(L"[INFO]    trap count: %d\n", in->trapCount));
    }
    // Checks the count against whether a trap model was given.
    if (const auto broken =
            kov_checkTrapModel(static_cast<int>(count), !in->script[ekLayer::MODEL_TRAP].empty())) {
        return refuseRule(s, *broken);
    }
    // A script that cannot be read is named here, with its line, rather
    // than when the run first needs the model. A name that does not end in
    // ".lua" is the layer's to refuse.
    for (const ScriptKey& entry : SCRIPT_KEYS) {
        const std::wstring& path = in->script[entry.kind];
        std::wstring found;
        // The found path is discarded; only the check that the file can be read matters here.
        if (ek_endsWithW(path.c_str(), L".lua") != 0 && !scriptFile(s, entry.key, &found)) {
            return false;
        }
    }
    // Dopant and traps must come after the scripts, since a doping or trap model changes what they
    // read.
    if (!readLayerIndex(number, templ, in) || !readDopant(number, templ, in) ||
        !readTraps(number, in)) {
        return false;
    }

    in->urbach = templ->isUrbach();
    if (!checkWord(s, L"Urbach.Enable")) {
        return false;
    }
    // Only "Yes" turns the tails on; any other accepted word turns them off.
    if (wordOf(s, L"Urbach.Enable", &meaning)) {
        in->urbach = meaning == "Yes";
    }
    in->EA = realOr(L"Urbach.EA", templ->getUrbachEA());
    in->ED = realOr(L"Urbach.ED", templ->getUrbachED());
    in->GA = realOr(L"Urbach.GA", templ->getUrbachGA());
    in->GD = realOr(L"Urbach.GD", templ->getUrbachGD());
    in->TaunA = realOr(L"Urbach.TaunA", templ->getUrbachTaunA());
    in->TaupA = realOr(L"Urbach.TaupA", templ->getUrbachTaupA());
    in->TaunD = realOr(L"Urbach.TaunD", templ->getUrbachTaunD());
    in->TaupD = realOr(L"Urbach.TaupD", templ->getUrbachTaupD());
    // The tails' densities are checked whether the tails are on or not: the
    // layer keeps the values either way.
    for (const bool acceptor : {true, false}) {
        if (const auto broken = kov_checkUrbachTail(acceptor, acceptor ? in->EA : in->ED,
                                                    acceptor ? in->GA : in->GD)) {
            return refuseRule(s, *broken);
        }
    }

    // A count out of range takes the nearest limit, never the default:
    // asking for many points gets the most a layer may have.
    long points = 100;
    if (!integerValue(s, L"Mesh.Points", &points)) {
        return false;
    }
    // The count has already been brought within the mesh limits by integerValue, so it fits in an
    // int.
    in->meshPoints = static_cast<int>(points);
    return true;
}

// Chooses the index source in the order file, model, database; when none is chosen the source
// stays as ekLayerInput starts it. A name with the wrong extension is reported and ignored, and a
// source named beside the chosen one is reported as unused. The constant n and k are read whatever
// the source.
bool ekInputReader::readLayerIndex(int number, const ekLayer* templ, ekLayerInput* in)
{
    const std::wstring sectionName = ek_format(L"Layer%01d", number);
    const wchar_t* s = sectionName.c_str();
    std::string database;
    // Only "Yes" asks for database data.
    const bool indexDatabase = wordOf(s, L"Index.Database", &database) && database == "Yes";
    std::wstring value;
    const bool hasFile = text(s, L"Index.File", &value);
    if (hasFile && !isWord(value, {L"", L"None"}) && ek_endsWithW(value.c_str(), L".nk") == 0) {
        unusedValue(s, L"Index.File", L"an index file is a file name ending in .nk");
    }
    std::wstring model;
    const bool hasModel = text(s, L"Index.Model", &model);
    if (hasModel && !isWord(model, {L"", L"None"}) && ek_endsWithW(model.c_str(), L".lua") == 0) {
        unusedValue(s, L"Index.Model",
                    L"an index model is a Lua script, a file name ending in .lua");
    }
    // Only a name ending in .nk is looked for; the found path goes to in->indexPath.
    if (hasFile && ek_endsWithW(value.c_str(), L".nk") != 0) {
        if (!findIndexFile(value, &in->indexPath)) {
            const int keyAt = keyLine(s, L"Index.File");
            const std::wstring local = resolvePath(value);
            if (isThere(local)) {
                return readableFile(s, L"Index.File", local);
            }
            // The message lists the places searched, in the order findIndexFile tries them.
            return fail(keyAt, ek_format(L"layer at line %d: Index.File not found: %ls "
                                         L"(looked for %ls, then in the program's "
                                         L"etc/refractiveindex/ and etc/)",
                                         keyAt + 1, written(s, L"Index.File").c_str(),
                                         resolvePath(value).c_str()));
        }
        if (!readableFile(s, L"Index.File", in->indexPath)) {
            return false;
        }
        in->indexSource = ekLayerInput::IndexSource::File;
    } else if (hasModel && ek_endsWithW(model.c_str(), L".lua") != 0) {
        if (!scriptFile(s, L"Index.Model", &in->indexPath)) {
            return false;
        }
        in->indexSource = ekLayerInput::IndexSource::Model;
    } else if (indexDatabase) {
        in->indexSource = ekLayerInput::IndexSource::Database;
    }
    // One source gives the index; a second one named beside it is not read.
    using Source = ekLayerInput::IndexSource;
    if (in->indexSource == Source::File && hasModel && ek_endsWithW(model.c_str(), L".lua") != 0) {
        unusedValue(s, L"Index.Model", L"Index.File gives the optical index");
    }
    // The database request is unused when a file or model was chosen.
    if (in->indexSource != Source::Database && in->indexSource != Source::Constant &&
        indexDatabase) {
        unusedValue(s, L"Index.Database", L"an index file or model gives the optical index");
    }
    // Index.n and Index.k fall back to the template's values and are kept even when another source
    // gives the index.
    in->indexN = templ->getIndexn();
    in->indexK = templ->getIndexk();
    real(s, L"Index.n", &in->indexN);
    real(s, L"Index.k", &in->indexK);
    return true;
}

// Looks beside the device file first. Otherwise a bare name of 4 to 63 characters is looked for in
// etc/refractiveindex/, then etc/ under the program's folder, and the first match wins. Returns
// false when nothing is found or the program's folder is unknown.
bool ekInputReader::findIndexFile(const std::wstring& name, std::wstring* found) const
{
    const std::wstring local = resolvePath(name);
    if (kov_fileExistsW(local.c_str())) {
        *found = local;
        return true;
    }
    // A bare name may be one of the index files shipped with the program.
    const bool bare = name.find_first_of(L"\\/") == std::wstring::npos;
    // A name with a slash or backslash is never searched for in the program's folders.
    if (!bare || name.size() < 4 || name.size() > 63) {
        return false;
    }
    wchar_t appDir[1024];
    if (!kov_getAppDirW(appDir, 1024)) {
        return false;
    }
    for (const wchar_t* folder : {L"etc/refractiveindex/", L"etc/"}) {
        const std::wstring candidate = std::wstring(appDir) + folder + name;
        if (kov_fileExistsW(candidate.c_str())) {
            *found = candidate;
            return true;
        }
    }
    return false;
}

void ekInputReader::warnRoundedDegeneracy(const wchar_t* section, const wchar_t* key,
                                          double F) const
{
    // A level keeps its degeneracy factor as a whole number.
    if (has(section, key) && std::round(F) != F) {
        // std::round goes half away from zero: 2.5 is reported as 3.
        changedValue(section, key, nu_numberText(std::round(F)),
                     L"a degeneracy factor is a whole number");
    }
}

// Reads the dopant into in. A doping model replaces the keys with a default donor, and an
// intrinsic type needs no density. A donor or acceptor needs Dopant.N; its other values fall back
// to the template's dopant or to fixed defaults.
bool ekInputReader::readDopant(int number, const ekLayer* templ, ekLayerInput* in)
{
    const std::wstring sectionName = ek_format(L"Layer%01d", number);
    const wchar_t* s = sectionName.c_str();
    const int line = layerLine(number);
    // A doping model sets the level at every mesh point; these values only
    // stand until then.
    if (!in->script[ekLayer::MODEL_DOPING].empty()) {
        for (const wchar_t* key : {L"Dopant.Type", L"Dopant.N", L"Dopant.Nr", L"Dopant.E",
                                   L"Dopant.F", L"Dopant.Taun", L"Dopant.Taup"}) {
            if (has(s, key)) {
                unusedValue(s, key, L"Dopant.Model sets the doping");
            }
        }
        setDefaultDopant(in, ekLevel::TYPE_DONOR, 1e16);
        return true;
    }
    std::string kind;
    // Donor is the type when Dopant.Type is absent.
    in->dopantType = ekLevel::TYPE_DONOR;
    if (!checkWord(s, L"Dopant.Type")) {
        return false;
    }
    if (wordOf(s, L"Dopant.Type", &kind)) {
        if (kind == "Donor") {
            in->dopantType = ekLevel::TYPE_DONOR;
        } else if (kind == "Acceptor") {
            in->dopantType = ekLevel::TYPE_ACCEPTOR;
        } else if (kind == "Intrinsic") {
            setDefaultDopant(in, ekLevel::TYPE_NONE, 0.0);
            return true;
        }
    }
    // Read before the range checks below, so a missing density is reported first.
    if (!real(s, L"Dopant.N", &in->dopantN)) {
        return fail(line, ek_format(L"layer at line %d: doping not specified: a donor or "
                                    L"acceptor layer needs Dopant.N (or Dopant.Type=\"Intrinsic\")",
                                    line + 1));
    }
    for (const wchar_t* key :
         {L"Dopant.N", L"Dopant.Nr", L"Dopant.E", L"Dopant.Taun", L"Dopant.Taup", L"Dopant.F"}) {
        if (!checkRange(s, key)) {
            return false;
        }
    }
    const ekLevel* dopant = templ->getDopant();
    // Nr falls back to 1e19, not to the template's; E and the lifetimes use the template's dopant
    // when it has one.
    in->dopantNr = 1e19;
    real(s, L"Dopant.Nr", &in->dopantNr);
    in->dopantE = dopant != nullptr ? dopant->getE() : 0.0;
    real(s, L"Dopant.E", &in->dopantE);
    in->dopantF = 1.0;
    real(s, L"Dopant.F", &in->dopantF);
    // F is stored as written; the warning tells the user it will be rounded.
    warnRoundedDegeneracy(s, L"Dopant.F", in->dopantF);
    in->dopantTaun = dopant != nullptr ? dopant->getTn() : 1e-7;
    in->dopantTaup = dopant != nullptr ? dopant->getTp() : 1e-7;
    real(s, L"Dopant.Taun", &in->dopantTaun);
    real(s, L"Dopant.Taup", &in->dopantTaup);
    return true;
}

// Reads Trap1 to TrapN into in->traps, skipping untouched slots, refusing incomplete ones, and
// dropping traps too sparse to matter or with the same values as an earlier one. With a trap
// model, no static trap is read.
bool ekInputReader::readTraps(int number, ekLayerInput* in)
{
    // Reset first, so the early return for a trap model leaves no accepted traps.
    in->trapsAccepted = 0;
    const std::wstring sectionName = ek_format(L"Layer%01d", number);
    const wchar_t* s = sectionName.c_str();
    if (!in->script[ekLayer::MODEL_TRAP].empty()) {
        // The trap model makes the traps; static trap keys are not read.
        for (int i = 1; i <= ekLayerInput::TRAPS; ++i) {
            for (const wchar_t* name : {L"Type", L"N", L"Nr", L"E", L"F", L"Taun", L"Taup"}) {
                const std::wstring key = ek_format(L"Trap%01d.%ls", i, name);
                if (has(s, key.c_str())) {
                    unusedValue(s, key.c_str(), L"Trap.Model sets the traps");
                }
            }
        }
        return true;
    }
    for (int i = 1; i <= ekLayerInput::TRAPS; ++i) {
        auto key = [&](const wchar_t* name) { return ek_format(L"Trap%01d.%ls", i, name); };
        ekLayerInput::Trap trap;
        trap.number = i;
        bool typeGiven = false;
        std::string kind;
        if (!checkWord(s, key(L"Type").c_str())) {
            return false;
        }
        if (wordOf(s, key(L"Type").c_str(), &kind)) {
            if (kind == "Donor") {
                trap.type = ekLevel::TYPE_DONOR;
                typeGiven = true;
            } else if (kind == "Acceptor") {
                trap.type = ekLevel::TYPE_ACCEPTOR;
                typeGiven = true;
            }
        }
        const bool hasN = real(s, key(L"N").c_str(), &trap.N);
        const bool hasNr = real(s, key(L"Nr").c_str(), &trap.Nr);
        const bool hasE = real(s, key(L"E").c_str(), &trap.E);
        const bool hasTaun = real(s, key(L"Taun").c_str(), &trap.Taun);
        const bool hasTaup = real(s, key(L"Taup").c_str(), &trap.Taup);
        // F is not part of this test, so a slot that has only F is skipped silently.
        const bool touched = typeGiven || hasN || hasNr || hasE || hasTaun || hasTaup;
        if (!touched) {
            continue;
        }
        if (!(typeGiven && hasN && hasNr && hasE && hasTaun && hasTaup)) {
            std::wstring missing;
            int at = -1;
            // at ends as the earliest line among the keys given; a touched slot has at least one,
            // so at is never -1 at the message. Missing keys are listed as, e.g., "Trap2.Nr,
            // Trap2.Taup".
            for (const auto& [name, given] :
                 {std::pair{L"Type", typeGiven}, std::pair{L"N", hasN}, std::pair{L"Nr", hasNr},
                  std::pair{L"E", hasE}, std::pair{L"Taun", hasTaun},
                  std::pair{L"Taup", hasTaup}}) {
                if (!given) {
                    missing += (missing.empty() ? L"" : L", ") + key(name);
                } else if (at < 0 || keyLine(s, key(name).c_str()) < at) {
                    at = keyLine(s, key(name).c_str());
                }
            }
            return fail(at, ek_format(L"incomplete trap at line %d: Trap%01d misses %ls (a trap "
                                      L"is given by its Type, N, Nr, E, Taun and Taup; F is "
                                      L"optional)",
                                      at + 1, i, missing.c_str()));
        }
        // Ranges are checked only once the slot is complete.
        for (const wchar_t* name : {L"Nr", L"E", L"Taun", L"Taup", L"F", L"N"}) {
            if (!checkRange(s, key(name).c_str())) {
                return false;
            }
        }
        trap.F = 1.0;
        real(s, key(L"F").c_str(), &trap.F);
        warnRoundedDegeneracy(s, key(L"F").c_str(), trap.F);
        // The negated comparison also turns away a density that is NaN.
        if (!(trap.N >= ekLimits::LEVEL_DENSITY_MIN)) {
            unusedValue(s, key(L"N").c_str(), L"a trap below 1e6 1/cm3 takes no part in the run");
            continue;
        }
        // The layer takes a trap once for its values, whatever its kind.
        const ekLayerInput::Trap* same = nullptr;
        // Type and F are left out of the comparison, so a donor and an acceptor with equal values
        // count as the same trap.
        for (int j = 0; j < in->trapsAccepted && same == nullptr; ++j) {
            const ekLayerInput::Trap& t = in->traps[j];
            if (ek_isEqual(t.N, trap.N) && ek_isEqual(t.Nr, trap.Nr) && ek_isEqual(t.E, trap.E) &&
                ek_isEqual(t.Taun, trap.Taun) && ek_isEqual(t.Taup, trap.Taup)) {
                same = &t;
            }
        }
        if (same != nullptr) {
            unusedValue(s, key(L"Type").c_str(),
                        ek_format(L"Trap%01d has the same N, Nr, E, Taun and Taup, and a layer "
                                  L"takes such a trap once, whatever its kind: give the two "
                                  L"another value, such as N",
                                  same->number));
            continue;
        }
        // At most TRAPS slots are visited, so trapsAccepted never exceeds TRAPS.
        in->traps[in->trapsAccepted++] = trap;
    }
    // Only the first accepted trap's values are printed.
    if (in->trapsAccepted > 0) {
        const ekLayerInput::Trap& first = in->traps[0];
        info(ek_format(L"[INFO]    number of traps in [Layer%d]: %d: Trap1 (%ls): N = ", number,
                       in->trapsAccepted,
                       first.type == ekLevel::TYPE_DONOR ? L"donor" : L"acceptor") +
             nu_numberText(first.N) + L" 1/cm3, Et = " + nu_numberText(first.E) + L" eV, Taun = " +
             nu_numberText(first.Taun) + L" s, Taup = " + nu_numberText(first.Taup) + L" s\n");
    }
    return true;
}
