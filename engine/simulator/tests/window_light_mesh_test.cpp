// Cells behind a wide-gap window (ZnO and GaN on CIGS, CdS on CdTe), on
// the per-layer and the uniform mesh, under AM1.5 and under monochromatic
// light absorbed in the window (0.4 um) or only behind it (0.55 to 1.0
// um), over a short sweep across 0 V:
// - every run converges at every point; the first lit solve once failed at
//   every voltage on the uniform mesh for light absorbed only behind the
//   window, since the hole continuity rows of the window (some 1e-37 holes
//   per cm3) were solved to no digit beside the others;
// - the two meshes give the same currents to within their discretisation
//   error, and the short-circuit current stays within one carrier pair per
//   photon.
#include <cmath>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "runFixture.h"

namespace {

const std::string SOURCE = KOVRA_SOURCE_DIR;
constexpr double Q = 1.602176634e-19;  // C
// Photons of the built-in AM1.5 spectrum (1/cm2/s).
constexpr double AM15_FLUX = 4.25799e17;
constexpr double MONO_FLUX = 1e17;

struct Cell {
    const char* name;
    const char* file;  // below the source folder
};

const Cell CELLS[] = {
    {"ZnOCIGS", "engine/simulator/tests/devices/zno-cigs.kovra"},
    {"GaNCIGS", "engine/simulator/tests/devices/gan-cigs.kovra"},
    {"CdSCdTe", "examples/cds-cdte.kovra"},
};

struct Light {
    const char* name;
    double wavelength;  // um; 0 for AM1.5
};

const Light LIGHTS[] = {
    {"AM15", 0.0}, {"Mono400nm", 0.4}, {"Mono550nm", 0.55}, {"Mono800nm", 0.8}, {"Mono1000nm", 1.0},
};

// Parameters are named by their cell and light in gtest's messages.
void PrintTo(const Cell& c, std::ostream* os) { *os << c.name; }
void PrintTo(const Light& l, std::ostream* os) { *os << l.name; }

const char* const MESHES[] = {"Layer", "Uniform"};

class WindowLightMesh : public RunFixture,
                        public ::testing::WithParamInterface<std::tuple<Cell, Light>> {
protected:
    // The cell's file with the given light and mesh and a sweep from -0.05
    // to 0.05 V in steps of 0.05 V.
    std::string deviceText(const Cell& c, const Light& l, const char* mesh)
    {
        std::string text = read(SOURCE + "/" + c.file);
        EXPECT_FALSE(text.empty()) << c.file;
        text =
            std::regex_replace(text, std::regex("Voltage\\.Start=[^\\n]*"), "Voltage.Start=-0.05");
        text = std::regex_replace(text, std::regex("Voltage\\.End=[^\\n]*"), "Voltage.End=0.05");
        text = std::regex_replace(text, std::regex("Voltage\\.Step=[^\\n]*"), "Voltage.Step=0.05");
        if (l.wavelength > 0.0) {
            const std::string am15 = "Light.Source=\"AM1.5\"";
            const size_t at = text.find(am15);
            EXPECT_NE(at, std::string::npos) << c.file;
            if (at != std::string::npos) {
                text.replace(at, am15.size(),
                             "Light.Source=\"Mono\"\n    Light.Wavelength=" +
                                 std::to_string(l.wavelength) + "\n    Light.Flux=1e17");
            }
        }
        const size_t command = text.find("[Command]");
        EXPECT_NE(command, std::string::npos) << c.file;
        if (command != std::string::npos) {
            text.insert(command, "[Numeric]\n    Numeric.Mesh=\"" + std::string(mesh) + "\"\n\n");
        }
        return text;
    }
};

TEST_P(WindowLightMesh, ConvergesOnBothMeshesWithTheSameCurrents)
{
    const auto& [cell, light] = GetParam();
    std::vector<std::vector<double>> currents;
    for (const char* mesh : MESHES) {
        SCOPED_TRACE(mesh);
        const std::string folder = mesh;
        ASSERT_TRUE(run(write(folder + "/cell.kovra", deviceText(cell, light, mesh)))) << log;
        EXPECT_EQ(log.find("convergence not achieved"), std::string::npos) << log;
        const auto jv = rows(at(folder + "/simulout_jv.txt"));
        ASSERT_EQ(jv.size(), 3u) << log;
        std::vector<double> J;
        for (const auto& row : jv) {
            ASSERT_EQ(row.size(), 2u);
            J.push_back(row[1]);
        }
        // At 0 V no more than one carrier pair per photon reaches the
        // contacts.
        const double photons = light.wavelength > 0.0 ? MONO_FLUX : AM15_FLUX;
        EXPECT_LE(std::fabs(J[1]), Q * photons) << J[1];
        currents.push_back(J);
    }
    // The meshes' steps in the window differ by a factor of three and
    // more; the currents they give agree to within 1 %.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(currents[1][i], currents[0][i], 0.01 * std::fabs(currents[0][i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, WindowLightMesh,
                         ::testing::Combine(::testing::ValuesIn(CELLS),
                                            ::testing::ValuesIn(LIGHTS)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
