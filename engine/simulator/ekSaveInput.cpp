// Files of the set-up: the common result-file header, the material
// parameters on the mesh ("simulout_input.txt"), the mesh and the initial
// guess. Values are written back in physical units.
#include <ctime>
#include <cwchar>
#include <string>

#include "ElecDevice.h"
#include "ekQuietWarnings.h"
#include "ekHelpers.h"
#include "ekResultWriter.h"
#include "ekLimits.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "kovraVersion.h"
#include "nucore.h"

namespace {

// Returns the tag of the first bit of flags found in the table's order, so the order decides when
// several bits are set. For example, with TAG_JV and TAG_CV both set the tag is "JV". Flags with
// none of these bits, such as the 0 that saveMesh and saveInitialGuess pass, give "DG".
const wchar_t* tagOf(int flags)
{
    static const struct {
        int bit;
        const wchar_t* tag;
    } tags[] = {
        {ekSimulator::TAG_DE, L"DE"}, {ekSimulator::TAG_EE, L"EE"}, {ekSimulator::TAG_EN, L"EN"},
        {ekSimulator::TAG_JV, L"JV"}, {ekSimulator::TAG_CV, L"CV"}, {ekSimulator::TAG_QW, L"QW"},
        {ekSimulator::TAG_CF, L"CF"}, {ekSimulator::TAG_PV, L"PV"}, {ekSimulator::TAG_PC, L"PC"}};
    for (const auto& t : tags) {
        if (flags & t.bit) {
            return t.tag;
        }
    }
    return L"DG";
}

}  // namespace

// Builds the whole header in one wide string and writes it with a single call. The header holds
// the tag line, the version line, the device name (when the device has a non-empty one) and the
// local save time.
void ekSimulator::printHeader(FILE* stream, int tagFlags) const
{
    // A null stream writes nothing and raises no error.
    if (stream == nullptr) {
        return;
    }
    std::wstring text = L"# Kovra <";
    text += tagOf(tagFlags);
    text += L">\n# The above first line is mandatory\n";
    text += L"#\n# Kovra Version " KOVRA_VERSION_W L" Build " KOVRA_BUILD_W L" Linux\n#\n";
    if (device != nullptr && device->getName() != nullptr && device->getName()[0] != 0) {
        text += L"# ";
        text += device->getName();
        text += L"\n";
    }
    // When localtime_r or wcsftime fails, the "Saved" line is left out and the rest of the header
    // is still written.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        wchar_t stamp[64];
        // At most 63 characters go into the 64-wide buffer; wcsftime returns 0 when the stamp does
        // not fit.
        if (std::wcsftime(stamp, 63, L"%Y-%m-%d %H:%M:%S", &local) > 0) {
            text += L"# Saved: ";
            text += stamp;
            text += L"\n";
        }
    }
    kov_FileWriteW(stream, text.c_str());
}

// Writes one column of mesh positions, scaled back to micrometres by norm.length, under the common
// header. Returns false when the simulator is blocked, when positions is null or Points is below
// 1, or when the file cannot be opened; otherwise it returns what ekResult::close reports.
bool ekSimulator::saveMesh(const double* positions)
{
    if (isBlocked() || positions == nullptr || Points < 1) {
        return false;
    }
    // Clears the channel's state before the file work begins.
    ek_resetSigma(sigma);
    const std::wstring path = ekResult::path(output.folder, L"_mesh.txt");
    std::wstring why;
    FILE* f = ekResult::open(path, &why);
    if (f == nullptr) {
        ekResult::logCannotOpen(sigma, path, why);
        return false;
    }
    printHeader(f, 0);
    kov_FileWriteW(f, L"#\n# z (um)\n#\n");
    // Writes Points rows of one value each; the lambda fills row i, and the Stopped flag goes
    // along with it.
    ekResult::writeRows(f, sigma, Stopped, 1, Points,
                        [&](int i, double* v) { v[0] = positions[i] * norm.length; });
    return ekResult::close(f, sigma);
}

// Every array must be non-null and hold Points values. Positions are scaled to micrometres; V, Fn
// and Fp are multiplied by the thermal voltage norm.Vt to give volts and electronvolts.
bool ekSimulator::saveInitialGuess(const double* positions, const double* V, const double* Fn,
                                   const double* Fp)
{
    if (isBlocked() || positions == nullptr || V == nullptr || Fn == nullptr || Fp == nullptr ||
        Points < 1) {
        return false;
    }
    ek_resetSigma(sigma);
    const std::wstring path = ekResult::path(output.folder, L"_initialguess.txt");
    std::wstring why;
    FILE* f = ekResult::open(path, &why);
    if (f == nullptr) {
        ekResult::logCannotOpen(sigma, path, why);
        return false;
    }
    printHeader(f, 0);
    kov_FileWriteW(f, L"#\n# z (um)\tV (V)\tFn (eV)\tFp (eV)\n#\n");
    ekResult::writeRows(f, sigma, Stopped, 4, Points, [&](int i, double* v) {
        v[0] = positions[i] * norm.length;
        v[1] = V[i] * norm.Vt;
        v[2] = Fn[i] * norm.Vt;
        v[3] = Fp[i] * norm.Vt;
    });
    return ekResult::close(f, sigma);
}

// Writes one row per mesh point with 23 material columns in physical units. While writing, it
// warns at interfaces where a neighbouring point's hole mobility exceeds its electron mobility.
// The device must already be allocated and valid.
bool ekSimulator::saveInput()
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    // Without the material arrays the device data are invalid, whatever
    // its size.
    if (mesh.mat.Eg == nullptr) {
        sigma->error(L"invalid device data");
        return false;
    }
    // The device length is checked in physical units, as deviceLength times norm.length.
    if (!ekResult::deviceValid(device, deviceLength * norm.length, Points, sigma)) {
        return false;
    }
    const std::wstring path = ekResult::path(output.folder, L"_input.txt");
    std::wstring why;
    FILE* f = ekResult::open(path, &why);
    // Unlike the other save functions, a failure here also marks the output as lost and names the
    // file and the reason in the error.
    if (f == nullptr) {
        sigma->outputLost = true;
        sigma->error(L"input data not saved: cannot open file \"" + path + L"\": " + why);
        return false;
    }
    kov_FileWriteW(f, L"#\n# z (um)\tEg (eV)\tEps\tNC (1/cm3)\tNV (1/cm3)\tni (1/cm3)\t"
                      L"Mobn (cm2/Vs)\tMobp (cm2/Vs)\tBeta (cm3/s)\tCn (cm6/s)\tCp (cm6/s)\t"
                      L"Taun (s)\tTaup (s)\tNd (1/cm3)\tEd (eV)\tTaunD (s)\tTaupD (s)\t"
                      L"Na (1/cm3)\tEa (eV)\tTaunA (s)\tTaupA (s)\tn\tk\n");
    // N0 and T0 turn scaled densities and times back into cm-3 and seconds. The Auger coefficients
    // are divided once more by N0, because cm6/s carries one more density factor than Beta's
    // cm3/s.
    const double N0 = norm.density;
    const double T0 = norm.time;
    for (int i = 0; i < Points; ++i) {
        // At a donor point only the donor columns are filled and the acceptor columns are 0, and
        // the reverse holds at an acceptor point. A point with neither kind gets 0 in all eight
        // dopant columns. At either kind of dopant point, the Taun and Taup columns take the
        // dopant lifetimes in place of the material ones.
        const uint8_t kind = mesh.mat.dopantKind[i];
        const bool donor = kind == ekLimits::KIND_DONOR;
        const bool acceptor = kind == ekLimits::KIND_ACCEPTOR;
        const double values[] = {
            mesh.sol.z[i] * norm.length,
            mesh.mat.Eg[i] * norm.Vt,
            mesh.mat.Eps[i],
            mesh.mat.NC[i] * N0,
            mesh.mat.NV[i] * N0,
            mesh.mat.ni[i] * N0,
            mesh.mat.Mobn[i] * norm.mobility,
            mesh.mat.Mobp[i] * norm.mobility,
            mesh.mat.Beta[i] * norm.recombination,
            mesh.mat.Cn[i] * norm.recombination / N0,
            mesh.mat.Cp[i] * norm.recombination / N0,
            (donor || acceptor ? mesh.mat.dopantTaun[i] : mesh.mat.Taun[i]) * T0,
            (donor || acceptor ? mesh.mat.dopantTaup[i] : mesh.mat.Taup[i]) * T0,
            donor ? mesh.mat.dopantN[i] * N0 : 0.0,
            donor ? mesh.mat.dopantE[i] * norm.Vt : 0.0,
            donor ? mesh.mat.dopantTaun[i] * T0 : 0.0,
            donor ? mesh.mat.dopantTaup[i] * T0 : 0.0,
            acceptor ? mesh.mat.dopantN[i] * N0 : 0.0,
            acceptor ? mesh.mat.dopantE[i] * norm.Vt : 0.0,
            acceptor ? mesh.mat.dopantTaun[i] * T0 : 0.0,
            acceptor ? mesh.mat.dopantTaup[i] * T0 : 0.0,
            mesh.mat.indexN[i],
            mesh.mat.indexK[i],
        };
        // The column count comes from the array size, so it follows any column added to values.
        // writeRow is also told whether this is the last row.
        ekResult::writeRow(f, values, static_cast<int>(sizeof(values) / sizeof(values[0])),
                           i == Points - 1);

        // Only interior points are looked at, so i-1 and i+1 are always within the arrays. The
        // warning can repeat at each interface point that matches, unless the quiet-warning switch
        // drops it.
        if (i >= 1 && i <= Points - 2 &&
            (mesh.mat.pointKind[i] & ekMeshFields::POINT_INTERFACE) != 0 &&
            !ek_quietWarningDropped(sigma, ekQuietWarning::InconsistentMobility) &&
            (mesh.mat.Mobp[i - 1] > mesh.mat.Mobn[i - 1] ||
             mesh.mat.Mobp[i + 1] > mesh.mat.Mobn[i + 1])) {
            sigma->update(L"[WARNING] electron/hole mobility values seems to be inconsistent\n", 2);
            ek_resetSigma(sigma);
        }
        // The file is finished: a stop must not leave it cut.
        stopRequested();
    }
    if (!ekResult::close(f, sigma)) {
        return false;
    }
    // The info line about the saved file goes out only in verbose mode, and only after the file
    // has closed without error.
    if (sigma->isVerbose()) {
        wchar_t line[1100];
        std::swprintf(line, 1100, L"[INFO]    device structure saved to \"%ls\"\n", path.c_str());
        sigma->update(line, 0);
    }
    return true;
}
