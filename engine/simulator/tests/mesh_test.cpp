// Mesh sizes (per layer, the uniform ladder, exact counts, growth), the
// mesh and initial-guess files, and the control boxes of the points.
#include <cmath>
#include <cwchar>
#include <sstream>
#include <vector>

#include "caseName.h"
#include "simulatorFixture.h"

namespace {

// The mesh checks need nothing beyond SimulatorFixture's device, simulator, parameters and file
// helpers.
class MeshTest : public SimulatorFixture {};

// Positions from 0 to thickness in equal steps.
std::vector<double> positions(int rows, double thickness)
{
    // rows must be at least 2, since rows - 1 is a divisor. The first position is 0, and the last
    // is thickness * (rows - 1) / (rows - 1), which is thickness exactly.
    std::vector<double> z(rows);
    for (int r = 0; r < rows; ++r) {
        z[r] = thickness * r / (rows - 1);
    }
    return z;
}

std::string rowsText(const std::vector<double>& z)
{
    std::ostringstream out;
    out.precision(17);
    // The header is a line of the file, so rowsText puts position p on line p + 1; these are the
    // line numbers the fault messages name.
    out << "# z (um)\n";
    for (double v : z) {
        out << v << "\n";
    }
    return out.str();
}

std::string meshText(int rows, double thickness) { return rowsText(positions(rows, thickness)); }

bool strictlyIncreasing(const ekSimulator& sim)
{
    const double* z = sim.getMesh().sol.z;
    for (int i = 1; i < sim.getPoints(); ++i) {
        // Written as !(>) so that a NaN position also counts as not increasing.
        if (!(z[i] > z[i - 1])) {
            return false;
        }
    }
    return true;
}

TEST_F(MeshTest, UniformTotalIsRoundedUpAlongTheLadder)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    const struct {
        int total;
        int points;
    } cases[] = {{101, 200}, {1000, 1000}, {1001, 2000}, {19999, 20000}, {50, 50}, {20000, 20000}};
    for (const auto& c : cases) {
        build(nuParam::MESH_UNIFORM, c.total);
        ASSERT_TRUE(sigma.isOK()) << c.total;
        EXPECT_EQ(sim.getPoints(), c.points) << c.total;
        // param.points is updated to the count actually used.
        EXPECT_EQ(param.points, c.points);
        EXPECT_TRUE(strictlyIncreasing(sim)) << c.total;
    }
}

TEST_F(MeshTest, MeshSizeIsReportedUnlessTheMeshIsAboutToGrow)
{
    addLayer(L"Si", 10.0, 0x20, 1e16);
    addLayer(L"Si", 0.1, 0x10, 1e18);
    const std::wstring comm = path("simulcomm.txt");
    // At most PATH_SIZE - 1 characters are copied, so the name stays terminated; with comm set,
    // mesh sizes are written to that file as [SEND]ZP lines.
    std::wcsncpy(sigma.commFilename, comm.c_str(), nuSigma::PATH_SIZE - 1);
    sigma.comm = true;
    build(nuParam::MESH_LAYER, 1000);
    ASSERT_TRUE(sigma.isOK());
    // The layer mesh reports its total, 200 here.
    EXPECT_NE(readFile(comm).find("[SEND]ZP:200"), std::string::npos);
    // A coarse mesh growing along the ladder reports only the size at which
    // it is fine enough: 800, 900 and 1000 are still too coarse.
    build(nuParam::MESH_UNIFORM, 700);
    ASSERT_TRUE(sim.isCoarseMesh());
    EXPECT_TRUE(sim.checkMeshStep());
    const std::string text = readFile(comm);
    EXPECT_NE(text.find("[SEND]ZP:700"), std::string::npos);
    EXPECT_EQ(text.find("[SEND]ZP:800"), std::string::npos);
    EXPECT_EQ(text.find("[SEND]ZP:1000"), std::string::npos);
    EXPECT_NE(text.find("[SEND]ZP:2000"), std::string::npos);
}

TEST_F(MeshTest, TotalOutsideTheRangeIsRefused)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    // 40 lies below the smallest total of 50, and 20001 above the largest of 20000.
    for (int total : {40, 20001}) {
        sigma.reset();
        build(nuParam::MESH_UNIFORM, total);
        EXPECT_FALSE(sigma.isOK());
        EXPECT_TRUE(messageHas(L"[ERROR]   invalid simulation parameters\n")) << total;
    }
}

TEST_F(MeshTest, PerLayerCountsAddUp)
{
    addLayer(L"Si", 0.5, 0x20, 1e16, 120);
    addLayer(L"Si", 1.5, 0x10, 1e18, 80);
    build(nuParam::MESH_LAYER, 1000);
    ASSERT_TRUE(sigma.isOK());
    // 120 + 80 points.
    EXPECT_EQ(sim.getPoints(), 200);
    EXPECT_EQ(param.points, 200);
    // Each layer uniform with its own step; the interface point on the boundary.
    const double* z = sim.getMesh().sol.z;
    const double L = sim.getNorm().length;
    // The first step is 0.5 um / 120 inside the first layer; point 120 is the interface at 0.5 um,
    // and point 199 ends the device at 2.0 um.
    EXPECT_NEAR(z[1] * L, 0.5 / 120, 1e-12);
    EXPECT_EQ(sim.getMesh().getInterfaceIndex(0), 120);
    EXPECT_NEAR(z[120] * L, 0.5, 1e-12);
    EXPECT_NEAR(z[199] * L, 2.0, 1e-12);
}

TEST_F(MeshTest, PerLayerTotalBelowTheMinimumIsRefused)
{
    addLayer(L"Si", 0.5, 0x20, 1e16, 5);
    addLayer(L"Si", 0.5, 0x10, 1e16, 44);
    build(nuParam::MESH_LAYER, 1000);
    // 5 + 44 = 49, one below 50; set-up stops before allocating, so the material arrays stay null.
    EXPECT_TRUE(messageHas(L"[ERROR]   invalid total number of mesh points: 49\n"));
    EXPECT_EQ(sim.getMesh().mat.Eg, nullptr);
}

TEST_F(MeshTest, IncreasePointsSteps)
{
    // Ladder sizes through the uniform mode, others through per-layer counts.
    ekLayer* layers[3] = {addLayer(L"Si", 0.2, 0x20, 1e16), addLayer(L"Si", 0.3, 0x20, 1e16),
                          addLayer(L"Si", 0.5, 0x20, 1e16)};
    // Each case sets its mode, builds at from and grows once. Uniform sizes follow the ladder (50
    // to 100, 1000 to 2000, 18000 to 20000), and a layer total that is not on the ladder, 150 or
    // 12345, goes to the next size, 200 or 14000.
    const struct {
        uint8_t mode;
        int counts[3];
        int from;
        int to;
    } cases[] = {
        {nuParam::MESH_UNIFORM, {}, 50, 100},
        {nuParam::MESH_UNIFORM, {}, 1000, 2000},
        {nuParam::MESH_UNIFORM, {}, 18000, 20000},
        {nuParam::MESH_LAYER, {50, 50, 50}, 150, 200},
        {nuParam::MESH_LAYER, {5000, 5000, 2345}, 12345, 14000},
    };
    for (const auto& c : cases) {
        // Per-layer counts are set only for the layer-mode cases.
        for (int l = 0; l < 3 && c.mode == nuParam::MESH_LAYER; ++l) {
            layers[l]->updateMesh(c.counts[l]);
        }
        build(c.mode, c.from);
        ASSERT_TRUE(sigma.isOK());
        ASSERT_EQ(sim.getPoints(), c.from);
        EXPECT_TRUE(sim.increasePoints()) << c.from;
        EXPECT_EQ(sim.getPoints(), c.to) << c.from;
        EXPECT_TRUE(strictlyIncreasing(sim));
        // The three layers keep two interfaces after each growth.
        EXPECT_EQ(sim.getMesh().interfaceCount, 2);
    }
    // The last case left a layer mesh of 14000 points, which grows once more, to 16000.
    EXPECT_TRUE(sim.increasePoints());
    EXPECT_EQ(sim.getPoints(), 16000);
    build(nuParam::MESH_UNIFORM, 20000);
    // At 20000, the top of the ladder, increasePoints refuses and the count stays.
    EXPECT_FALSE(sim.increasePoints());
    EXPECT_EQ(sim.getPoints(), 20000);
}

TEST_F(MeshTest, CoarseMeshGrowsUntilTheThinnestLayerIsResolved)
{
    // Ten base steps (1.5 T / N each) must fit into the thinnest layer:
    // 15 x 10.1 um / N < 0.1 um needs N = 2000.
    addLayer(L"Si", 10.0, 0x20, 1e16);
    addLayer(L"Si", 0.1, 0x10, 1e18);
    build(nuParam::MESH_UNIFORM, 1000);
    ASSERT_TRUE(sigma.isOK());
    EXPECT_TRUE(sim.isCoarseMesh());
    EXPECT_TRUE(sim.checkMeshStep());
    EXPECT_FALSE(sim.isCoarseMesh());
    EXPECT_EQ(sim.getPoints(), 2000);
}

// Every count of the whole mesh the run changes is said with the count
// given and the count used, with or without warnings: a uniform total
// between two sizes of the ladder, and a uniform mesh grown for a thin
// layer (10 um and 0.1 um: 15 x 10.1 um / N < 0.1 um needs N = 2000).
TEST_F(MeshTest, EveryTotalTheRunChangesIsSaidWithTheGivenAndTheUsed)
{
    // nowarn is set, yet each changed count must still appear in the captured output.
    sigma.nowarn = true;
    addLayer(L"Si", 10.0, 0x20, 1e16);
    addLayer(L"Si", 0.1, 0x10, 1e18);
    const struct {
        const char* name;
        int total;
        const char* said;  // null: used as given, without a word
    } cases[] = {
        {"between two sizes", 1500,
         "[WARNING] Numeric.Points = 1500 changed to 2000 (a uniform mesh takes the next count"},
        {"grown for the thin layer", 1000,
         "[WARNING] Numeric.Points = 1000 changed to 2000 (a uniform mesh's step"},
        {"a size of the ladder", 2000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        build(nuParam::MESH_UNIFORM, c.total);
        EXPECT_TRUE(sim.checkMeshStep());
        const std::string out = testing::internal::GetCapturedStdout();
        // Every case ends at 2000: 1500 is rounded up, 1000 is grown for the thin layer, and 2000
        // is used as given.
        EXPECT_EQ(sim.getPoints(), 2000);
        if (c.said != nullptr) {
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("changed to"), std::string::npos) << out;
        }
    }
}

// A coarse uniform mesh climbs its ladder as far as the thinnest layer
// needs, however many counts that takes: the count used is the first of the
// ladder with 15 T / N <= t (T the device, t its thinnest layer), worked
// out here from the ladder itself, and the warning and the verbose size
// line give that count.
struct CoarseCase {
    const char* name;
    double thick;
    double thin;
    int given;
};

class CoarseMeshGrowth : public MeshTest, public testing::WithParamInterface<CoarseCase> {};

TEST_P(CoarseMeshGrowth, GrowsToTheFirstCountThatResolvesTheThinnestLayer)
{
    const CoarseCase& c = GetParam();
    addLayer(L"Si", c.thin, 0x10, 1e18);
    addLayer(L"Si", c.thick, 0x20, 1e16);
    sigma.setOutputType(nuSigma::OUTPUT_VERBOSE);
    build(nuParam::MESH_UNIFORM, c.given);
    ASSERT_TRUE(sigma.isOK());
    ASSERT_TRUE(sim.isCoarseMesh());
    const double T = c.thick + c.thin;
    int expected = 0;
    // expected is the first ladder size at or above the given count with 15 T / size <= thin, with
    // a 1e-12 slack so that an exact equality is not lost to rounding. For 10.1 um and 0.1 um from
    // 1000 it is 2000, since 1515 points are needed.
    for (int size : ekSimulator::MESH_LADDER) {
        if (size >= c.given && 15.0 * T / size <= c.thin * (1 + 1e-12)) {
            expected = size;
            break;
        }
    }
    ASSERT_GT(expected, 0) << "the case must be one the ladder resolves";
    testing::internal::CaptureStdout();
    // Converting the wide message character by character is enough for ASCII text.
    EXPECT_TRUE(sim.checkMeshStep()) << std::string(lastMessage().begin(), lastMessage().end());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(sim.isCoarseMesh());
    EXPECT_EQ(sim.getPoints(), expected);
    // The trailing space keeps a count such as 2000 from also matching 20000.
    EXPECT_NE(out.find("Numeric.Points = " + std::to_string(c.given) + " changed to " +
                       std::to_string(expected) + " "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[INFO]    total mesh points = " + std::to_string(expected) + "\n"),
              std::string::npos)
        << out;
}

const CoarseCase COARSE_CASES[] = {
    {"thin layer of 0.02 um on 5 um from 50", 5.0, 0.02, 50},
    {"thin layer of 0.02 um on 5 um from 100", 5.0, 0.02, 100},
    {"thin layer of 0.01 um on 10 um from 50", 10.0, 0.01, 50},
    {"thin layer of 0.1 um on 10 um from 1000", 10.0, 0.1, 1000},
};
// caseName builds each instance's name from the case description.
INSTANTIATE_TEST_SUITE_P(Ladder, CoarseMeshGrowth, testing::ValuesIn(COARSE_CASES),
                         [](const testing::TestParamInfo<CoarseCase>& info) {
                             return caseName(info.param.name);
                         });

// Even the top of the ladder leaves the step too coarse: the error names
// Numeric.Points and what would help.
TEST_F(MeshTest, CoarseMeshAtTheTopOfTheLadderFails)
{
    addLayer(L"Si", 10.0, 0x20, 1e16);
    addLayer(L"Si", 0.001, 0x10, 1e18);
    // 15 x 10.001 / N <= 0.001 needs N = 150015, far above the top of 20000. The mesh grows to
    // 20000 and then fails, and the message names that count and the layer mesh as an alternative.
    build(nuParam::MESH_UNIFORM, 18000);
    EXPECT_FALSE(sim.checkMeshStep());
    EXPECT_EQ(sim.getPoints(), 20000);
    const std::wstring said = lastMessage();
    EXPECT_EQ(said.rfind(L"[ERROR]   too large spatial step, relatively to the thinnest layer: "
                         L"Numeric.Points: ",
                         0),
              0u)
        << std::string(said.begin(), said.end());
    for (const wchar_t* part : {L"0.001 um", L"Numeric.Mesh=\"Layer\"", L"150015 points"}) {
        EXPECT_NE(said.find(part), std::wstring::npos) << std::string(said.begin(), said.end());
    }
}

TEST_F(MeshTest, EquilibriumOnAMeshTooCoarseToGrowSaysItAsAnError)
{
    // The run ends here: said as an error, not as an information line that
    // raises the error flag.
    addLayer(L"Si", 10.0, 0x20, 1e16);
    addLayer(L"Si", 0.001, 0x10, 1e18);
    build(nuParam::MESH_UNIFORM, 18000);
    // solvePoisson returns less than 1 here, and the status error flag becomes 1.
    EXPECT_LT(sim.solvePoisson(), 1);
    EXPECT_EQ(lastMessage().rfind(
                  L"[ERROR]   too large spatial step, relatively to the thinnest layer: ", 0),
              0u);
    EXPECT_EQ(sigma.err, 1);
}

TEST_F(MeshTest, CheckMeshStepRefusesATooThinDevice)
{
    // A 0.005 um device on 100 points is refused by checkMeshStep with the mesh-parameter error.
    addLayer(L"Si", 0.005, 0x20, 1e16);
    build(nuParam::MESH_UNIFORM, 100);
    EXPECT_FALSE(sim.checkMeshStep());
    EXPECT_TRUE(messageHas(L"[ERROR]   invalid device mesh parameters (points, dimension, "
                           L"layers count)\nSimulation Ended"));
}

TEST_F(MeshTest, ControlBoxesTileTheDevice)
{
    addLayer(L"Si", 0.3, 0x20, 1e16);
    addLayer(L"Si", 1.7, 0x10, 1e18);
    build(nuParam::MESH_UNIFORM, 400);  // half steps near the layer edges
    ASSERT_TRUE(sigma.isOK());
    const double* z = sim.getMesh().sol.z;
    const int N = sim.getPoints();
    double sum = 0.0;
    bool stepsDiffer = false;
    for (int i = 0; i < N; ++i) {
        sum += sim.getMesh().controlWidth(i);
        // A step counts as different when it differs from the step before by more than 1e-6 of the
        // device length.
        if (i > 1 && std::fabs((z[i] - z[i - 1]) - (z[i - 1] - z[i - 2])) > 1e-6 * z[N - 1]) {
            stepsDiffer = true;
        }
    }
    EXPECT_TRUE(stepsDiffer);
    // The boxes add up to the device length: half a step at each end, plus half of the step on
    // each side of every inner point.
    EXPECT_NEAR(sum, sim.getDeviceLength(), 1e-12 * sim.getDeviceLength());
    EXPECT_DOUBLE_EQ(sim.getMesh().controlWidth(0), (z[1] - z[0]) / 2.0);
    EXPECT_DOUBLE_EQ(sim.getMesh().controlWidth(N - 1), (z[N - 1] - z[N - 2]) / 2.0);
    EXPECT_EQ(sim.getMesh().controlWidth(N), 0.0);
}

// ---- mesh file ------------------------------------------------------------------

TEST_F(MeshTest, MeshFileSetsTheExactMesh)
{
    addLayer(L"Si", 0.4, 0x20, 1e16);
    addLayer(L"Si", 0.6, 0x10, 1e18);
    std::ostringstream text;
    text.precision(17);
    // Non-uniform: finer near the junction at 0.4 um.
    for (int r = 0; r < 80; ++r) {
        const double u = double(r) / 79;
        // u runs from 0 to 1, so 0.5 (1 - cos(pi u)) starts at 0 and ends at exactly 1, with
        // unevenly spaced positions between.
        text << 0.5 * (1 - std::cos(M_PI * u)) << "\n";
    }
    sim.setMeshFilename(writeFile("mesh.txt", text.str()).c_str());
    const int rows = sim.meshInit(1.0);
    ASSERT_EQ(rows, 80);
    // Reading a mesh file switches the mesh mode to the exact mesh.
    EXPECT_EQ(param.mesh, nuParam::MESH_EXACT);
    // Stored positions are normalised; multiplied by the length norm, the last one is 1 um.
    EXPECT_NEAR(sim.getCustomMesh()[79] * sim.getNorm().length, 1.0, 1e-12);
    sim.setDevice(&device, rows);
    ASSERT_TRUE(sigma.isOK());
    EXPECT_EQ(sim.getPoints(), 80);
    EXPECT_TRUE(strictlyIncreasing(sim));
    const int first = sim.getMesh().getInterfaceIndex(0);
    const double* z = sim.getMesh().sol.z;
    const double L = sim.getNorm().length;
    // The first point of the second layer lies at or past 0.4 um (with 1e-9 slack) and the point
    // before it lies below, so points go to layers by position.
    EXPECT_GE(z[first] * L, 0.4 - 1e-9);
    EXPECT_LT(z[first - 1] * L, 0.4);
    EXPECT_EQ(sim.getMesh().getPointLayer(first), 1);
    EXPECT_EQ(sim.getMesh().getPointLayer(first - 1), 0);
}

TEST_F(MeshTest, MeshFileFaults)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    std::vector<double> first = positions(60, 1.0);
    // Three faulty sets of rows: the first position moved off 0, position 31 moved past the device
    // end, and position 31 repeating position 30.
    first[0] = 0.001;
    std::vector<double> beyond = positions(60, 1.0);
    beyond[30] = 1.5;
    std::vector<double> repeated = positions(60, 1.0);
    repeated[30] = repeated[29];
    // Each message names the file and what in it is wrong.
    const std::wstring rule = L" (a mesh has 50 to 20000 positions, one row each)\n";
    const std::wstring ends = L" um (the first and last position values should correspond to the "
                              L"device limits, 0 and 1 um)\n";
    const struct {
        const char* name;
        std::string text;
        std::wstring message;  // after "[ERROR]   invalid mesh file <path>: "
    } cases[] = {
        {"first", rowsText(first), L"the positions run from 0.001 to 1" + ends},
        {"last", meshText(60, 0.9), L"the positions run from 0 to 0.9" + ends},
        {"beyond", "# z (um)\n" + rowsText(beyond),
         L"line 33 (position 31), z = 1.5 um, lies outside the device, 0 to 1 um\n"},
        {"repeated", rowsText(repeated),
         L"line 32 (position 31), z = 0.491525 um, is not above line 31 (position 30), 0.491525 "
         L"um (positions increase)\n"},
        {"short", meshText(49, 1.0), L"49 positions" + rule},
        {"long", meshText(20001, 1.0), L"more than 20000 positions" + rule},
    };
    for (const auto& c : cases) {
        sigma.reset();
        // Each case starts in the layer mode, so the check below shows that a refused file leaves
        // the mode as it was.
        param.mesh = nuParam::MESH_LAYER;
        sim.setMeshFilename(writeFile(c.name, c.text).c_str());
        EXPECT_EQ(sim.meshInit(1.0), 0) << c.name;
        EXPECT_FALSE(sigma.isOK()) << c.name;
        EXPECT_EQ(lastMessage(), L"[ERROR]   invalid mesh file " + path(c.name) + L": " + c.message)
            << c.name;
        EXPECT_FALSE(sim.hasCustomMesh()) << c.name;
        EXPECT_EQ(param.mesh, nuParam::MESH_LAYER) << c.name;
    }
    sigma.reset();
    // A row that is no number gives the reader's message alone.
    sim.setMeshFilename(writeFile("text", "0\nabc\n1\n").c_str());
    EXPECT_EQ(sim.meshInit(1.0), 0);
    // The reader's own reason, alone: no second line about the row count.
    EXPECT_EQ(lastMessage(), L"[ERROR]   invalid data at line 2 of data file '" + path("text") +
                                 L"' (Numeric.Mesh), column 1: \"abc\" is no number\n");
    sigma.reset();
    sim.setMeshFilename(path("missing.txt").c_str());
    EXPECT_EQ(sim.meshInit(1.0), 0);
    EXPECT_EQ(lastMessage(), L"[ERROR]   invalid custom mesh file\n");
    sigma.reset();
    // An empty name means no mesh file: 0 rows and no error.
    sim.setMeshFilename(L"");
    EXPECT_EQ(sim.meshInit(1.0), 0);
    EXPECT_TRUE(sigma.isOK());
}

TEST_F(MeshTest, MeshFileToleratesRoundingOfTheDeviceEnd)
{
    // 0.1 + 0.2 is not 0.3 in binary; a file written with 0.3 still fits.
    addLayer(L"Si", 0.1, 0x20, 1e16);
    addLayer(L"Si", 0.2, 0x10, 1e16);
    // The thickness is taken from the layers, so meshInit is handed 0.1 + 0.2 as a double.
    device.updateThickness();
    sim.setMeshFilename(writeFile("mesh.txt", meshText(60, 0.3)).c_str());
    EXPECT_EQ(sim.meshInit(device.getThickness()), 60);
}

TEST_F(MeshTest, MeshFileWithoutAPointInALayerIsRefused)
{
    addLayer(L"Si", 0.5, 0x20, 1e16);
    // The 0.001 um layer spans 0.5 to 0.501 um, while 50 equal steps of 1/49 um jump from about
    // 0.490 to 0.510 um and leave it without a point; the message calls it Layer2.
    addLayer(L"Si", 0.001, 0x10, 1e16);
    addLayer(L"Si", 0.499, 0x10, 1e16);
    device.updateThickness();
    sim.setMeshFilename(writeFile("mesh.txt", meshText(50, 1.0)).c_str());
    const int rows = sim.meshInit(device.getThickness());
    ASSERT_EQ(rows, 50);
    sim.setDevice(&device, rows);
    EXPECT_EQ(lastMessage(), L"[ERROR]   the custom mesh has no point in [Layer2]\n");
    // Set-up stops before allocation, so the material arrays stay null.
    EXPECT_EQ(sim.getMesh().mat.Eg, nullptr);
}

// ---- initial-guess file -------------------------------------------------------------

TEST_F(MeshTest, GuessFileAloneGivesTheMeshAndTheStartValues)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    std::ostringstream text;
    text.precision(17);
    for (int r = 0; r < 60; ++r) {
        const double z = r / 59.0;
        // The columns are z in um, then V, EFn and EFp in V; 0.1 z, -0.2 z and 0.3 z reach 0.1,
        // -0.2 and 0.3 V in row 59.
        text << z << "\t" << 0.1 * z << "\t" << -0.2 * z << "\t" << 0.3 * z << "\n";
    }
    sim.setInitialGuessFilename(writeFile("guess.txt", text.str()).c_str());
    // A guess file alone also gives the mesh: guessInit returns its 60 rows and switches to the
    // exact mesh.
    const int rows = sim.guessInit(1.0);
    ASSERT_EQ(rows, 60);
    EXPECT_EQ(param.mesh, nuParam::MESH_EXACT);
    ASSERT_TRUE(sim.hasCustomMesh());
    ASSERT_TRUE(sim.hasInitialGuess());
    // Guess values are stored divided by Vt, so multiplying by Vt gives volts.
    const double Vt = sim.getNorm().Vt;
    EXPECT_NEAR(sim.getGuessV()[59] * Vt, 0.1, 1e-12);
    EXPECT_NEAR(sim.getGuessFn()[59] * Vt, -0.2, 1e-12);
    EXPECT_NEAR(sim.getGuessFp()[59] * Vt, 0.3, 1e-12);
    sim.setDevice(&device, rows);
    ASSERT_TRUE(sigma.isOK());
    const double* z = sim.getMesh().sol.z;
    for (int i = 0; i < 60; ++i) {
        EXPECT_NEAR(z[i] * sim.getNorm().length, i / 59.0, 1e-12);
    }
    // The guess written back reads in again unchanged.
    ASSERT_TRUE(sim.saveInitialGuess(z, sim.getGuessV(), sim.getGuessFn(), sim.getGuessFp()));
    ekSimulator again(&sigma, &param);
    again.setInitialGuessFilename(path("simulout_initialguess.txt").c_str());
    ASSERT_EQ(again.guessInit(1.0), 60);
    for (int i = 0; i < 60; ++i) {
        EXPECT_DOUBLE_EQ(again.getGuessFp()[i], sim.getGuessFp()[i]);
        EXPECT_DOUBLE_EQ(again.getCustomMesh()[i], sim.getCustomMesh()[i]);
    }
}

TEST_F(MeshTest, GuessFileFaults)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    std::ostringstream bad;
    bad << "# z\tV\tEFn\tEFp\n";
    for (int r = 0; r < 60; ++r) {
        const double z = r / 59.0;
        // Row 31 (index 30) carries V = 25; z there is 30/59 = 0.508475 um, the value the message
        // prints.
        bad << z << "\t" << (r == 30 ? 25.0 : 0.0) << "\t0.5\t-0.25\n";
    }
    sim.setInitialGuessFilename(writeFile("bad.txt", bad.str()).c_str());
    EXPECT_EQ(sim.guessInit(1.0), 0);
    // The message gives the row's four values, the file, the line (32, the header counted), the
    // row (31) and the bound of -20 to 20 V.
    EXPECT_EQ(
        lastMessage(),
        L"[ERROR]   invalid initial guess values (z V  EFn  EFp): 0.508475  25  0.5  -0.25 in "
        L"the initial guess file " +
            path("bad.txt") +
            L", line 32 (row 31): V (column 2) = 25 V lies outside -20 to 20 V (Numeric.Guess; "
            L"a row holds z in um, V, EFn and EFp in V)\n");
    EXPECT_FALSE(sim.hasInitialGuess());
    EXPECT_FALSE(sim.hasCustomMesh());

    sigma.reset();
    // Rows with three numbers where four are expected.
    sim.setInitialGuessFilename(writeFile("three.txt", "0\t0\t0\n1\t0\t0\n").c_str());
    EXPECT_EQ(sim.guessInit(1.0), 0);
    EXPECT_EQ(lastMessage(), L"[ERROR]   invalid data at line 1 of data file '" +
                                 path("three.txt") +
                                 L"' (Numeric.Guess), 3 numbers where 4 numbers are expected\n");

    sigma.reset();
    sim.setInitialGuessFilename(path("missing.txt").c_str());
    EXPECT_EQ(sim.guessInit(1.0), 0);
    EXPECT_EQ(lastMessage(), L"[ERROR]   invalid initial guess file\n");
}

TEST_F(MeshTest, SavedMeshHasTheResultHeaderAndNoFinalLineEnd)
{
    addLayer(L"Si", 1.0, 0x20, 1e16);
    build(nuParam::MESH_UNIFORM, 50);
    // saveMesh writes simulout_mesh.txt, here for 50 uniform positions from 0 to 1 um.
    ASSERT_TRUE(sim.saveMesh(sim.getMesh().sol.z));
    const std::string text = readFile(path("simulout_mesh.txt"));
    EXPECT_EQ(text.rfind("# Kovra <DG>\n# The above first line is mandatory\n#\n", 0), 0u);
    EXPECT_NE(text.find("#\n# z (um)\n#\n0\n"), std::string::npos);
    // The file ends on the last position, 1, with no final line end.
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "1");
}

}  // namespace
