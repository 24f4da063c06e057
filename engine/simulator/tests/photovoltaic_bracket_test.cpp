// Whole runs of lit cells through ek_simulate, over a table of devices:
// - every sweep or bias file that reaches both sides of 0 V and of Voc,
//   however few of its points deliver power (none, one or two), writes
//   the figures of a 0.005 V sweep of the same cell;
// - a lit sweep that cannot give the figures says why in a warning, also
//   with the warnings switched off, and writes no figures file;
// - a cell with a wide-gap window solves at every step from 0.001 V up,
//   where the first lit solve once failed at 0 V for every step below
//   0.003 V (the light moves the window's hole quasi-Fermi level by a
//   hundred thermal voltages).
#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "resultTable.h"
#include "runFixture.h"

namespace {

const std::string SOURCE = KOVRA_SOURCE_DIR;

// The device file with its [Voltage] keys replaced by `voltage` (lines of
// keys, each ending in a line end).
std::string withVoltage(const std::string& device, const std::string& voltage)
{
    std::istringstream in(device);
    std::string line, text;
    while (std::getline(in, line)) {
        const size_t key = line.find_first_not_of(" \t");
        if (key != std::string::npos && line.compare(key, 8, "Voltage.") == 0) {
            continue;
        }
        text += line + "\n";
        if (line.rfind("[Voltage]", 0) == 0) {
            text += voltage;
        }
    }
    return text;
}

std::string sweepKeys(double start, double end, double step)
{
    std::ostringstream keys;
    keys.precision(17);
    keys << "    Voltage.Source=\"Sweep\"\n    Voltage.Start=" << start
         << "\n    Voltage.End=" << end << "\n    Voltage.Step=" << step << "\n";
    return keys.str();
}

struct Device {
    const char* name;
    const char* file;     // below the source folder
    const char* replace;  // text of the file replaced by `with` (empty: none)
    const char* with;
    double start, end;  // a 0.005 V sweep over these reaches 0 V and Voc
    double polarity;    // sign of Voc: -1 when the n side is the anode
};

// Parameters are named by their device or case in gtest's messages.
void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

class Photovoltaic : public RunFixture {
protected:
    std::string deviceText(const Device& d)
    {
        std::string text = read(SOURCE + "/" + d.file);
        EXPECT_FALSE(text.empty()) << d.file;
        if (d.replace[0] != 0) {
            const size_t at = text.find(d.replace);
            EXPECT_NE(at, std::string::npos) << d.replace;
            if (at != std::string::npos) {
                text.replace(at, std::string(d.replace).size(), d.with);
            }
        }
        return text;
    }

    // Runs the device with the given [Voltage] keys in a folder of its own
    // and side files (name, text); true when the run succeeded.
    bool runIn(const std::string& folder, const std::string& device,
               const std::map<std::string, std::string>& sideFiles = {})
    {
        for (const auto& [name, text] : sideFiles) {
            write(folder + "/" + name, text);
        }
        return run(write(folder + "/cell.kovra", device));
    }

    std::map<std::string, double> figures(const std::string& folder)
    {
        return readResultTable(read(at(folder + "/simulout_photovoltaic.txt")));
    }
};

// ---- figures wherever the points reach 0 V and Voc ----

// How a case reaches both sides of 0 V and of Voc: a sweep (start, end,
// step; its step at most a fifth of the first layer's bandgap) or a bias
// file (its voltages), in volts.
struct Reach {
    std::vector<double> sweep;  // start, end, step (empty: a bias file)
    std::vector<double> file;
};

struct Cell {
    Device device;
    std::vector<Reach> reaches;
};

// Cases with no, one and two points that deliver power, with and without a
// point at 0 V.
const Cell CELLS[] = {
    {{"CdSCdTe", "examples/cds-cdte.kovra", "", "", -0.9, 0.1, -1.0},
     {{{-0.9, 0.1, 0.45}, {}},
      {{-0.95, 0.05, 0.48}, {}},
      {{-1.0, 0.2, 0.4}, {}},
      {{}, {-0.9, -0.45, 0.1}},
      {{}, {-1.0, 0.3}},
      {{}, {-0.87, -0.6, -0.2, 0.0}}}},
    {{"SiliconAM15", "examples/silicon-cell-am15.kovra", "", "", -0.02, 0.7, 1.0},
     {{{-0.02, 0.7, 0.2}, {}},
      {{}, {-0.0173, 0.2872, 0.6724}},
      {{}, {-0.3, 0.65}},
      {{}, {0.0, 0.4, 0.7}}}},
    {{"GaAs", "examples/gaas-cell.kovra", "", "", -0.02, 1.1, 1.0},
     {{{-0.1, 1.1, 0.28}, {}}, {{}, {-0.2, 0.5, 1.1}}, {{}, {-0.1, 1.1}}}},
    {{"ZnOCIGS", "engine/simulator/tests/devices/zno-cigs.kovra", "", "", -0.75, 0.05, -1.0},
     {{{-0.7, 0.1, 0.4}, {}},
      {{-0.75, 0.05, 0.4}, {}},
      {{}, {-0.7, 0.01}},
      {{}, {-0.69, -0.35, 0.0173}}}},
    {{"CdSCdTeMonochromatic", "examples/cds-cdte.kovra", "Light.Source=\"AM1.5\"",
      "Light.Source=\"Mono\"\n    Light.Wavelength=0.6\n    Light.Flux=1e17", -0.9, 0.1, -1.0},
     {{{-0.9, 0.1, 0.45}, {}}, {{}, {-0.9, 0.1}}}},
};

void PrintTo(const Cell& c, std::ostream* os) { *os << c.device.name; }

class PhotovoltaicReach : public Photovoltaic, public ::testing::WithParamInterface<Cell> {};

TEST_P(PhotovoltaicReach, EveryCaseGivesTheFiguresOfAFineSweep)
{
    const Cell& cell = GetParam();
    const Device& d = cell.device;
    const std::string text = deviceText(d);
    ASSERT_TRUE(runIn("reference", withVoltage(text, sweepKeys(d.start, d.end, 0.005)))) << log;
    const auto reference = figures("reference");
    for (const char* key : {"Eff", "Jsc", "Voc", "FF"}) {
        ASSERT_EQ(reference.count(key), 1u) << key << "\n" << log;
    }
    const double Voc = d.polarity * reference.at("Voc");
    int index = 0;
    for (const Reach& r : cell.reaches) {
        const std::string folder = "case" + std::to_string(index++);
        SCOPED_TRACE(folder);
        std::string keys;
        std::map<std::string, std::string> sideFiles;
        std::vector<double> voltages = r.file;
        if (!r.sweep.empty()) {
            keys = sweepKeys(r.sweep[0], r.sweep[1], r.sweep[2]);
            voltages = {r.sweep[0], r.sweep[1]};
        } else {
            std::ostringstream file;
            file.precision(17);
            for (double v : voltages) {
                file << v << "\n";
            }
            sideFiles["bias.txt"] = file.str();
            keys = "    Voltage.Source=\"bias.txt\"\n";
        }
        // The case does reach both sides of 0 V and of Voc.
        ASSERT_LE(voltages.front(), 0.0);
        ASSERT_GE(voltages.back(), 0.0);
        ASSERT_LT(voltages.front(), Voc);
        ASSERT_GT(voltages.back(), Voc);

        ASSERT_TRUE(runIn(folder, withVoltage(text, keys), sideFiles)) << log;
        const auto f = figures(folder);
        for (const char* key : {"Eff", "Jsc", "Voc", "FF"}) {
            ASSERT_EQ(f.count(key), 1u) << key << "\n" << log;
            EXPECT_NEAR(f.at(key), reference.at(key), 1e-3 * reference.at(key)) << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, PhotovoltaicReach, ::testing::ValuesIn(CELLS),
                         [](const auto& info) { return std::string(info.param.device.name); });

// ---- no figures, and a warning that says why ----

struct Missing {
    const char* name;
    Device device;
    double start, end, step;
    const char* reason;  // the warning's text
};

const Missing MISSING[] = {
    {"NoZero",
     {"SiliconAM15", "examples/silicon-cell-am15.kovra", "", "", 0, 0, 1.0},
     0.1,
     0.7,
     0.1,
     "[WARNING] the J-V characteristic does not reach 0 V: no short-circuit current"},
    {"NoVoc",
     {"ZnOCIGS", "engine/simulator/tests/devices/zno-cigs.kovra", "", "", 0, 0, -1.0},
     -0.1,
     0.1,
     0.05,
     "[WARNING] the current keeps one sign over the whole J-V characteristic: no open-circuit "
     "voltage"},
    // Light of a flux from 1000 1/cm2/s up (so the run is lit) whose power
    // does not reach the figures' floor of 1e-9 W/cm2, over a sweep that
    // reaches 0 V and Voc: the figures are not made, and the user is told.
    {"FluxAtTheFloor",
     {"CdSCdTe", "examples/cds-cdte.kovra", "Light.Source=\"AM1.5\"",
      "Light.Source=\"Mono\"\n    Light.Wavelength=0.6\n    Light.Flux=1000", 0, 0, -1.0},
     -0.9,
     0.1,
     0.1,
     "[WARNING] no photovoltaic figures: the incident power (3.31074e-16 W/cm2) is not above 1e-9 "
     "W/cm2"},
    {"FaintLight",
     {"SiliconAM15", "examples/silicon-cell-am15.kovra", "Light.Source=\"AM1.5\"",
      "Light.Source=\"Mono\"\n    Light.Wavelength=0.9\n    Light.Flux=1e6", 0, 0, 1.0},
     -0.1,
     0.7,
     0.05,
     "[WARNING] no photovoltaic figures: the incident power (2.20716e-13 W/cm2) is not above 1e-9 "
     "W/cm2"},
    {"FaintLightGummel",
     {"ZnOCIGS", "engine/simulator/tests/devices/zno-cigs.kovra", "Light.Source=\"AM1.5\"",
      "Light.Source=\"Mono\"\n    Light.Wavelength=0.5\n    Light.Flux=2e9\n\n[Numeric]\n"
      "    Numeric.Method=\"Gummel\"",
      0, 0, -1.0},
     -0.7,
     0.1,
     0.1,
     "[WARNING] no photovoltaic figures: the incident power (7.94578e-10 W/cm2) is not above 1e-9 "
     "W/cm2"},
};

void PrintTo(const Missing& m, std::ostream* os) { *os << m.name; }

class PhotovoltaicMissing : public Photovoltaic, public ::testing::WithParamInterface<Missing> {};

TEST_P(PhotovoltaicMissing, IsSaidEvenWithTheWarningsOff)
{
    const Missing& m = GetParam();
    // The fixture's runs suppress the warnings that may be suppressed.
    ASSERT_FALSE(warnings);
    ASSERT_TRUE(runIn("run", withVoltage(deviceText(m.device), sweepKeys(m.start, m.end, m.step))))
        << log;
    EXPECT_FALSE(std::filesystem::exists(scratch / "run" / "simulout_photovoltaic.txt"));
    EXPECT_NE(log.find(m.reason), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, PhotovoltaicMissing, ::testing::ValuesIn(MISSING),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a wide-gap window at every step ----

const Device WINDOWS[] = {
    {"ZnO", "engine/simulator/tests/devices/zno-cigs.kovra", "", "", 0, 0, -1.0},
    {"GaN", "engine/simulator/tests/devices/gan-cigs.kovra", "", "", 0, 0, -1.0},
    {"TiO2", "engine/simulator/tests/devices/zno-cigs.kovra", "Material=\"ZnO\"",
     "Material=\"TiO2\"", 0, 0, -1.0},
    {"CdS", "engine/simulator/tests/devices/zno-cigs.kovra", "Material=\"ZnO\"", "Material=\"CdS\"",
     0, 0, -1.0},
    {"ZnOGummel", "engine/simulator/tests/devices/zno-cigs.kovra", "[Command]",
     "[Numeric]\n    Numeric.Method=\"Gummel\"\n\n[Command]", 0, 0, -1.0},
};

class WideGapWindow : public Photovoltaic, public ::testing::WithParamInterface<Device> {};

TEST_P(WideGapWindow, SolvesAtEveryStepAndGivesTheSameCurve)
{
    const Device& d = GetParam();
    const std::string text = deviceText(d);
    // The current at the sweep's ends, from the coarsest step: every finer
    // step holds the same points.
    std::vector<double> ends;
    for (double step : {0.05, 0.02, 0.01, 0.005, 0.003, 0.0025, 0.002, 0.0013, 0.001}) {
        SCOPED_TRACE(step);
        const std::string folder = "step" + std::to_string(step);
        // Across 0 V, ending at it and starting from it: the first lit
        // solve is at 0 V in each.
        for (const auto& [start, end] : {std::pair{-0.1, 0.1}, {-0.1, 0.0}, {0.0, 0.1}}) {
            const std::string sub = folder + "/" + std::to_string(start) + std::to_string(end);
            ASSERT_TRUE(runIn(sub, withVoltage(text, sweepKeys(start, end, step)))) << log;
            EXPECT_EQ(log.find("convergence not achieved"), std::string::npos) << log;
            const auto jv = rows(at(sub + "/simulout_jv.txt"));
            ASSERT_EQ(static_cast<long>(jv.size()), std::lround((end - start) / step) + 1);
            if (start < 0.0 && end > 0.0) {
                if (ends.empty()) {
                    ends = {jv.front()[1], jv.back()[1]};
                }
                EXPECT_NEAR(jv.front()[1], ends[0], 1e-5 * std::fabs(ends[0]));
                EXPECT_NEAR(jv.back()[1], ends[1], 1e-5 * std::fabs(ends[1]));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WideGapWindow, ::testing::ValuesIn(WINDOWS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
