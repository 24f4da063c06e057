// Mesh size: per-layer counts, the uniform ladder, exact counts, growth of a
// coarse mesh, and the mesh and initial-guess files. The raise of a coarse
// layer's count before the run meshes the device is ekMeshPointsRule.h's.
#include <cmath>
#include <vector>
#include <cwchar>
#include <string>

#include "ekPointLimits.h"
#include "kovMeshLadder.h"
#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekLayer.h"
#include "ekLimits.h"
#include "ekMeshPointsRule.h"
#include "ekSimulator.h"
#include "focore.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Row cap for mesh and guess files. Each scratch column is allocated at this size before reading.
constexpr int FILE_ROWS_MAX = 20000;

// A file's last position must be the device thickness. The thickness is a
// sum of layer thicknesses and the file a printed number, so both carry
// rounding far below any physical length: compare to 1e-9 relative.
bool isDeviceEnd(double z, double thickness)
{
    // For example, a 2 um device accepts a last position within 2e-9 um of 2.
    return std::fabs(z - thickness) <= 1e-9 * std::fabs(thickness);
}

// ---- point count ------------------------------------------------------------------

// Point count of mode 0x20 or 0x10, or of the file (current when the mode
// decides none); 0 after an error, which is reported.
int decidePoints(nuSigma* sigma, const ElecDevice* device, uint8_t mode, int current, int total)
{
    int N = current;
    // The modes are tested in order: layer counts, then the uniform ladder, then an exact count.
    // With none of these bits set, the current count stands.
    if (mode & nuParam::MESH_LAYER) {
        const bool verbose = sigma->isVerbose();
        if (verbose) {
            sigma->update(L"[INFO]    Layers Mesh:\n", 0);
        }
        int sum = 0;
        for (int l = 0; l < device->getLayerCount(); ++l) {
            const ekLayer* layer = device->getLayer(l);
            const int m = layer->getMeshPoints();
            // Each layer's own count must lie within the layer limits. The first bad layer is
            // reported with its 1-based number.
            if (m < ekLayer::MESH_POINTS_MIN || m > ekLayer::MESH_POINTS_MAX) {
                sigma->error(
                    ek_format(L"[Layer%d]:   invalid number of mesh points: %d", l + 1, m));
                return 0;
            }
            sum += m;
            if (verbose) {
                sigma->update(
                    ek_format(L"[INFO]    [Layer%d]:   mesh points = %4d   thickness = %ls\n",
                              l + 1, m, nu_numberText(layer->getThickness()).c_str())
                        .c_str(),
                    0);
            }
        }
        // The sum must also fit the device limits, even when every layer passes its own.
        if (sum < ekLimits::DEVICE_POINTS_MIN || sum > ekLimits::DEVICE_POINTS_MAX) {
            sigma->error(L"invalid total number of mesh points: " + std::to_wstring(sum));
            return 0;
        }
        N = sum;
    } else if (mode & nuParam::MESH_UNIFORM) {
        // The requested total is moved onto a ladder size within the device limits.
        N = kov_uniformMeshPoints(total, ekLimits::DEVICE_POINTS_MIN, ekLimits::DEVICE_POINTS_MAX);
        // A count the run changes is said, with or without warnings.
        if (N != total) {
            const std::wstring line =
                ek_format(L"[WARNING] Numeric.Points = %d changed to %d (a uniform mesh takes the "
                          L"next count of its ladder of sizes)\n",
                          total, N);
            sigma->update(line.c_str(), 2);
        }
    } else if (mode & nuParam::MESH_EXACT) {
        // An exact count is the caller's total, which setDevice has already range-checked.
        N = total;
    }
    return N;
}

}  // namespace

void ekSimulator::setDevice(ElecDevice* deviceIn, int total)
{
    if (isBlocked()) {
        return;
    }
    // The device pointer is replaced before the checks, so an invalid call still leaves the new
    // device in place.
    device = deviceIn;
    if (device == nullptr || total < ekLimits::DEVICE_POINTS_MIN ||
        total > ekLimits::DEVICE_POINTS_MAX) {
        sigma->error(L"invalid simulation parameters");
        return;
    }
    // Points is passed as the fallback for a mode that decides no count.
    const int N = decidePoints(sigma, device, param->mesh, Points, total);
    if (N == 0) {
        return;
    }
    // The count is sent over the channel only when a channel exists and the mesh is not coarse.
    if (!coarseMesh && sigma->comm) {
        wchar_t line[64];
        std::swprintf(line, 64, L"[SEND]ZP:%d", N);
        sigma->writeComm(line);
    }
    if (sigma->isVerbose()) {
        sigma->update((L"[INFO]    total mesh points = " + std::to_wstring(N) + L"\n").c_str(), 0);
    }
    // param->points takes only an in-range count, while Points takes N in every case.
    if (N >= ekLimits::DEVICE_POINTS_MIN && N <= ekLimits::DEVICE_POINTS_MAX) {
        param->points = N;
    }
    // Points is set before assignResources, which therefore works with the new count.
    Points = N;
    device->updateHeterostructure();
    device->updateGraded();
    assignResources();
}

bool ekSimulator::increasePoints()
{
    if (isBlocked() || Points >= ekLimits::DEVICE_POINTS_MAX) {
        return false;
    }
    int next = 0;
    // Finds the rung above the one holding Points: with rungs 100 and 200, Points 100 or 150 both
    // step to 200. A count below the first rung or at the last gives no rung.
    for (int i = 1; i < LADDER_SIZE; ++i) {
        if (MESH_LADDER[i - 1] <= Points && Points < MESH_LADDER[i]) {
            next = MESH_LADDER[i];
            break;
        }
    }
    if (next == 0) {
        return false;
    }
    // Points changes before assignResources, so a failed allocation returns false with the new
    // count already stored.
    Points = next;
    assignResources();
    if (!sigma->isOK()) {
        return false;
    }
    if (!coarseMesh && sigma->comm) {
        wchar_t line[64];
        std::swprintf(line, 64, L"[SEND]ZP:%d", Points);
        sigma->writeComm(line);
    }
    return true;
}

ekSimulator::MeshGrowth ekSimulator::growCoarseMesh()
{
    const int given = Points;
    MeshGrowth result = MeshGrowth::Fine;
    // The ladder is finite: the growth ends at its top at the latest.
    while (coarseMesh) {
        if (!increasePoints()) {
            result = MeshGrowth::LadderEnds;
            break;
        }
    }
    if (result == MeshGrowth::Fine && coarseMesh) {
        result = MeshGrowth::StillCoarse;
    }
    // A count the run changes is said, with or without warnings, and the
    // size line of a verbose run gives the count used.
    if (Points != given) {
        const std::wstring line =
            ek_format(L"[WARNING] Numeric.Points = %d changed to %d (a uniform mesh's step, 1.5 "
                      L"times the device thickness over the points, is at most a tenth of the "
                      L"thinnest layer; the count climbs the mesh ladder)\n",
                      given, Points);
        sigma->update(line.c_str(), 2);
        if (sigma->isVerbose()) {
            sigma->update(
                (L"[INFO]    total mesh points = " + std::to_wstring(Points) + L"\n").c_str(), 0);
        }
    }
    return result;
}

bool ekSimulator::checkMeshStep()
{
    if (isBlocked() || device == nullptr) {
        return false;
    }
    const int layers = device->getLayerCount();
    // Thickness, points and layer count are checked before any growth, and a failure here ends the
    // simulation.
    if (device->getThickness() < 0.01 || Points < ekLimits::DEVICE_POINTS_MIN ||
        Points > ekLimits::DEVICE_POINTS_MAX || layers < 1 || layers > LAYERS_MAX) {
        sigma->error(L"invalid device mesh parameters (points, dimension, layers count)\n"
                     L"Simulation Ended");
        return false;
    }
    if (!coarseMesh) {
        return true;
    }
    if (sigma->isVerbose()) {
        sigma->update(L"[INFO]    too large step relatively to the thinnest layer: increasing "
                      L"the number of points...\n",
                      0);
    }
    // Any result other than Fine is refused. An error already on the channel is kept rather than
    // replaced.
    switch (growCoarseMesh()) {
    case MeshGrowth::Fine: return true;
    case MeshGrowth::LadderEnds:
    case MeshGrowth::StillCoarse:
        if (sigma->isOK()) {
            sigma->error(ek_coarseMeshRefusal(device));
        }
        return false;
    }
    // Reached only for a MeshGrowth value the switch does not list.
    return false;
}

// ---- mesh and initial-guess files ---------------------------------------------------

void ekMeshFile::releaseMesh(nuSigma* sigma)
{
    // The block is freed only through a channel. The pointer and count are cleared in every case,
    // so the file's mesh is forgotten either way.
    if (z != nullptr && sigma != nullptr) {
        sigma->freeDbl(&z);
    }
    z = nullptr;
    count = 0;
}

void ekMeshFile::releaseGuess(nuSigma* sigma)
{
    if (sigma != nullptr) {
        if (V != nullptr) {
            sigma->freeDbl(&V);
        }
        if (Fn != nullptr) {
            sigma->freeDbl(&Fn);
        }
        if (Fp != nullptr) {
            sigma->freeDbl(&Fp);
        }
    }
    // All three guess columns are cleared together, as the guess is used as a whole.
    V = Fn = Fp = nullptr;
}

namespace {

// Scratch columns of a file read, freed on every path.
struct Columns {
    nuSigma* sigma;
    // Up to four columns; count must not exceed four.
    double* data[4] = {};
    int count;
    Columns(nuSigma* s, int n) : sigma(s), count(n) {}
    // Stops at the first failed column. The destructor frees the ones already taken, so a partial
    // allocation is released.
    bool allocate()
    {
        for (int c = 0; c < count; ++c) {
            data[c] = sigma->mallocDbl(FILE_ROWS_MAX, true);
            if (data[c] == nullptr) {
                return false;
            }
        }
        return true;
    }
    ~Columns()
    {
        for (double*& d : data) {
            if (d != nullptr) {
                sigma->freeDbl(&d);
            }
        }
    }
};

// First position zero, last the device end, every position inside and
// strictly after the one before. Reports the first violation, naming the
// file, the position and its value.
bool checkPositions(nuSigma* sigma, const wchar_t* kind, const wchar_t* file, const double* z,
                    int rows, double thickness, const std::vector<int>& lines)
{
    const std::wstring where = L"invalid " + std::wstring(kind) + L" " + file + L": ";
    const std::wstring device = L"the device, 0 to " + nu_numberText(thickness) + L" um";
    // The ends are checked first: a first position of exactly zero, and a last equal to the device
    // thickness within isDeviceEnd's tolerance.
    if (!ek_isZero(z[0]) || z[0] < 0.0 || z[0] >= thickness ||
        !isDeviceEnd(z[rows - 1], thickness)) {
        sigma->error(where + L"the positions run from " + nu_numberText(z[0]) + L" to " +
                     nu_numberText(z[rows - 1]) +
                     L" um (the first and last position values "
                     L"should correspond to the device limits, 0 and " +
                     nu_numberText(thickness) + L" um)");
        return false;
    }
    for (int r = 0; r < rows; ++r) {
        // The last row may pass the thickness by isDeviceEnd's rounding. Every other row must lie
        // within 0 to the thickness.
        const bool inside = z[r] >= 0.0 && z[r] >= z[0] && (z[r] <= thickness || r == rows - 1);
        if (!inside) {
            sigma->error(where + ek_rowPlace(lines, r, L"position") + L", z = " +
                         nu_numberText(z[r]) + L" um, lies outside " + device);
            return false;
        }
        // Positions rise strictly. For example, 0, 0.5, 0.5, 1.0 fails at the third row, which is
        // not above 0.5.
        if (r > 0 && !(z[r] > z[r - 1])) {
            sigma->error(where + ek_rowPlace(lines, r, L"position") + L", z = " +
                         nu_numberText(z[r]) + L" um, is not above " +
                         ek_rowPlace(lines, r - 1, L"position") + L", " + nu_numberText(z[r - 1]) +
                         L" um (positions increase)");
            return false;
        }
    }
    return true;
}

// A file whose row count is no mesh: how many it holds against the limits.
void refuseRows(nuSigma* sigma, const wchar_t* kind, const wchar_t* file, int rows)
{
    const std::wstring limits = L"a mesh has " + std::to_wstring(ekLimits::DEVICE_POINTS_MIN) +
                                L" to " + std::to_wstring(FILE_ROWS_MAX) +
                                L" positions, one row each";
    // A count of zero or less means the importer stopped.
    if (rows <= 0) {
        // The importer has said what stopped it (a field that is no
        // number, no data); a second line would blame the row count.
        if (sigma->err != 0) {
            return;
        }
        sigma->error(L"cannot read the " + std::wstring(kind) + L" " + file +
                     L" as rows of numbers (" + limits + L")");
        return;
    }
    // A count above the cap is shown as "more than" the cap, since the rows past it were never
    // read.
    sigma->error(L"invalid " + std::wstring(kind) + L" " + file + L": " +
                 (rows > FILE_ROWS_MAX ? L"more than " + std::to_wstring(FILE_ROWS_MAX)
                                       : std::to_wstring(rows)) +
                 L" positions (" + limits + L")");
}

// The loading line, cut to 287 characters (its line end kept).
void logLoading(nuSigma* sigma, const wchar_t* what, const wchar_t* name)
{
    std::wstring line = L"[INFO]    loading the ";
    line += what;
    line += L" \"";
    line += name;
    line += L"\"...\n";
    // 286 characters are kept and the line end added, which makes 287.
    if (line.size() > 287) {
        line = line.substr(0, 286) + L"\n";
    }
    sigma->update(line.c_str(), 0);
}

}  // namespace

int ekSimulator::meshInit(double thickness)
{
    // An empty file name means no custom mesh: 0 is returned with no error.
    if (isBlocked() || MeshFilename[0] == 0) {
        return 0;
    }
    if (kov_fileExistsW(MeshFilename) < 1) {
        sigma->error(L"invalid custom mesh file");
        return 0;
    }
    // The previous mesh is released before the read, so a failed load leaves no file mesh.
    meshFile.releaseMesh(sigma);
    if (sigma->debug) {
        logLoading(sigma, L"custom mesh file", MeshFilename);
    }
    Columns scratch(sigma, 1);
    if (!scratch.allocate()) {
        sigma->error(L"insufficient memory to handle the custom mesh");
        return 0;
    }
    std::vector<int> lines;
    const int rows = fo_importAsciiLines(MeshFilename, scratch.data, 1, FILE_ROWS_MAX, L'\t', sigma,
                                         ekLimits::MESH_FILE_BYTES_MAX, &lines, L"Numeric.Mesh");
    // Every point of the mesh is a row of the file, and a mesh has 50 to
    // 20000 points: a shorter file cannot be a mesh.
    if (rows < ekLimits::DEVICE_POINTS_MIN || rows > FILE_ROWS_MAX) {
        refuseRows(sigma, L"mesh file", MeshFilename, rows);
        return 0;
    }
    if (!checkPositions(sigma, L"mesh file", MeshFilename, scratch.data[0], rows, thickness,
                        lines)) {
        return 0;
    }
    meshFile.z = sigma->mallocDbl(static_cast<size_t>(rows), true);
    if (meshFile.z == nullptr) {
        sigma->error(L"insufficient memory to handle the custom mesh");
        return 0;
    }
    for (int r = 0; r < rows; ++r) {
        // Positions are stored in um divided by norm.length, the unit the solver uses.
        meshFile.z[r] = scratch.data[0][r] / norm.length;
    }
    meshFile.count = rows;
    if (sigma->debug) {
        sigma->update(L"[INFO]    custom mesh loaded\n", 0);
    }
    // The run's mesh mode becomes exact, so decidePoints takes the count as given.
    param->mesh = nuParam::MESH_EXACT;
    return rows;
}

int ekSimulator::guessInit(double thickness)
{
    if (isBlocked() || InitialGuessFilename[0] == 0) {
        return 0;
    }
    if (kov_fileExistsW(InitialGuessFilename) < 1) {
        sigma->error(L"invalid initial guess file");
        return 0;
    }
    // Loading a guess replaces both the mesh and the guess, since its positions become the mesh.
    meshFile.releaseMesh(sigma);
    meshFile.releaseGuess(sigma);
    if (sigma->debug) {
        logLoading(sigma, L"initial guess file", InitialGuessFilename);
    }
    const wchar_t* noMemory = L"insufficient memory to handle the custom initial guess";
    // Columns: z in um, then V, EFn and EFp in volts.
    Columns scratch(sigma, 4);
    if (!scratch.allocate()) {
        sigma->error(noMemory);
        return 0;
    }
    std::vector<int> lines;
    const int rows =
        fo_importAsciiLines(InitialGuessFilename, scratch.data, 4, FILE_ROWS_MAX, L'\t', sigma,
                            ekLimits::MESH_FILE_BYTES_MAX, &lines, L"Numeric.Guess");
    if (rows < ekLimits::DEVICE_POINTS_MIN || rows > FILE_ROWS_MAX) {
        refuseRows(sigma, L"initial guess file", InitialGuessFilename, rows);
        return 0;
    }
    const double* z = scratch.data[0];
    if (!checkPositions(sigma, L"initial guess file", InitialGuessFilename, z, rows, thickness,
                        lines)) {
        return 0;
    }
    for (int r = 0; r < rows; ++r) {
        const double V = scratch.data[1][r];
        const double Fn = scratch.data[2][r];
        const double Fp = scratch.data[3][r];
        // Each potential must lie within ±20 V, and NaN fails the test. The first column that
        // fails is named, in the order V, EFn, EFp.
        if (!(std::fabs(V) <= 20.0 && std::fabs(Fn) <= 20.0 && std::fabs(Fp) <= 20.0)) {
            // The first value out of range names its column.
            const wchar_t* column = !(std::fabs(V) <= 20.0)    ? L"V (column 2)"
                                    : !(std::fabs(Fn) <= 20.0) ? L"EFn (column 3)"
                                                               : L"EFp (column 4)";
            const double value = !(std::fabs(V) <= 20.0) ? V : !(std::fabs(Fn) <= 20.0) ? Fn : Fp;
            sigma->error(L"invalid initial guess values (z V  EFn  EFp): " + nu_numberText(z[r]) +
                         L"  " + nu_numberText(V) + L"  " + nu_numberText(Fn) + L"  " +
                         nu_numberText(Fp) + L" in the initial guess file " + InitialGuessFilename +
                         L", " + ek_rowPlace(lines, r, L"row") + L": " + column + L" = " +
                         nu_numberText(value) +
                         L" V lies outside -20 to 20 V (Numeric.Guess; a row holds z in um, V, "
                         L"EFn and EFp in V)");
            return 0;
        }
    }
    const size_t n = static_cast<size_t>(rows);
    meshFile.z = sigma->mallocDbl(n, true);
    meshFile.V = sigma->mallocDbl(n, true);
    meshFile.Fn = sigma->mallocDbl(n, true);
    meshFile.Fp = sigma->mallocDbl(n, true);
    // On any failed allocation every block is released, so no partial guess survives.
    if (meshFile.z == nullptr || !meshFile.hasGuess()) {
        meshFile.releaseMesh(sigma);
        meshFile.releaseGuess(sigma);
        sigma->error(noMemory);
        return 0;
    }
    // The guess file's positions are the mesh of the run.
    for (int r = 0; r < rows; ++r) {
        meshFile.z[r] = z[r] / norm.length;
        // Potentials are divided by norm.Vt: with norm.Vt = 0.025 V, 0.5 V would be stored as 20.
        meshFile.V[r] = scratch.data[1][r] / norm.Vt;
        meshFile.Fn[r] = scratch.data[2][r] / norm.Vt;
        meshFile.Fp[r] = scratch.data[3][r] / norm.Vt;
    }
    meshFile.count = rows;
    if (sigma->debug) {
        sigma->update(L"[INFO]    custom initial guess loaded\n", 0);
    }
    // As in meshInit, the count is fixed to the file's rows.
    param->mesh = nuParam::MESH_EXACT;
    return rows;
}

int ekSimulator::refineCoarseMesh()
{
    if (!coarseMesh) {
        return 1;
    }
    // This information line is printed whether or not the run is verbose.
    sigma->update(
        L"[INFO]    too large step, relatively to the thinnest layer: increasing the number of "
        L"points...\n",
        0);
    const MeshGrowth growth = growCoarseMesh();
    if (growth == MeshGrowth::Fine) {
        return 1;
    }
    // The run ends here: an error line, like the mesh check's own, not an
    // information line that raises the error flag.
    if (sigma->isOK()) {
        sigma->error(ek_coarseMeshRefusal(device));
    }
    // The return value is 1 when the mesh is fine, 0 when the ladder ended, and −1 in any other
    // case.
    return growth == MeshGrowth::LadderEnds ? 0 : -1;
}
