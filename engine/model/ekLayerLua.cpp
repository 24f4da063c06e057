// The per-layer Lua models of ekLayer: script setters and the evaluators
// that the structure set-up calls at each mesh point. The shared steps live
// in runLuaModel and in the model table (ekLuaModels); each evaluator only
// prepares its inputs, checks its results and applies them.
#include "ekLayer.h"

#include <cmath>
#include <cwchar>
#include <initializer_list>
#include <iterator>
#include <string>

#include "LuaEngineCore.h"
#include "ekHelpers.h"
#include "ekLevel.h"
#include "ekLuaModels.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Below this a density counts as absent; a level model's positive density
// under it is raised to it (graded doping scripts may go much lower).
constexpr double DENSITY_FLOOR = 1e6;
// Used in place of DENSITY_FLOOR only by the doping evaluator, and only when the script reports a
// graded profile. This lets graded densities far below 1e6 survive netLevel instead of being
// lifted.
constexpr double GRADED_DENSITY_FLOOR = 1e-6;

// Results of the level models (doping, trap), as the scripts return them.
enum LevelSlot { NA = 0, ND, NR, TAUN, TAUP, ENERGY, DEGENERACY, LEVEL_SLOTS };

std::wstring num(double v) { return nu_numberText(v); }

// "[INFO]    <model> from Lua model (z = ... um): "
std::wstring infoHead(const wchar_t* model, double z)
{
    return std::wstring(L"[INFO]    ") + model + L" from Lua model (z = " + ek_luaPosition(z) +
           L" um): ";
}

// Where a layer model runs, for its messages; the trap model's first input
// is the trap index.
ekLuaSite layerSite(const ekLayer* layer, ekLayer::ModelKind kind, double z, const double* inputs)
{
    ekLuaSite site;
    site.region = layer->getName();
    site.z = z;
    if (kind == ekLayer::MODEL_TRAP) {
        // Only updateTrapLua puts the trap index first in its inputs, as {index, z, thick}. The
        // index travels as a double and is cast back here; other kinds leave site.trap unset.
        site.trap = static_cast<int>(inputs[0]);
    }
    return site;
}

// Net level of an acceptor and a donor density: the larger one wins.
void netLevel(double na, double nd, double floor, uint8_t* type, double* N)
{
    // Only positive densities under the floor are lifted; zero stays zero, so an absent species
    // does not count. Example with floor 1e6, na = 2e17 and nd = 5e5: nd becomes 1e6 and the
    // result is an acceptor with N = 2e17 - 1e6. A tie such as na = nd = 0 yields a donor with N =
    // 0.
    if (na > 0.0 && na < floor) {
        na = floor;
    }
    if (nd > 0.0 && nd < floor) {
        nd = floor;
    }
    if (na > nd) {
        *type = ekLevel::TYPE_ACCEPTOR;
        *N = na - nd;
    } else {
        *type = ekLevel::TYPE_DONOR;
        *N = nd - na;
    }
}

// Script-side presets of a level: acceptor density in Na, donor in Nd.
void levelPresets(const ekLevel* level, double* r)
{
    // The level stores one net density plus a type, so it is split back into two slots. The other
    // density slot gets 0, and the results array starts from the level's current values before the
    // script runs.
    const bool acceptor = level->getType() == ekLevel::TYPE_ACCEPTOR;
    r[NA] = acceptor ? level->getN() : 0.0;
    r[ND] = acceptor ? 0.0 : level->getN();
    r[NR] = level->getNr();
    r[TAUN] = level->getTn();
    r[TAUP] = level->getTp();
    r[ENERGY] = level->getE();
    r[DEGENERACY] = level->getF();
}

// Copies all eight outputs, including W, from the level unchanged; callers may override single
// outputs afterwards.
void levelOwnValues(const ekLevel* level, uint8_t* type, double* N, double* Nr, double* E,
                    double* W, double* taun, double* taup, double* F)
{
    *type = level->getType();
    *N = level->getN();
    *Nr = level->getNr();
    *E = level->getE();
    *W = level->getW();
    *taun = level->getTn();
    *taup = level->getTp();
    *F = level->getF();
}

// An empty list counts as no null.
bool anyNull(std::initializer_list<const void*> pointers)
{
    for (const void* p : pointers) {
        if (!p) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- setters ----------------------------------------------------------------

bool ekLayer::updateScript(ModelKind kind, const wchar_t* fileName, bool report)
{
    // A blocked layer or an out-of-range kind changes nothing, including the stored script.
    if (kind < 0 || kind >= MODEL_COUNT || isBlocked()) {
        return false;
    }
    // The slot is cleared before the new name is checked, so any rejected name leaves the model
    // with no script at all.
    ek_resetSigma(sigma);
    script[kind][0] = L'\0';
    scriptActive[kind] = false;
    // A null or empty name only clears the model, and that counts as success.
    if (!fileName || !*fileName) {
        return true;
    }

    const ekLuaModel& model = ek_luaModel(kind);
    const size_t length = std::wcslen(fileName);
    // The name must leave room for its terminator in the PATH_SIZE buffer.
    if (length >= PATH_SIZE) {
        reportError(model.invalidModel);
        return false;
    }
    // The name needs at least one character before ".lua", so ".lua" alone is refused. A refused
    // name with report false fails silently.
    if (length > 4 && std::wcscmp(fileName + length - 4, L".lua") == 0) {
        kov_copyW(script[kind], PATH_SIZE, fileName);
        scriptActive[kind] = true;
    } else if (report) {
        // 255 characters as printed, tag included.
        wchar_t line[256 - nuSigma::ERROR_TAG.size()];
        std::swprintf(line, std::size(line), model.invalidModelNamed, fileName);
        // Terminates the line explicitly in case a long file name cut the formatted text short.
        line[std::size(line) - 1] = L'\0';
        reportError(line);
    }
    // True only when a name was stored; for a cleared slot the early return above already gave
    // true.
    return scriptActive[kind];
}

// Each wrapper forwards to updateScript with its own model kind.
bool ekLayer::updateMobilityScript(const wchar_t* f, bool r)
{
    return updateScript(MODEL_MOBILITY, f, r);
}
bool ekLayer::updateBandgapScript(const wchar_t* f, bool r)
{
    return updateScript(MODEL_BANDGAP, f, r);
}
bool ekLayer::updatePermittivityScript(const wchar_t* f, bool r)
{
    return updateScript(MODEL_PERMITTIVITY, f, r);
}
bool ekLayer::updateDopingScript(const wchar_t* f, bool r)
{
    return updateScript(MODEL_DOPING, f, r);
}
bool ekLayer::updateTrapScript(const wchar_t* f, bool r) { return updateScript(MODEL_TRAP, f, r); }
bool ekLayer::updateRecombinationScript(const wchar_t* f, bool r)
{
    return updateScript(MODEL_RECOMBINATION, f, r);
}
bool ekLayer::updateLatticeScript(const wchar_t* f, bool r)
{
    return updateScript(MODEL_LATTICE, f, r);
}

bool ekLayer::isScriptInfoPrinted(ModelKind kind) const
{
    // Kinds outside the table read as not printed instead of indexing past the arrays.
    return kind >= 0 && kind < MODEL_COUNT && scriptInfoPrinted[kind];
}

// ---- shared steps -------------------------------------------------------------

ekLayer::LuaRun ekLayer::runLuaModel(ModelKind kind, double z, double step, const double* inputs,
                                     double* results, double* graded)
{
    if (isBlocked()) {
        return LuaRun::Failed;
    }
    const ekLuaModel& model = ek_luaModel(kind);
    // step > z is how every evaluator recognises the first mesh point. The graded flag is set here
    // provisionally; a successful run later replaces it with the script's own graded result.
    if (step > z) {
        scriptGraded[kind] = true;
    }

    // For models whose table entry sets needsScriptFlag, a stored name counts only while
    // updateScript marked it active.
    const bool hasScript =
        script[kind][0] != L'\0' && (!model.needsScriptFlag || scriptActive[kind]);
    // Any missing piece clears the slot through updateScript and drops the graded flag. Later
    // calls therefore fall straight to the layer's own values without retrying the script.
    if (!hasScript || !luaEngine || !ek_isLuaScriptUsable(script[kind])) {
        updateScript(kind, nullptr, false);
        scriptGraded[kind] = false;
        return LuaRun::OwnValues;
    }
    // results arrive prefilled with the layer's current values, and graded receives the script's
    // graded indicator. Any outcome other than Done fails the evaluation.
    if (ek_runLuaModel(kind, luaEngine, sigma, script[kind], layerSite(this, kind, z, inputs),
                       inputs, results, graded) != ekLuaOutcome::Done) {
        return LuaRun::Failed;
    }
    return LuaRun::Done;
}

bool ekLayer::wantsLuaInfo(ModelKind kind, bool first) const
{
    // The info line is printed at most once per kind, only at the first point and only in verbose
    // mode.
    return first && !scriptInfoPrinted[kind] && sigma->isVerbose();
}

void ekLayer::reportLuaInfo(ModelKind kind, const wchar_t* line)
{
    reportInfo(line);
    // Marks the kind as printed, so wantsLuaInfo stays false for it from now on.
    scriptInfoPrinted[kind] = true;
}

bool ekLayer::luaResultsValid(ModelKind kind, double z, const double* inputs,
                              const double* results) const
{
    // On refusal, the error message names the region, the position, the trap index where there is
    // one, and the script file.
    if (ek_luaResultsInRange(kind, results)) {
        return true;
    }
    reportError(ek_luaRefusal(kind, results, layerSite(this, kind, z, inputs), script[kind]));
    return false;
}

// ---- evaluators ---------------------------------------------------------------

bool ekLayer::updateMobilityLua(double z, double step, double thick, double* mobn, double* mobp)
{
    if (anyNull({mobn, mobp})) {
        return false;
    }
    // Mobility inputs are position, thickness, temperature and dopant density, with 0 used when
    // the layer has no dopant.
    const double inputs[] = {z, thick, T, dopant ? dopant->getN() : 0.0};
    double r[2] = {Mobn, Mobp};
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_MOBILITY, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    if (run == LuaRun::OwnValues) {
        *mobn = Mobn;
        *mobp = Mobp;
        return true;
    }
    if (!luaResultsValid(MODEL_MOBILITY, z, inputs, r)) {
        return false;
    }
    *mobn = r[0];
    *mobp = r[1];
    // The script reports a graded profile by setting graded to exactly 1.0; any other value counts
    // as not graded.
    scriptGraded[MODEL_MOBILITY] = ek_isEqual(graded, 1.0);
    const bool first = step > z;
    // Unlike the other evaluators, mobility writes the layer fields directly, without a
    // range-checking setter. Later points only fill the outputs.
    if (first) {
        Mobn = r[0];
        Mobp = r[1];
    }
    if (wantsLuaInfo(MODEL_MOBILITY, first)) {
        reportLuaInfo(MODEL_MOBILITY, (infoHead(L"mobility", z) + L"(" + num(r[0]) + L"   " +
                                       num(r[1]) + L") cm2/Vs\n")
                                          .c_str());
    }
    return true;
}

bool ekLayer::updateBandgapLua(double z, double step, double thick, double* eg, double* chi,
                               double* nc, double* nv, bool* ownValues)
{
    // ownValues tells the caller whether the outputs came from the layer or from the script.
    if (anyNull({eg, chi, nc, nv, ownValues})) {
        return false;
    }
    const double inputs[] = {z, thick, T, dopant ? dopant->getN() : 0.0};
    double r[4] = {Eg, Chi, NC, NV};
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_BANDGAP, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    if (run == LuaRun::OwnValues) {
        *eg = Eg;
        *chi = Chi;
        *nc = NC;
        *nv = NV;
        *ownValues = true;
        return true;
    }
    if (!luaResultsValid(MODEL_BANDGAP, z, inputs, r)) {
        return false;
    }
    *eg = r[0];
    *chi = r[1];
    *nc = r[2];
    *nv = r[3];
    *ownValues = false;
    scriptGraded[MODEL_BANDGAP] = ek_isEqual(graded, 1.0);
    const bool first = step > z;
    // Only the first point updates the layer's stored energies. If updateEnergy refuses, the call
    // fails even though the outputs were already written.
    if (first && !updateEnergy(r[0], r[1], r[2], r[3])) {
        return false;
    }
    if (wantsLuaInfo(MODEL_BANDGAP, first)) {
        reportLuaInfo(MODEL_BANDGAP, (infoHead(L"bandgap", z) + L"(Eg   Chi) = (" + num(r[0]) +
                                      L"   " + num(r[1]) + L") eV   (NC   NV) = (" + num(r[2]) +
                                      L"   " + num(r[3]) + L") 1/cm3\n")
                                         .c_str());
    }
    return true;
}

bool ekLayer::updatePermittivityLua(double z, double step, double thick, double* eps)
{
    if (!eps) {
        return false;
    }
    const double inputs[] = {z, thick, T};
    double r[1] = {Eps};
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_PERMITTIVITY, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    if (run == LuaRun::OwnValues) {
        *eps = Eps;
        return true;
    }
    if (!luaResultsValid(MODEL_PERMITTIVITY, z, inputs, r)) {
        return false;
    }
    *eps = r[0];
    scriptGraded[MODEL_PERMITTIVITY] = ek_isEqual(graded, 1.0);
    const bool first = step > z;
    // As with the bandgap, only the first point stores the permittivity, and a refusal by
    // updatePermittivity fails the call.
    if (first && !updatePermittivity(r[0])) {
        return false;
    }
    if (wantsLuaInfo(MODEL_PERMITTIVITY, first)) {
        reportLuaInfo(MODEL_PERMITTIVITY,
                      (infoHead(L"permittivity", z) + L"Eps = " + num(r[0]) + L"\n").c_str());
    }
    return true;
}

bool ekLayer::updateDopantLua(double z, double step, double thick, uint8_t* type, double* N,
                              double* Nr, double* E, double* W, double* taun, double* taup,
                              double* F)
{
    // Doping needs an existing dopant level, both for its presets and to apply the result.
    if (anyNull({type, N, Nr, E, W, taun, taup, F}) || !dopant) {
        return false;
    }
    const double inputs[] = {z, thick};
    double r[LEVEL_SLOTS];
    levelPresets(dopant, r);
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_DOPING, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    if (run == LuaRun::OwnValues) {
        levelOwnValues(dopant, type, N, Nr, E, W, taun, taup, F);
        return true;
    }
    // A graded profile may fall far below the usual density floor.
    const bool isGraded = ek_isEqual(graded, 1.0);
    scriptGraded[MODEL_DOPING] = isGraded;
    if (!luaResultsValid(MODEL_DOPING, z, inputs, r)) {
        return false;
    }

    uint8_t netType = 0;
    double netN = 0.0;
    // Example: a graded script returning Na = 1e-3 and Nd = 0 gives an acceptor with N = 1e-3.
    // Without the graded flag, Na would be lifted to 1e6.
    netLevel(r[NA], r[ND], isGraded ? GRADED_DENSITY_FLOOR : DENSITY_FLOOR, &netType, &netN);
    // The degeneracy is rounded to the nearest whole number, so 1.6 becomes 2.
    const double degeneracy = std::round(r[DEGENERACY]);
    *type = netType;
    *N = netN;
    *Nr = r[NR];
    *E = r[ENERGY];
    *taun = r[TAUN];
    *taup = r[TAUP];
    *F = degeneracy;
    // Unlike the other evaluators, the dopant is updated at every point, not only the first, and
    // its width is always passed as 0.
    if (!updateDopant(netType, netN, r[NR], r[ENERGY], 0.0, r[TAUN], r[TAUP], degeneracy)) {
        return false;
    }
    if (wantsLuaInfo(MODEL_DOPING, step > z)) {
        reportLuaInfo(MODEL_DOPING, (infoHead(L"doping", z) + num(netN) + L"  1/cm3\n").c_str());
    }
    return true;
}

bool ekLayer::updateTrapLua(double z, double step, double thick, int index, uint8_t* type,
                            double* N, double* Nr, double* E, double* W, double* taun, double* taup,
                            double* F)
{
    // The blocked check comes before getTrap, so a blocked layer never looks up its traps.
    if (anyNull({type, N, Nr, E, W, taun, taup, F}) || isBlocked()) {
        return false;
    }
    ekLevel* trap = getTrap(index);
    if (!trap) {
        return false;
    }
    // The trap index goes first so that layerSite can read it for messages.
    const double inputs[] = {static_cast<double>(index), z, thick};
    double r[LEVEL_SLOTS];
    levelPresets(trap, r);
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_TRAP, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    if (run == LuaRun::OwnValues) {
        levelOwnValues(trap, type, N, Nr, E, W, taun, taup, F);
        *W = 0.0;
        return true;
    }
    if (!luaResultsValid(MODEL_TRAP, z, inputs, r)) {
        return false;
    }

    const bool first = step > z;
    const double degeneracy = std::round(r[DEGENERACY]);
    *Nr = r[NR];
    *E = r[ENERGY];
    *W = 0.0;
    *taun = r[TAUN];
    *taup = r[TAUP];
    *F = degeneracy;
    // Example: Na = 5e5 and Nd = 0 both fall under 1e6, so this point has no trap. This path never
    // prints the info line.
    if (r[NA] < DENSITY_FLOOR && r[ND] < DENSITY_FLOOR) {
        // No trap at this point: the layer's trap keeps its kind and, at the
        // first point, takes the empty density (the dopant is never touched).
        *type = trap->getType();
        *N = 0.0;
        scriptGraded[MODEL_TRAP] = ek_isEqual(graded, 1.0);
        // The trap's stored width is kept; only the script's other values replace the stored ones.
        if (first && !updateTrap(index, trap->getType(), 0.0, r[NR], r[ENERGY], trap->getW(),
                                 r[TAUN], r[TAUP], degeneracy)) {
            return false;
        }
        return true;
    }
    uint8_t netType = 0;
    double netN = 0.0;
    // Trap densities always use the ordinary floor, whatever the graded flag says. Reaching here
    // means at least one density is at or above it.
    netLevel(r[NA], r[ND], DENSITY_FLOOR, &netType, &netN);
    *type = netType;
    *N = netN;
    scriptGraded[MODEL_TRAP] = ek_isEqual(graded, 1.0);
    if (first && !updateTrap(index, netType, netN, r[NR], r[ENERGY], trap->getW(), r[TAUN], r[TAUP],
                             degeneracy)) {
        return false;
    }
    if (wantsLuaInfo(MODEL_TRAP, first)) {
        // The trap message has its own format and does not use infoHead.
        reportLuaInfo(MODEL_TRAP, (L"[INFO]    trap from Lua model: " + num(netN) +
                                   L" 1/cm3 @ z = " + ek_luaPosition(z) + L" um\n")
                                      .c_str());
    }
    return true;
}

bool ekLayer::updateRecombinationLua(double z, double step, double thick, double* beta, double* cn,
                                     double* cp, double* taun, double* taup)
{
    if (anyNull({beta, cn, cp, taun, taup})) {
        return false;
    }
    const double inputs[] = {z, thick};
    double r[5] = {Beta, Cn, Cp, Taun, Taup};
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_RECOMBINATION, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    // The lambda holds r by reference, so it formats whatever values r has when it is called.
    const auto values = [&r] {
        return L"Beta = " + num(r[0]) + L" cm3/s   Cn = " + num(r[1]) + L" cm6/s   Cp = " +
               num(r[2]) + L" cm6/s   Taun = " + num(r[3]) + L" s   Taup = " + num(r[4]) + L" s";
    };
    if (run == LuaRun::OwnValues) {
        *beta = Beta;
        *cn = Cn;
        *cp = Cp;
        *taun = Taun;
        *taup = Taup;
        return true;
    }
    if (!luaResultsValid(MODEL_RECOMBINATION, z, inputs, r)) {
        return false;
    }
    *beta = r[0];
    *cn = r[1];
    *cp = r[2];
    *taun = r[3];
    *taup = r[4];
    scriptGraded[MODEL_RECOMBINATION] = ek_isEqual(graded, 1.0);
    const bool first = step > z;
    // Only the first point stores the recombination values in the layer, through updateRecomb.
    if (first && !updateRecomb(r[0], r[1], r[2], r[3], r[4])) {
        return false;
    }
    if (wantsLuaInfo(MODEL_RECOMBINATION, first)) {
        reportLuaInfo(MODEL_RECOMBINATION,
                      (infoHead(L"recombination", z) + values() + L"\n").c_str());
    }
    return true;
}

bool ekLayer::updateLatticeLua(double z, double step, double thick, double* a, double* e31,
                               double* e33, double* c13, double* c33, double* psp)
{
    if (anyNull({a, e31, e33, c13, c33, psp})) {
        return false;
    }
    const double inputs[] = {z, thick};
    double r[6] = {LatticeA, LatticeE31, LatticeE33, LatticeC13, LatticeC33, Psp};
    double graded = 0.0;
    const LuaRun run = runLuaModel(MODEL_LATTICE, z, step, inputs, r, &graded);
    if (run == LuaRun::Failed) {
        return false;
    }
    if (run == LuaRun::OwnValues) {
        *a = LatticeA;
        *e31 = LatticeE31;
        *e33 = LatticeE33;
        *c13 = LatticeC13;
        *c33 = LatticeC33;
        *psp = Psp;
        return true;
    }
    // Built before validation but called only after it succeeds, so it prints the accepted values.
    const auto values = [&r] {
        return L"a = " + num(r[0]) + L" nm   e31 = " + num(r[1]) + L" C/m2   e33 = " + num(r[2]) +
               L" C/m2   c13 = " + num(r[3]) + L" GPa   c33 = " + num(r[4]) + L" GPa   Psp = " +
               num(r[5]) + L" C/m2";
    };
    if (!luaResultsValid(MODEL_LATTICE, z, inputs, r)) {
        return false;
    }
    *a = r[0];
    *e31 = r[1];
    *e33 = r[2];
    *c13 = r[3];
    *c33 = r[4];
    *psp = r[5];
    scriptGraded[MODEL_LATTICE] = ek_isEqual(graded, 1.0);
    const bool first = step > z;
    // The layer keeps its own lattice type, b, c, c11 and c12; the script supplies only a, e31,
    // e33, c13, c33 and Psp.
    if (first && !updateLattice(latticeType, r[0], LatticeB, LatticeC, r[1], r[2], LatticeC11,
                                LatticeC12, r[3], r[4], r[5])) {
        return false;
    }
    if (wantsLuaInfo(MODEL_LATTICE, first)) {
        reportLuaInfo(MODEL_LATTICE, (infoHead(L"lattice", z) + values() + L"\n").c_str());
    }
    return true;
}
