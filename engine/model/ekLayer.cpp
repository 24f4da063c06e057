// ekLayer: life cycle, the validated parameter groups, the dopant and the
// material switch. Traps are in ekLayerTraps.cpp, the whole-layer check
// and the copy in ekLayerCheck.cpp.
#include "ekLayer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

#include "ekHelpers.h"
#include "ekLayerRanges.h"
#include "ekLevel.h"
#include "kovbase.h"
#include "kovKeyRules.h"
#include "nuSigma.h"

using namespace ekLayerRanges;

// ---- life cycle ---------------------------------------------------------------

ekLayer::ekLayer(nuSigma* s) : ekRegion(s) { create(s, L"Si", DEFAULT_NAME, ekLevel::TYPE_DONOR); }

ekLayer::ekLayer(nuSigma* s, const wchar_t* materialName, const wchar_t* layerName) : ekRegion(s)
{
    // Starts like the one-argument constructor but with the caller's material and layer names; the
    // dopant starts as a donor either way.
    create(s, materialName, layerName, ekLevel::TYPE_DONOR);
}

ekLayer::~ekLayer() { releaseResources(); }

// Brings the layer to its defaults, then to the material. Names are cleared and the material
// preset to "Si"; band tails and temperature take their defaults; traps are removed; the mesh gets
// 100 points; every script slot is empty, inactive, graded and unreported. Gives init's result, or
// false when no dopant can be allocated.
bool ekLayer::create(nuSigma* s, const wchar_t* materialName, const wchar_t* layerName,
                     uint8_t type)
{
    name[0] = L'\0';
    material[0] = L'\0';
    materialAC[0] = L'\0';
    materialBC[0] = L'\0';
    dataRef[0] = L'\0';
    kov_copyW(material, MATERIAL_SIZE, L"Si");
    tunnel = false;
    urbach = false;
    UrbachEA = 0.025;
    UrbachED = 0.05;
    UrbachGA = 1e20;
    UrbachGD = 1e20;
    UrbachTaunA = UrbachTaupA = UrbachTaunD = UrbachTaupD = 1e-8;
    T = 300.0;
    removeAllTraps();
    meshPoints = 100;
    luaEngine = nullptr;
    for (int kind = 0; kind < MODEL_COUNT; ++kind) {
        script[kind][0] = L'\0';
        scriptActive[kind] = false;
        scriptGraded[kind] = true;
        scriptInfoPrinted[kind] = false;
    }
    sigma = s;
    // create can run on a live layer, so the old dopant is freed first; on a new layer the member
    // starts null and the delete does nothing.
    delete dopant;
    dopant = new (std::nothrow) ekLevel(sigma, L"LevelX", ekLevel::TYPE_DONOR);
    // After a failed allocation the layer holds no dopant: getType gives TYPE_NONE and every
    // dopant setter returns at once.
    if (dopant == nullptr) {
        if (sigma) {
            sigma->reportNoMemory();
        }
        return false;
    }
    // The dopant takes donor values before init applies the requested type: 1e16 and 1e19, zero
    // energy and width, lifetimes 1e-7 and factor 1.
    dopant->update(L"Donor", ekLevel::TYPE_DONOR, 1e16, 1e19, 0.0, 0.0, 1e-7, 1e-7, 1.0);
    return init(materialName, layerName, type);
}

// Nulling the pointer lets this run again, from the destructor after an explicit release, without
// a second delete.
void ekLayer::releaseResources()
{
    releaseSpectrum();
    releaseDataIndex();
    delete dopant;
    dopant = nullptr;
    removeAllTraps();
}

void ekLayer::setSigma(nuSigma* s)
{
    sigma = s;
    if (dopant) {
        dopant->setSigma(s);
    }
    // Trap slots may be empty, so each is tested before use.
    for (ekLevel* trap : traps) {
        if (trap) {
            trap->setSigma(s);
        }
    }
}

// ---- validated parameter groups ----------------------------------------------------

bool ekLayer::updateMain(const wchar_t* newName, uint8_t dopantType, double t, double x, double y)
{
    // Refused while blocked or without a name. Every range is checked before anything is stored,
    // so a refused call leaves the layer as it was.
    if (isBlocked() || newName == nullptr) {
        return false;
    }
    if (!kov_inRange(t, 1e-4, 1e4)) {
        reportError(MSG_THICKNESS);
        return false;
    }
    if (!kov_inRange(x, 0.0, 1.0) || !kov_inRange(y, 0.0, 1.0)) {
        reportError(MSG_COMPOSITION);
        return false;
    }
    // The name stays when the caller passes the layer's own buffer, which avoids a self-copy. It
    // also stays for the default name in any letter case, so "layerx" never replaces a chosen
    // name.
    if (newName != name && wcscasecmp(newName, DEFAULT_NAME) != 0) {
        kov_copyW(name, NAME_SIZE, newName);
    }
    thickness = t;
    compositionX = x;
    compositionY = y;
    // The dopant type comes last, after the values are stored, and it renames the dopant to
    // DOPANT_UPDATE_NAME.
    applyDopantType(dopantType);
    return true;
}

// Same thickness and composition checks as the named form, plus both bowings in -20..20; name and
// dopant stay untouched.
bool ekLayer::updateMain(double t, double x, double y, double bandgapBow, double affinityBow)
{
    if (isBlocked()) {
        return false;
    }
    if (!kov_inRange(t, 1e-4, 1e4)) {
        reportError(MSG_THICKNESS);
        return false;
    }
    if (!kov_inRange(x, 0.0, 1.0) || !kov_inRange(y, 0.0, 1.0)) {
        reportError(MSG_COMPOSITION);
        return false;
    }
    if (!kov_inRange(bandgapBow, -20.0, 20.0) || !kov_inRange(affinityBow, -20.0, 20.0)) {
        reportError(MSG_BOWING);
        return false;
    }
    thickness = t;
    compositionX = x;
    compositionY = y;
    bandgapBowing = bandgapBow;
    affinityBowing = affinityBow;
    return true;
}

bool ekLayer::updateTemperature(double temperature)
{
    if (isBlocked()) {
        return false;
    }
    if (!kov_inRange(temperature, 1.0, 2000.0)) {
        reportError(MSG_TEMPERATURE);
        return false;
    }
    T = temperature;
    return true;
}

bool ekLayer::updateEnergy(double eg, double chi, double nc, double nv)
{
    if (isBlocked()) {
        return false;
    }
    if (!energyValid(eg, chi, nc, nv)) {
        reportError(MSG_ENERGY);
        return false;
    }
    Eg = eg;
    Chi = chi;
    NC = nc;
    NV = nv;
    return true;
}

bool ekLayer::updatePermittivity(double eps)
{
    if (isBlocked()) {
        return false;
    }
    if (!kov_inRange(eps, 1.0, 100.0)) {
        reportError(MSG_PERMITTIVITY);
        return false;
    }
    Eps = eps;
    return true;
}

bool ekLayer::updateBandgap(double eg)
{
    if (isBlocked()) {
        return false;
    }
    // Changes the gap alone; affinity and band densities keep their values, unlike updateEnergy.
    if (!kov_inRange(eg, 0.001, 20.0)) {
        reportError(MSG_BANDGAP);
        return false;
    }
    Eg = eg;
    return true;
}

bool ekLayer::updateMass(double me, double mhh, double mlh, double msh, double eso)
{
    if (isBlocked()) {
        return false;
    }
    if (!massValid(me, mhh, mlh, msh, eso)) {
        reportError(MSG_MASS);
        return false;
    }
    Me = me;
    Mhh = mhh;
    Mlh = mlh;
    Msh = msh;
    Eso = eso;
    return true;
}

// Each tail is judged by its energy (0..5) and by half its energy times its density, the latter
// capped by KOV_URBACH_PRODUCT_MAX; the defaults 0.025 and 1e20 give 1.25e18. All four lifetimes
// must lie in 1e-15..1000.
bool ekLayer::urbachValid(double ea, double ed, double ga, double gd, double taunA, double taupA,
                          double taunD, double taupD)
{
    return kov_inRange(ea, 0.0, 5.0) && kov_inRange(ed, 0.0, 5.0) &&
           kov_inRange(ea * 0.5 * ga, 0.0, KOV_URBACH_PRODUCT_MAX) &&
           kov_inRange(ed * 0.5 * gd, 0.0, KOV_URBACH_PRODUCT_MAX) &&
           kov_inRange(taunA, 1e-15, 1000.0) && kov_inRange(taupA, 1e-15, 1000.0) &&
           kov_inRange(taunD, 1e-15, 1000.0) && kov_inRange(taupD, 1e-15, 1000.0);
}

// One low quantity is enough: ea 0.025 with ga 1e7 gives 1.25e5, under URBACH_PRODUCT_MIN (1e6),
// and ea 0.0005 alone is under URBACH_ENERGY_MIN.
bool ekLayer::urbachTooLow(double ea, double ed, double ga, double gd)
{
    return ea < URBACH_ENERGY_MIN || ed < URBACH_ENERGY_MIN || ea * 0.5 * ga < URBACH_PRODUCT_MIN ||
           ed * 0.5 * gd < URBACH_PRODUCT_MIN;
}

void ekLayer::reportUrbachDisabled() const { reportInfo(MSG_URBACH_OFF); }

bool ekLayer::updateUrbach(double ea, double ed, double ga, double gd, double taunA, double taupA,
                           double taunD, double taupD, bool enable)
{
    if (isBlocked()) {
        return false;
    }
    if (!urbachValid(ea, ed, ga, gd, taunA, taupA, taunD, taupD)) {
        reportError(MSG_URBACH);
        return false;
    }
    // Too low tails are not an error. The model goes off whatever enable asks, the old tail values
    // stay, and the call still returns true.
    if (urbachTooLow(ea, ed, ga, gd)) {
        urbach = false;
        reportUrbachDisabled();
        return true;
    }
    UrbachEA = ea;
    UrbachED = ed;
    UrbachGA = ga;
    UrbachGD = gd;
    UrbachTaunA = taunA;
    UrbachTaupA = taupA;
    UrbachTaunD = taunD;
    UrbachTaupD = taupD;
    // enable takes effect only when the new tail values are stored.
    urbach = enable;
    return true;
}

bool ekLayer::updateTherm(double thermc, double heat)
{
    if (isBlocked()) {
        return false;
    }
    if (!thermValid(thermc, heat)) {
        reportError(MSG_THERM);
        return false;
    }
    Thermc = thermc;
    Heat = heat;
    return true;
}

bool ekLayer::updateMobility(double ebr, double mobn, double mobp)
{
    if (isBlocked()) {
        return false;
    }
    if (!mobilityValid(ebr, mobn, mobp)) {
        reportError(MSG_MOBILITY);
        return false;
    }
    Ebr = ebr;
    Mobn = mobn;
    Mobp = mobp;
    return true;
}

bool ekLayer::updateRecomb(double beta, double cn, double cp, double taun, double taup)
{
    if (isBlocked()) {
        return false;
    }
    if (!recombValid(beta, cn, cp, taun, taup)) {
        reportError(MSG_RECOMB);
        return false;
    }
    Beta = beta;
    Cn = cn;
    Cp = cp;
    Taun = taun;
    Taup = taup;
    return true;
}

bool ekLayer::updateLattice(uint8_t type, double a, double b, double c, double e31, double e33,
                            double c11, double c12, double c13, double c33, double psp)
{
    if (isBlocked()) {
        return false;
    }
    // Groups are checked in order: lattice constant a in 0.1..1, piezo, elastic, then spontaneous
    // polarisation in -10..10. The first failure names its group and nothing is stored.
    if (!kov_inRange(a, 0.1, 1.0)) {
        reportError(MSG_LATTICE);
        return false;
    }
    if (!piezoValid(e31, e33)) {
        reportError(MSG_PIEZO);
        return false;
    }
    if (!elasticValid(c11, c12, c13, c33)) {
        reportError(MSG_ELASTIC);
        return false;
    }
    if (!kov_inRange(psp, -10.0, 10.0)) {
        reportError(MSG_SPONTANEOUS);
        return false;
    }
    latticeType = type;
    LatticeA = a;
    LatticeB = b;
    LatticeC = c;
    LatticeE31 = liftTiny(e31);
    LatticeE33 = liftTiny(e33);
    LatticeC11 = c11;
    LatticeC12 = c12;
    LatticeC13 = c13;
    LatticeC33 = c33;
    Psp = liftTiny(psp);
    return true;
}

// ---- plain stores -------------------------------------------------------------------

void ekLayer::setDirect(bool on)
{
    // Built-in materials keep the gap kind their table gives; chooseDirect bypasses this.
    if (!isBlocked() && !isStandardMaterial()) {
        direct = on;
    }
}

void ekLayer::chooseDirect(bool on)
{
    if (!isBlocked()) {
        direct = on;
    }
}

void ekLayer::updateMesh(int n)
{
    if (!isBlocked()) {
        // Clamps rather than refuses: 2 becomes 5 and 9000 becomes 5000.
        meshPoints = n < MESH_POINTS_MIN ? MESH_POINTS_MIN : std::min(n, MESH_POINTS_MAX);
    }
}

void ekLayer::resetMobility(double mobn, double mobp)
{
    // No range check here: the mobilities are stored as given and Ebr returns to its default 3e5.
    if (!isBlocked()) {
        Mobn = mobn;
        Mobp = mobp;
        Ebr = 3e5;
    }
}

// ---- dopant ---------------------------------------------------------------------------

uint8_t ekLayer::getType() const { return dopant ? dopant->getType() : ekLevel::TYPE_NONE; }

// Half the bandgap is the ceiling: with Eg 1.12, an E of 0.8 becomes 0.56 while 0.3 passes
// unchanged.
double ekLayer::capEnergy(double E) const { return std::min(Eg * 0.5, E); }

void ekLayer::applyDopantType(uint8_t type)
{
    if (dopant) {
        dopant->update(DOPANT_UPDATE_NAME, type);
    }
}

void ekLayer::resetType(uint8_t type, double taun, double taup)
{
    if (isBlocked() || dopant == nullptr) {
        return;
    }
    // Resets the dopant to the standard level for the type: 1e16 for a donor or acceptor, zero
    // concentration for none, each with the given lifetimes. Any other type leaves the dopant as
    // it is.
    switch (type) {
    case ekLevel::TYPE_NONE:
        dopant->update(L"Donor", type, 0.0, 1e19, 0.0, 0.0, taun, taup, 1.0);
        break;
    case ekLevel::TYPE_DONOR:
        dopant->update(L"Donor", type, 1e16, 1e19, 0.0, 0.0, taun, taup, 1.0);
        break;
    case ekLevel::TYPE_ACCEPTOR:
        dopant->update(L"Acceptor", type, 1e16, 1e19, 0.0, 0.0, taun, taup, 1.0);
        break;
    default: break;
    }
}

bool ekLayer::updateDopant(uint8_t type, double N, double Nr)
{
    if (isBlocked() || dopant == nullptr) {
        return false;
    }
    // Keeps the dopant's energy and width and goes through the five-value form, which does not cap
    // the energy.
    return updateDopant(type, N, Nr, dopant->getE(), dopant->getW());
}

bool ekLayer::updateDopant(uint8_t type, double N, double Nr, double E)
{
    if (isBlocked() || dopant == nullptr) {
        return false;
    }
    return updateDopant(type, N, Nr, E, dopant->getW());
}

bool ekLayer::updateDopant(uint8_t type, double N, double Nr, double E, double W)
{
    if (isBlocked() || dopant == nullptr) {
        return false;
    }
    // Lifetimes and factor are the dopant's own; the result tells whether the channel holds no
    // error after the level has judged the values.
    dopant->update(DOPANT_UPDATE_NAME, type, N, Nr, E, W, dopant->getTn(), dopant->getTp(),
                   dopant->getF());
    return sigma->isOK();
}

bool ekLayer::updateDopant(uint8_t type, double N, double Nr, double E, double W, double taun,
                           double taup)
{
    if (isBlocked() || dopant == nullptr) {
        return false;
    }
    // Keeps the dopant's factor and goes through the capped eight-value form.
    return updateDopant(type, N, Nr, E, W, taun, taup, dopant->getF());
}

bool ekLayer::updateDopant(uint8_t type, double N, double Nr, double E, double W, double taun,
                           double taup, double F)
{
    if (isBlocked() || dopant == nullptr) {
        return false;
    }
    dopant->update(DOPANT_UPDATE_NAME, type, N, Nr, capEnergy(E), W, taun, taup, F);
    return sigma->isOK();
}

bool ekLayer::updateDopant(const ekLevel* level)
{
    if (isBlocked() || dopant == nullptr || level == nullptr) {
        return false;
    }
    // The whole level is copied; unlike the value forms, no energy cap is applied and the result
    // does not read the channel.
    dopant->copy(level);
    // The level may come from another run's channel; the layer's own
    // dopant always reports on the layer's.
    dopant->setSigma(sigma);
    return true;
}

// ---- material and names -----------------------------------------------------------------

void ekLayer::setMaterial(const wchar_t* materialName, bool reinit)
{
    // Passing the layer's own material buffer does nothing. With reinit, a material outside the
    // table is initialised from "Si" values, yet the requested name is stored afterwards. The
    // layer's current name and dopant type go back into init.
    if (isBlocked() || materialName == nullptr || materialName == material) {
        return;
    }
    if (reinit) {
        init(isStandardMaterial(materialName) ? materialName : L"Si", name, getType());
    }
    kov_copyW(material, MATERIAL_SIZE, materialName);
    updateAlloy();
}

void ekLayer::getDataRef(wchar_t* buffer) const
{
    // A null buffer is ignored.
    if (buffer) {
        kov_copyW(buffer, DATAREF_SIZE, dataRef);
    }
}

const wchar_t* ekLayer::getScript(ModelKind kind) const
{
    // A kind out of range and an empty name both give null.
    if (kind < 0 || kind >= MODEL_COUNT || script[kind][0] == L'\0') {
        return nullptr;
    }
    return script[kind];
}

bool ekLayer::isScript(ModelKind kind) const
{
    // Kinds out of range read as inactive, and as ungraded in isScriptGraded, without indexing the
    // arrays.
    return kind >= 0 && kind < MODEL_COUNT && scriptActive[kind];
}

bool ekLayer::isScriptGraded(ModelKind kind) const
{
    return kind >= 0 && kind < MODEL_COUNT && scriptGraded[kind];
}
