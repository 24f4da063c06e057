// Diagnostic profiles written with debug output: potentials, charges and
// the photon flux on the mesh.
#include <string>

#include "ekHelpers.h"
#include "ekResultWriter.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Writes one profile file: the common header (tag DG), the column header,
// then one row per point from rowValues(i, values) with count values each.
// False when the file cannot be opened.
bool writeProfile(const ekSimulator& simulator, nuSigma* sigma, bool& stopped,
                  const std::wstring& path, const wchar_t* columns, int count, int points,
                  const std::function<void(int, double*)>& rowValues)
{
    // writeProfile opens the file, writes the header with tag 0, then the column line, then count
    // values per point. The return value reflects the open and the close.
    std::wstring why;
    FILE* f = ekResult::open(path, &why);
    if (f == nullptr) {
        ekResult::logCannotOpen(sigma, path, why);
        return false;
    }
    simulator.printHeader(f, 0);
    kov_FileWriteW(f, columns);
    // stopped is passed by reference; callers hand in the simulator's Stopped flag.
    ekResult::writeRows(f, sigma, stopped, count, points, rowValues);
    return ekResult::close(f, sigma);
}

}  // namespace

// The equilibrium tag writes _potentialeqm.txt and any other tag writes _potential.txt, so each
// later save replaces the last one of its kind.
bool ekSimulator::savePotential(int tagFlags)
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    // The output is cleared first, on the first save of a run, and a mesh with no z array or no
    // points gives false without opening a file.
    if (!clearOutput() || mesh.sol.z == nullptr || Points < 1) {
        return false;
    }
    const wchar_t* suffix = tagFlags == TAG_EE ? L"_potentialeqm.txt" : L"_potential.txt";
    const double Vt = norm.Vt;
    return writeProfile(*this, sigma, Stopped, ekResult::path(output.folder, suffix),
                        L"#\n# z (um)\tV (V)\tVn (V)\tVp (V)\n#\n", 4, Points,
                        [&](int i, double* v) {
                            v[0] = mesh.sol.z[i] * norm.length;
                            v[1] = mesh.sol.V[i] * Vt;
                            v[2] = mesh.sol.Vn[i] * Vt;
                            v[3] = mesh.sol.Vp[i] * Vt;
                        });
}

bool ekSimulator::saveCharge()
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    if (!clearOutput() || mesh.sol.z == nullptr || Points < 1) {
        return false;
    }
    // The same mC scaling is used as in the distribution file; polTotal is read from mesh.mat with
    // the volume factor.
    const double volume = 1000.0 * norm.volumeCharge;
    const double sheet = 1000.0 * norm.sheetCharge;
    return writeProfile(*this, sigma, Stopped, ekResult::path(output.folder, L"_charge.txt"),
                        L"#\n# z (um)\tV (V)\tQ (mC/cm3)\tQpol (mC/cm3)\tQssp (mC/cm2)\t"
                        L"Qspi (mC/cm2)\n#\n",
                        6, Points, [&](int i, double* v) {
                            v[0] = mesh.sol.z[i] * norm.length;
                            v[1] = mesh.sol.V[i] * norm.Vt;
                            v[2] = mesh.sol.Q[i] * volume;
                            v[3] = mesh.mat.polTotal[i] * volume;
                            v[4] = mesh.sol.Qssp[i] * sheet;
                            v[5] = mesh.sol.Qspi[i] * sheet;
                        });
}

bool ekSimulator::saveFlux()
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    if (!clearOutput() || mesh.sol.z == nullptr || Points < 1) {
        return false;
    }
    // rate is the same generation scale as the Gop column of the distribution file. The flux
    // column is scaled by norm.photonFlux instead.
    const double rate = norm.recombination * norm.density * norm.density;
    return writeProfile(*this, sigma, Stopped, ekResult::path(output.folder, L"_flux.txt"),
                        L"#\n# z (um)\tFlux (1/cm2/s)\tGop (1/cm3/s)\n#\n", 3, Points,
                        [&](int i, double* v) {
                            v[0] = mesh.sol.z[i] * norm.length;
                            v[1] = mesh.mat.photonFlux[i] * norm.photonFlux;
                            v[2] = mesh.mat.Gop[i] * rate;
                        });
}
