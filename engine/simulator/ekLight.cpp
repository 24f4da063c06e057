// Light sources: the built-in AM1.5 spectrum, a spectrum file, one line, or
// the wavelength grid of a quantum-efficiency sweep. Each is installed as
// the light spectrum record (wavelength, incident flux, absorbed flux, flux
// after the anode, EQE, IQE) before the mesh is built; the structure set-up
// and the sweeps turn it into generation.
#include <algorithm>
#include <cmath>
#include <vector>
#include <cwchar>
#include <new>
#include <string>

#include "ekLimits.h"
#include "ekQuietWarnings.h"
#include "ElecDevice.h"
#include "ElecSweep.h"
#include "ekContact.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekResultWriter.h"
#include "ekExcitation.h"
#include "ekSimulator.h"
#include "ekSpectrumAM15.h"
#include "focore.h"
#include "nucore.h"

namespace {

constexpr double FOUR_PI = 12.566370614359172;
// Photon energy in eV is this constant over the wavelength in um: at 0.5 um a photon carries about
// 2.48 eV.
constexpr double PHOTON_EV_UM = 1.239842;  // photon energy (eV) times wavelength (um)
constexpr double CHARGE = 1.602176e-19;    // C
constexpr double THIN_CONTACT = 1e-5;      // um: a thinner contact absorbs nothing
constexpr double WAVELENGTH_MIN = 0.1;     // um
constexpr double WAVELENGTH_MAX = 10.0;
constexpr double FLUX_MAX = 1e28;
constexpr double STEP_MIN = ekLimits::LIGHT_STEP_MIN;  // um
// One cap serves both the rows of the light record and the rows read from a spectrum file, so a
// file the importer accepts always fits the record.
constexpr int ROWS_MAX = ElecSweep::MAX_POINTS;

// Flux (1/cm2/s) times photon energy (eV) times the elementary charge gives W/cm2. For example,
// 1e17 photons/cm2/s at 0.5 um: 1e17 × 2.4797 eV × 1.602176e-19 ≈ 0.0397 W/cm2.
double photonPower(double wavelength, double flux)
{
    return flux * (PHOTON_EV_UM / wavelength) * CHARGE;
}

// Tracked scratch blocks that go back to the channel on every way out.
class ScratchBlocks {
public:
    explicit ScratchBlocks(nuSigma* sigma) : sigma(sigma) {}
    // Every slot goes back to the channel when the object leaves scope, so a setter may return at
    // any point after take() without freeing anything itself.
    ~ScratchBlocks()
    {
        for (double*& block : blocks) {
            sigma->freeDbl(&block);
        }
    }
    ScratchBlocks(const ScratchBlocks&) = delete;
    ScratchBlocks& operator=(const ScratchBlocks&) = delete;
    // Hands out the first empty slot of the three. A fourth request returns null. A failed
    // allocation also returns null and leaves its slot empty.
    double* take(size_t n)
    {
        for (double*& block : blocks) {
            if (block == nullptr) {
                block = sigma->mallocDbl(n, true);
                return block;
            }
        }
        return nullptr;
    }

private:
    nuSigma* sigma;
    // Three slots are enough for setLightCustom (wavelength, density, pairs); setLightEQE uses
    // one.
    double* blocks[3] = {};
};

// n and k of the anode at a wavelength (1 and 0 without one); false after
// a model error.
bool anodeIndex(const ElecDevice* dev, double wavelength, double* n, double* k)
{
    ekContact* anode = dev->getAnode();
    *n = 1.0;
    *k = 0.0;
    // Without an anode, n = 1 and k = 0 stand: no absorption, and no error.
    if (anode == nullptr) {
        return true;
    }
    // The index is asked over the anode's whole thickness from 0. The callers in this file use
    // only k, for the transmission through the anode.
    return anode->getIndex(0.0, anode->getThickness(), 0.01, wavelength, n, k, false);
}

// Verbose lines of a light just installed: which source, and for a spectrum
// what share of its power the anode takes (incidentFlux in 1/cm2/s).
void reportLightOn(nuSigma* sigma, unsigned char kind, bool fromFile, double incidentFlux,
                   double powerIn, double powerOut)
{
    if (!sigma->isVerbose()) {
        return;
    }
    // The AM1.5 bit wins over the file bit, and neither bit means a single line; the same order
    // picks the switch-on line below.
    const wchar_t* name =
        (kind & ekExcitation::LIGHT_AM15)
            ? L"AM1.5"
            : ((kind & ekExcitation::LIGHT_FILE) ? L"External" : L"Monochromatic");
    if (kind & ekExcitation::LIGHT_AM15) {
        sigma->update(L"[LIGHT]   AM1.5 source switched ON\n", 0);
    } else if (kind & ekExcitation::LIGHT_FILE) {
        sigma->update(L"[LIGHT]   External light source switched ON\n", 0);
    } else if (fromFile) {
        // Swept row by row: each wavelength alone, at its row's flux.
        sigma->update(L"[LIGHT]   Spectrum file swept wavelength by wavelength (each row's line "
                      L"alone, at the flux of its bin)\n",
                      0);
    } else {
        sigma->update(L"[LIGHT]   Monochromatic light source switched ON\n", 0);
    }
    // The absorption share is printed only for kinds at or above LIGHT_AM15, with real light and
    // some loss. For example, powerIn 0.1 and powerOut 0.09 W/cm2 give A = 10 %.
    if (kind >= ekExcitation::LIGHT_AM15 && incidentFlux > ekLimits::NO_LIGHT_FLUX &&
        powerIn > 0.0 && powerOut > 0.0 && powerIn > powerOut) {
        const std::wstring line = std::wstring(L"[LIGHT]   ") + name +
                                  L" light absorption in the anode A = " +
                                  nu_numberText((powerIn - powerOut) * 100.0 / powerIn) + L" %\n";
        sigma->update(line.c_str(), 0);
    }
}

}  // namespace

bool ekSimulator::setLightData(ElecDevice* dev, int count, const double* pairs, unsigned char kind)
{
    if (isBlocked()) {
        return false;
    }
    // The channel is reset only after the blocked test, so a blocked simulator keeps its state
    // untouched.
    ek_resetSigma(sigma);
    if (dev == nullptr) {
        return false;
    }
    // The record holds at most 5000 points; a longer spectrum would be cut
    // to a default size and lose its light silently.
    if (pairs == nullptr || count < 1 || count > ROWS_MAX) {
        sigma->error(L"invalid wavelength number of points (valid range: [1 ; 5000])");
        return false;
    }
    // Every pair is checked before the installed sweep is touched, so a bad pair leaves the
    // previous light in place. The negated test also rejects NaN, which fails every comparison.
    for (int i = 0; i < count; ++i) {
        const double wavelength = pairs[2 * i];
        const double flux = pairs[2 * i + 1];
        if (!(wavelength >= WAVELENGTH_MIN && wavelength <= WAVELENGTH_MAX && flux >= 0.0 &&
              flux <= FLUX_MAX)) {
            sigma->error(L"invalid light spectrum: wavelengths between 0.1 and 10 um "
                         L"and fluxes between 0 and 1e28 1/cm2/s");
            return false;
        }
    }
    deleteSweepLight();
    const double first = pairs[0];
    const double last = pairs[2 * (count - 1)];
    // The step is only the gap between the first two wavelengths (0 for one point). A file with
    // uneven spacing still has its true wavelengths in column 0.
    const double step = count > 1 ? pairs[2] - pairs[0] : 0.0;
    // Six columns, one per quantity of the light record, with one row per pair.
    SweepLight = new (std::nothrow)
        ElecSweep(sigma, ElecSweep::TYPE_LIGHT, 6, count, first, last, step, 0.0, 1.0, 0.0);
    if (SweepLight == nullptr || !SweepLight->isAllocated()) {
        deleteSweepLight();
        sigma->error(L"insufficient memory to handle the light spectrum");
        return false;
    }
    // The totals restart here and are summed row by row below, so they describe only the new
    // spectrum.
    lightState.totals = ekLightTotals{};
    const ekContact* anode = dev->getAnode();
    // An anode thinner than THIN_CONTACT, or no anode (t = 0), leaves every row fully transmitted
    // and needs no optical model.
    const double t = anode != nullptr ? anode->getThickness() : 0.0;
    double powerIn = 0.0;
    double powerOut = 0.0;
    for (int i = 0; i < count; ++i) {
        const double wavelength = pairs[2 * i];
        const double flux = pairs[2 * i + 1];
        // Fluxes are stored normalised by norm.photonFlux; the power sums multiply back to
        // 1/cm2/s.
        const double incident = flux / norm.photonFlux;
        double transmitted = incident;
        if (t >= THIN_CONTACT) {
            double n = 1.0;
            double k = 0.0;
            if (!anodeIndex(dev, wavelength, &n, &k)) {
                deleteSweepLight();
                return false;
            }
            // Beer–Lambert transmission with absorption coefficient 4πk/λ. For example, k = 0.01,
            // λ = 0.5 um, t = 0.1 um: 4π·0.01/0.5 ≈ 0.251 /um, so T = exp(−0.0251) ≈ 0.975.
            transmitted = incident * std::exp(-(FOUR_PI * k / wavelength) * t);
        }
        SweepLight->setData(0, i, wavelength);
        SweepLight->setData(1, i, incident);
        // Columns 1 and 2 both start at the incident flux. EQE and IQE (columns 4 and 5) stay zero
        // until a sweep fills them.
        SweepLight->setData(2, i, incident);
        SweepLight->setData(3, i, transmitted);
        SweepLight->setData(4, i, 0.0);
        SweepLight->setData(5, i, 0.0);
        // powerIn uses the raw flux and powerOut the transmitted flux scaled back, so their
        // difference is the power the anode takes.
        powerIn += photonPower(wavelength, flux);
        powerOut += photonPower(wavelength, transmitted * norm.photonFlux);
        lightState.totals.transmitted += transmitted;
        lightState.totals.incident += incident;
        lightState.totals.power += photonPower(wavelength, incident * norm.photonFlux);
    }
    // The type is set only once every row is filled; an anode model error above returns before it,
    // with the sweep deleted.
    lightState.type = kind;
    // The incident total is turned back into 1/cm2/s because reportLightOn compares it with
    // NO_LIGHT_FLUX.
    reportLightOn(sigma, kind, lightState.fromSpectrumFile,
                  norm.photonFlux * lightState.totals.incident, powerIn, powerOut);
    return true;
}

bool ekSimulator::setLightAM15(ElecDevice* dev)
{
    // The built-in table goes through the same validation and install path as any other spectrum.
    return setLightData(dev, EK_SPECTRUM_AM15_ROWS, ekSpectrumAM15, ekExcitation::LIGHT_AM15);
}

bool ekSimulator::setLightCustom(ElecDevice* dev, const wchar_t* file, unsigned char kind)
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    if (dev == nullptr) {
        return false;
    }
    ScratchBlocks scratch(sigma);
    double* wavelength = scratch.take(ROWS_MAX);
    double* density = scratch.take(ROWS_MAX);
    if (wavelength == nullptr || density == nullptr) {
        sigma->error(L"insufficient memory to handle the custom light spectrum");
        return false;
    }
    double* columns[2] = {wavelength, density};
    std::vector<int> lines;
    // Two tab-separated columns, wavelength and density, at most ROWS_MAX rows. lines keeps each
    // row's file line so that errors can name it.
    const int rows = fo_importAsciiLines(file, columns, 2, ROWS_MAX, L'\t', sigma,
                                         ekLimits::SWEEP_FILE_BYTES_MAX, &lines, L"Light.Source");
    // An importer that already reported its error gets no second, vaguer line.
    if (rows < 1 || rows > ROWS_MAX) {
        if (sigma->isOK()) {
            sigma->error(L"cannot read the custom light spectrum");
        }
        return false;
    }
    // The third scratch slot holds the interleaved (wavelength, flux) pairs that setLightData
    // expects.
    double* pairs = scratch.take(2 * static_cast<size_t>(rows));
    if (pairs == nullptr) {
        sigma->error(L"insufficient memory to handle the custom light spectrum");
        return false;
    }
    for (int i = 0; i < rows; ++i) {
        const std::wstring wavelengthText = nu_numberText(wavelength[i]) + L" um";
        std::wstring wrong;
        // The checks run in order: range first, then a rise of at least STEP_MIN over the previous
        // row, then flux. Only the first failure of the first bad row is reported. NaN fails each
        // test.
        if (!(wavelength[i] >= WAVELENGTH_MIN && wavelength[i] <= WAVELENGTH_MAX)) {
            wrong = L"the wavelength " + wavelengthText + L" lies outside " +
                    nu_numberText(WAVELENGTH_MIN) + L" to " + nu_numberText(WAVELENGTH_MAX) +
                    L" um";
        } else if (i > 0 && !(wavelength[i] - wavelength[i - 1] >= STEP_MIN)) {
            wrong = L"the wavelength " + wavelengthText + L" does not exceed " +
                    nu_numberText(wavelength[i - 1]) + L" um";
        } else if (!(density[i] >= 0.0 && density[i] <= FLUX_MAX)) {
            wrong = L"the flux " + nu_numberText(density[i]) + L" 1/cm2/s lies outside 0 to " +
                    nu_numberText(FLUX_MAX);
        }
        if (!wrong.empty()) {
            // The row and what is wrong with it, for the user to mend the file.
            sigma->error((L"invalid custom light spectrum " + std::wstring(file) + L", " +
                          ek_rowPlace(lines, i, L"row") + L": " + wrong +
                          L" (the wavelengths increase by at least " + nu_numberText(STEP_MIN) +
                          L" um from row to row, within " + nu_numberText(WAVELENGTH_MIN) +
                          L" to " + nu_numberText(WAVELENGTH_MAX) +
                          L" um, and the fluxes lie within 0 to " + nu_numberText(FLUX_MAX) +
                          L" 1/cm2/s)")
                             .c_str());
            return false;
        }
    }
    // Each row stands for the bin that reaches half way to its neighbours.
    for (int i = 0; i < rows; ++i) {
        // A row's flux is its density times half the distance between its neighbours; an end row
        // uses itself as the missing neighbour. For wavelengths 0.4, 0.5 and 0.7 the widths are
        // 0.05, 0.15 and 0.1, which sum to the 0.3 um span. A single row takes width 1, so its
        // density is its flux.
        double width = 1.0;
        if (rows > 1) {
            const double left = wavelength[i > 0 ? i - 1 : 0];
            const double right = wavelength[i < rows - 1 ? i + 1 : rows - 1];
            width = (right - left) / 2.0;
        }
        pairs[2 * i] = wavelength[i];
        pairs[2 * i + 1] = width * density[i];
    }
    // The flag is set before setLightData, which passes it on to reportLightOn.
    lightState.fromSpectrumFile = true;
    return setLightData(dev, rows, pairs, kind);
}

bool ekSimulator::setLightEQE(ElecDevice* dev, double start, double end, double step, double flux)
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    if (dev == nullptr) {
        return false;
    }
    // The negated test rejects NaN as well. wavelengthStepFits has the last word on whether the
    // step suits the range.
    if (!(start >= WAVELENGTH_MIN && start <= WAVELENGTH_MAX && end >= WAVELENGTH_MIN &&
          end <= WAVELENGTH_MAX && step >= STEP_MIN &&
          ekLimits::wavelengthStepFits(start, end, step))) {
        sigma->error(L"invalid wavelength range: Light.Start = " + nu_numberText(start) +
                     L", Light.End = " + nu_numberText(end) + L", Light.Step = " +
                     nu_numberText(step) + L" um (valid range: [0.1 ; 10] um ; min step: " +
                     nu_numberText(STEP_MIN) + L" um, at most End - Start)");
        return false;
    }
    // An invalid flux turns the light off. An invalid range returns above with the type untouched.
    if (!(flux >= 0.0 && flux <= FLUX_MAX)) {
        lightState.type = 0;
        sigma->error(L"light spectrum not set: invalid flux (valid range: [0 ; 1e28] "
                     L"1/cm2/s)");
        return false;
    }
    // The number of steps is rounded. For example, 0.3 to 0.8 um by 0.01 gives r = 50 and so 51
    // wavelengths.
    const double r = std::round((end - start) / step);
    // r > ROWS_MAX − 1 means more than ROWS_MAX points. The message suggests the smallest step
    // that fits, the span over ROWS_MAX − 1.
    if (r > ROWS_MAX - 1) {
        sigma->error(L"invalid wavelength number of points: Light.Step = " + nu_numberText(step) +
                     L" um gives " + nu_numberText(r + 1) +
                     L" wavelengths (valid range: [1 ; 5000]; a step of at least " +
                     nu_numberText((end - start) / (ROWS_MAX - 1)) + L" um)");
        return false;
    }
    const int points = static_cast<int>(r) + 1;
    ScratchBlocks scratch(sigma);
    double* pairs = scratch.take(2 * static_cast<size_t>(points));
    if (pairs == nullptr) {
        sigma->error(L"insufficient memory to handle the light spectrum");
        return false;
    }
    for (int i = 0; i < points; ++i) {
        // Each point is start + i·step, all at the same flux, so every line of the sweep is
        // equally bright.
        pairs[2 * i] = start + i * step;
        pairs[2 * i + 1] = flux;
    }
    // A step that divides the range ends on End itself, not on End plus
    // the rounding of the sum (which could pass the largest wavelength).
    if (points > 1 && std::fabs(pairs[2 * (points - 1)] - end) <=
                          ekLimits::WAVELENGTH_RANGE_TOLERANCE * std::max(end, 1.0)) {
        // For example, 0.3 + 50·0.01 can come out a few ulps above 0.8. Within the tolerance the
        // end is set to exactly 0.8, so it stays inside WAVELENGTH_MAX.
        pairs[2 * (points - 1)] = end;
    }
    // The sweep's first wavelength becomes the reference wavelength for the optics.
    lightState.wavelength = start;
    lightState.fromSpectrumFile = false;
    return setLightData(dev, points, pairs, ekExcitation::LIGHT_SWEEP);
}

bool ekSimulator::setLightMono(ElecDevice* dev, double wavelength, double flux, unsigned char kind)
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    if (dev == nullptr) {
        return false;
    }
    // The negated test rejects NaN. An invalid pair also turns the light off.
    if (!(wavelength >= WAVELENGTH_MIN && wavelength <= WAVELENGTH_MAX && flux >= 0.0 &&
          flux <= FLUX_MAX)) {
        lightState.type = 0;
        sigma->error(L"light spectrum not set: invalid [wavelength flux] data", L"light");
        return false;
    }
    // A flux below the no-light threshold counts as success with the light off: the totals, type
    // and line flux are all cleared.
    if (flux < ekLimits::NO_LIGHT_FLUX) {
        lightState.totals = ekLightTotals{};
        lightState.type = 0;
        lightState.monoFlux = 0.0;
        return true;
    }
    // Like setLightData, the totals hold the flux normalised by norm.photonFlux.
    const double F = flux / norm.photonFlux;
    lightState.type = kind;
    lightState.totals.transmitted = lightState.totals.incident = F;
    lightState.wavelength = wavelength;
    lightState.monoFlux = flux;
    double absorbedFraction = 0.0;
    const ekContact* anode = dev->getAnode();
    if (anode != nullptr && anode->getThickness() >= THIN_CONTACT) {
        double n = 1.0;
        double k = 0.0;
        if (!anodeIndex(dev, wavelength, &n, &k)) {
            lightState.type = 0;
            return false;
        }
        // Same transmission as setLightData; absorbedFraction = 1 − T is printed below as the
        // anode's share.
        const double T = std::exp(-(FOUR_PI * k / wavelength) * anode->getThickness());
        lightState.totals.transmitted = F * T;
        absorbedFraction = 1.0 - T;
    }
    // The warning comes only for single-line kinds whose transmitted flux falls below the
    // threshold, unless it is silenced. It says whether the anode caused the drop or the line was
    // faint to begin with.
    if (!ek_quietWarningDropped(sigma, ekQuietWarning::AlmostNoMonochromaticFlux) &&
        ekExcitation::isMonoLight(kind) &&
        norm.photonFlux * lightState.totals.transmitted < ekLimits::NO_LIGHT_FLUX) {
        if (norm.photonFlux * lightState.totals.incident > ekLimits::NO_LIGHT_FLUX) {
            sigma->update(L"[WARNING] monochromatic light flux decreases to almost zero (due to "
                          L"absorption in the anode)\n",
                          2);
        } else {
            sigma->update(L"[WARNING] monochromatic light flux almost equal to zero\n", 2);
        }
        // The warning does not stop the install: the channel is reset and the method still returns
        // true.
        ek_resetSigma(sigma);
    }
    // Power counts the incident flux, before the anode, as in setLightData.
    lightState.totals.power = photonPower(wavelength, flux);
    if (sigma->isVerbose()) {
        const std::wstring line =
            L"[INFO]    Monochromatic light source switched ON: wavelength = " +
            nu_numberText(wavelength) + L" um   flux = " + nu_numberText(flux) +
            L" 1/cm2/s   power = " + nu_numberText(lightState.totals.power) + L" W/cm2\n";
        sigma->update(line.c_str(), 0);
        // The absorption line needs a single-line kind, real incident light and a fraction within
        // (0, 1].
        if (ekExcitation::isMonoLight(kind) &&
            norm.photonFlux * lightState.totals.incident > ekLimits::NO_LIGHT_FLUX &&
            absorbedFraction > 0.0 && absorbedFraction <= 1.0) {
            const std::wstring absorption =
                L"[INFO]    monochromatic light absorption in the anode A = " +
                nu_numberText(100.0 * absorbedFraction) + L" % at " + nu_numberText(wavelength) +
                L" um\n";
            sigma->update(absorption.c_str(), 0);
        }
    }
    return true;
}
