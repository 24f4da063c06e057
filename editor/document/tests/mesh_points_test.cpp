// The mesh points a layer gets, as the canvas shows them: its own
// Mesh.Points under a mesh by layer, and under a uniform mesh its share of
// the points the run uses by thickness, round(t / (S / N)), S the device's
// thickness and N the count a uniform mesh takes for its Numeric.Points
// (the next size of the run's ladder: 1500 asked is run with 2000).
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "caseName.h"
#include "docTestSupport.h"
#include "layer.h"

namespace {

struct MeshCase {
    const char* mesh;
    int points;                       // Numeric.Points
    int used;                         // the count the run builds the mesh with
    std::vector<double> thicknesses;  // um, from the anode on
};

void PrintTo(const MeshCase& c, std::ostream* out)
{
    *out << c.mesh << ", " << c.points << " points, " << c.thicknesses.size() << " layers";
}

class MeshPoints : public DocTest, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(MeshPoints, EachLayerHasTheEnginesCount)
{
    const MeshCase& c = GetParam();
    std::string body = "[Device]\n    Name=\"mesh\"\n";
    double total = 0.0;
    for (size_t i = 0; i < c.thicknesses.size(); ++i) {
        total += c.thicknesses[i];
        body += "[Layer" + std::to_string(i + 1) +
                "]\n    Material=\"Si\"\n    Dopant.Type=\"A\"\n    Dopant.N=1e16\n"
                "    Mesh.Points=77\n    Thickness=" +
                std::to_string(c.thicknesses[i]) + "\n";
    }
    body += "[Numeric]\n    Numeric.Mesh=\"" + std::string(c.mesh) +
            "\"\n    Numeric.Points=" + std::to_string(c.points) + "\n";
    const std::string path = folder.write("mesh.kovra", "# Kovra <SL>\n" + body);
    ASSERT_EQ(Device_load(document(), path.c_str()), 1) << recorder.console();
    ASSERT_EQ(device()->layerCount, static_cast<int>(c.thicknesses.size()));
    const bool uniform = std::string(c.mesh) == "Uniform";
    for (size_t i = 0; i < c.thicknesses.size(); ++i) {
        const int expected =
            uniform ? static_cast<int>(std::lround(c.thicknesses[i] / (total / c.used))) : 77;
        EXPECT_EQ(Device_getLayerMeshPoints(document(), device()->layers[i]), expected)
            << "layer " << i + 1;
    }
    // Under a uniform mesh the layers share the device's points: together
    // they hold the run's count, give or take the rounding of each.
    if (uniform) {
        int sum = 0;
        for (int i = 0; i < device()->layerCount; ++i) {
            sum += Device_getLayerMeshPoints(document(), device()->layers[i]);
        }
        EXPECT_LE(std::abs(sum - c.used), device()->layerCount) << sum;
    }
}

// Under a per-layer mesh a layer whose step is above a fifth of the
// thinnest layer is run with more points: its count times the ratio of its
// step to that bound, rounded up and at least 5. A 10 um layer of 77 points
// next to a 0.1 um one: step 10/77 um against 0.02 um, a ratio of 6.49, so
// 7 times 77 = 539; a ratio below 5 still multiplies by 5 (4 um: 4/77 um
// against 0.02 um, 2.6, so 385); the thin layer keeps its own count.
TEST_F(DocTest, ACoarseLayerShowsTheCountTheRunRaisesItTo)
{
    for (const auto& [thick, raised] :
         {std::pair{10.0, 539}, std::pair{4.0, 385}, std::pair{0.3, 77}}) {
        SCOPED_TRACE(thick);
        const std::string body =
            "# Kovra <SL>\n[Device]\n    Name=\"mesh\"\n"
            "[Layer1]\n    Material=\"Si\"\n    Mesh.Points=77\n    Thickness=" +
            std::to_string(thick) +
            "\n[Layer2]\n    Material=\"Si\"\n    Mesh.Points=77\n"
            "    Thickness=0.1\n[Numeric]\n    Numeric.Mesh=\"Layer\"\n";
        const std::string path = folder.write("raise.kovra", body);
        ASSERT_EQ(Device_load(document(), path.c_str()), 1) << recorder.console();
        EXPECT_EQ(Device_getLayerMeshPoints(document(), device()->layers[0]), raised);
        EXPECT_EQ(Device_getLayerMeshPoints(document(), device()->layers[1]), 77);
    }
}

std::string meshCaseName(const ::testing::TestParamInfo<MeshCase>& info)
{
    std::string text = std::string(info.param.mesh) + " " + std::to_string(info.param.points);
    for (double t : info.param.thicknesses) {
        text += " " + std::to_string(t).substr(0, 5);
    }
    return caseName(text);
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshPoints,
                         ::testing::Values(MeshCase{"Uniform", 1500, 2000, {3.0, 0.3}},
                                           MeshCase{"Uniform", 1500, 2000, {0.3, 3.0}},
                                           MeshCase{"Uniform", 200, 200, {1.0, 1.0, 2.0}},
                                           MeshCase{"Uniform", 101, 200, {0.05, 2.5}},
                                           MeshCase{"Uniform", 20, 50, {1.0, 1.0}},
                                           MeshCase{"Uniform", 20000, 20000, {1.0, 3.0}},
                                           MeshCase{"Layer", 1500, 1500, {3.0, 0.3}}),
                         meshCaseName);

}  // namespace
