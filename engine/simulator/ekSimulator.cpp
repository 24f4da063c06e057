// ekSimulator: construction, the per-point arrays and the small accessors.
#include "ekPointLimits.h"
#include "ekSimulator.h"

#include <cwchar>

#include "ElecDevice.h"
#include "ElecSweep.h"
#include "ekLimits.h"
#include "ekStructureBuilder.h"
#include "nucore.h"

// The scales are set for 300 K at once, so they hold valid values before any device temperature is
// applied.
ekSimulator::ekSimulator(nuSigma* sigmaIn, nuParam* paramIn) : sigma(sigmaIn), param(paramIn)
{
    calcNorm(300.0);
}

// The arrays and both sweep records are released through their own release calls, then the mesh
// and guess data are released on the same channel.
ekSimulator::~ekSimulator()
{
    releaseResources();
    deleteSweepBias();
    deleteSweepLight();
    meshFile.releaseMesh(sigma);
    meshFile.releaseGuess(sigma);
}

// True when there is no channel or an error is already raised. Each save function and
// assignResources then return without doing anything.
bool ekSimulator::isBlocked() const { return sigma == nullptr || sigma->err != 0; }

double ekSimulator::interpolateParameter(double a, double b, int flags) const
{
    return ek_interfaceMean(a, b, flags);
}

// The device and both sweeps are switched to the same channel, so their messages go where the
// simulator's own do.
void ekSimulator::setSigma(nuSigma* sigmaIn)
{
    sigma = sigmaIn;
    if (device != nullptr) {
        device->setSigma(sigmaIn);
    }
    if (SweepBias != nullptr) {
        SweepBias->setSigma(sigmaIn);
    }
    if (SweepLight != nullptr) {
        SweepLight->setSigma(sigmaIn);
    }
}

// The pointer is set to null after deletion, so a second call, including the one from the
// destructor, does nothing.
void ekSimulator::deleteSweepBias()
{
    if (SweepBias != nullptr) {
        SweepBias->releaseResources();
        delete SweepBias;
        SweepBias = nullptr;
    }
}

void ekSimulator::deleteSweepLight()
{
    if (SweepLight != nullptr) {
        SweepLight->releaseResources();
        delete SweepLight;
        SweepLight = nullptr;
    }
}

// Stopped latches: once it is true, stopIt is no longer called and the result stays true.
bool ekSimulator::stopRequested()
{
    Stopped = Stopped || sigma->stopIt();
    return Stopped;
}

bool ekSimulator::interrupted() { return stopRequested() || sigma->err != 0; }

// Indexes 0 and 1 both return the transmitted total; any index outside 0..3 returns 0.
double ekSimulator::getLightTotal(int k) const
{
    switch (k) {
    case 0:
    case 1: return lightState.totals.transmitted;
    case 2: return lightState.totals.incident;
    case 3: return lightState.totals.power;
    default: return 0.0;
    }
}

// The totals are stored as given, while monoFlux is converted to physical units through
// norm.photonFlux.
void ekSimulator::setLightState(uint8_t kind, double wavelength, double fluxAfterAnode,
                                double fluxIncident)
{
    lightState.type = kind;
    lightState.wavelength = wavelength;
    lightState.totals.transmitted = fluxAfterAnode;
    lightState.totals.incident = fluxIncident;
    lightState.monoFlux = fluxIncident * norm.photonFlux;
}

// Checks physical values: z must lie within the device length in micrometres, each potential and
// energy within -20..20, and each density within 0..DENSITY_MAX. For example, V = 25 fails.
bool ekSimulator::isItemValid(double z, double V, double EC, double EV, double Fn, double Fp,
                              double n, double p) const
{
    auto within = [](double x, double lo, double hi) { return x >= lo && x <= hi; };
    return within(z, 0.0, deviceLength * norm.length) && within(V, -20.0, 20.0) &&
           within(EC, -20.0, 20.0) && within(EV, -20.0, 20.0) && within(Fn, -20.0, 20.0) &&
           within(Fp, -20.0, 20.0) && within(n, 0.0, ekLimits::DENSITY_MAX) &&
           within(p, 0.0, ekLimits::DENSITY_MAX);
}

// An unallocated mesh or an index outside 0..Points-1 gives false; otherwise the scaled values are
// converted to physical units before the range check.
bool ekSimulator::isItemValid(int i) const
{
    if (mesh.sol.z == nullptr || i < 0 || i >= Points) {
        return false;
    }
    const double Vt = norm.Vt;
    const double N0 = norm.density;
    return isItemValid(mesh.sol.z[i] * norm.length, mesh.sol.V[i] * Vt, mesh.sol.EC[i] * Vt,
                       mesh.sol.EV[i] * Vt, mesh.sol.Fn[i] * Vt, mesh.sol.Fp[i] * Vt,
                       mesh.sol.n[i] * N0, mesh.sol.p[i] * N0);
}

// ---- per-point arrays ---------------------------------------------------------

void ekSimulator::releaseResources() { mesh.release(sigma); }

// Reallocates the per-point arrays for Points and clears the progress counters, as resetPrev does.
// Any failure leaves no arrays behind. In debug mode it also saves the input file and logs the
// allocated size.
void ekSimulator::assignResources()
{
    if (isBlocked()) {
        return;
    }
    if (device == nullptr || Points < ekLimits::DEVICE_POINTS_MIN ||
        Points > ekLimits::DEVICE_POINTS_MAX) {
        sigma->error(L"invalid simulation parameters: number of mesh points: " +
                     std::to_wstring(Points));
        return;
    }
    releaseResources();
    prevPoint = 0;
    convergedCount = 0;
    equilibriumSolved = 0;
    if (!mesh.allocate(sigma, Points)) {
        releaseResources();
        sigma->reportNoMemory();
        return;
    }
    if (!init()) {
        releaseResources();
        return;
    }
    if (sigma->debug) {
        saveInput();
        wchar_t line[128];
        std::swprintf(line, 128, L"[DEBUG]   allocated mesh memory: %lu bytes",
                      static_cast<unsigned long>(mesh.getArrayBytes()));
        sigma->update(line, 0);
    }
}
