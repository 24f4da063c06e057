// A Schottky contact stays what the file makes it at every barrier: swept
// through the bandgap on a p-type layer (where the holes meet no barrier
// and then accumulate) and down to the lowest barrier on an n-type one, at
// the anode and at the cathode, a solar cell's figures move with the
// barrier without a jump. (Below the lowest barrier the contact is ohmic,
// which the reader warns; its warnings are tested with the reader.)
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "caseName.h"
#include "resultTable.h"
#include "runFixture.h"

namespace {

constexpr double SI_EG = 1.12;                     // eV, the material table's silicon
constexpr double LOWEST_BARRIER = 0.008617333262;  // eV, kT at 100 K

// Which contact is Schottky, and the kind of the layer it touches.
struct ContactCase {
    bool anode;
    bool pType;
};

void PrintTo(const ContactCase& c, std::ostream* os)
{
    *os << (c.anode ? "anode" : "cathode") << " on " << (c.pType ? "p-type" : "n-type");
}

// What a run gives: the photovoltaic figures and the current at a few biases.
using Figures = std::map<std::string, double>;

class SchottkyBarrierSweep : public RunFixture, public ::testing::WithParamInterface<ContactCase> {
protected:
    // A silicon cell under AM1.5 whose Schottky contact (the other one ohmic)
    // touches a layer of the case's kind: a p-on-n cell when the anode is on
    // p-type or the cathode on n-type, else an n-on-p cell.
    Figures runCell(const ContactCase& c, double phi)
    {
        const bool pOnN = c.anode == c.pType;
        const char* emitter = pOnN ? "P" : "N";
        const char* base = pOnN ? "N" : "P";
        const std::string schottky = c.anode ? "Anode" : "Cathode";
        const std::string ohmic = c.anode ? "Cathode" : "Anode";
        // Forward bias is positive on the anode of a p-on-n cell.
        const double forward = pOnN ? 1.0 : -1.0;
        std::string text = std::string("# Kovra <SL>\n[Layer1]\n    Material=\"Si\"\n"
                                       "    Thickness=0.4\n    Dopant.Type=\"") +
                           emitter +
                           "\"\n    Dopant.N=1e18\n    Mesh.Points=80\n"
                           "[Layer2]\n    Material=\"Si\"\n    Thickness=30\n    Dopant.Type=\"" +
                           base +
                           "\"\n    Dopant.N=1e16\n    Dopant.Taun=1e-5\n    Dopant.Taup=1e-5\n"
                           "    Mesh.Points=300\n[" +
                           schottky + "]\n    " + schottky + ".Type=\"Schottky\"\n    " + schottky +
                           ".Phi=" + keyValue(phi) + "\n    " + schottky + ".Rn=1e3\n    " +
                           schottky + ".Rp=1e3\n[" + ohmic + "]\n    " + ohmic +
                           ".Type=\"Ohmic\"\n[Voltage]\n    Voltage.Source=\"Sweep\"\n"
                           "    Voltage.Start=" +
                           (pOnN ? "0" : "-0.7") + "\n    Voltage.End=" + (pOnN ? "0.7" : "0") +
                           "\n    Voltage.Step=0.05\n"
                           "    Voltage.Jinf=-1\n    Voltage.Jsup=1\n[Light]\n"
                           "    Light.Source=\"AM1.5\"\n[Command]\n    Command.OutDir=\".\"\n";
        std::wstring names[5];
        EXPECT_TRUE(run(write("cell.kovra", text), names)) << log;
        const Figures all = readResultTable(read(at("simulout_photovoltaic.txt")));
        Figures f;
        for (const char* name : {"Voc", "Jsc", "FF", "Eff"}) {
            EXPECT_TRUE(all.count(name)) << name << " at Phi " << phi << "\n" << log;
            f[name] = all.count(name) ? all.at(name) : 0.0;
        }
        for (const auto& row : rows(std::string(names[3].begin(), names[3].end()))) {
            for (double bias : {0.0, 0.3, 0.5}) {
                if (std::fabs(row[0] - forward * bias) < 1e-9) {
                    f["J at " + keyValue(forward * bias) + " V"] = row[1];
                }
            }
        }
        EXPECT_EQ(f.size(), 7u) << "Phi " << phi;
        return f;
    }
};

// The barriers of a sweep: through the gap on a p-type layer, from the
// lowest barrier up on an n-type one, in even steps.
std::vector<double> barriers(bool pType)
{
    std::vector<double> phi;
    for (int k = -4; k <= 4; ++k) {
        phi.push_back(pType ? SI_EG + 0.01 * k : LOWEST_BARRIER + 0.01 * (k + 4));
    }
    return phi;
}

TEST_P(SchottkyBarrierSweep, FiguresFollowTheBarrierWithoutAJump)
{
    const ContactCase c = GetParam();
    const std::vector<double> phi = barriers(c.pType);
    std::vector<Figures> runs;
    for (double p : phi) {
        runs.push_back(runCell(c, p));
        ASSERT_FALSE(::testing::Test::HasFailure()) << "Phi " << p;
    }
    // A smooth dependence changes its step from one barrier to the next by
    // at most the factor exp(step/kT) = 1.5 of a Boltzmann density; a switch
    // of kind shows as one step far beyond both of its neighbours.
    for (const auto& [name, first] : runs.front()) {
        std::vector<double> steps;
        for (size_t k = 1; k < runs.size(); ++k) {
            ASSERT_TRUE(runs[k].count(name)) << name << " at Phi " << phi[k];
            steps.push_back(std::fabs(runs[k].at(name) - runs[k - 1].at(name)));
        }
        const double floor = 1e-4 * std::fabs(first) + 1e-9;
        for (size_t k = 0; k < steps.size(); ++k) {
            const double before = k > 0 ? steps[k - 1] : 0.0;
            const double after = k + 1 < steps.size() ? steps[k + 1] : 0.0;
            EXPECT_LE(steps[k], 3.0 * std::max(before, after) + floor)
                << name << " from Phi " << phi[k] << " to " << phi[k + 1]
                << " eV: " << runs[k].at(name) << " to " << runs[k + 1].at(name);
        }
    }
}

// The cells of the examples with the barrier of their passivated front
// moved to the gap of its p-type emitter.
class PassivatedFront : public RunFixture {
protected:
    // The example's device file with its Anode.Phi (and any other line)
    // replaced.
    std::string example(const char* name,
                        const std::vector<std::pair<std::string, std::string>>& edits)
    {
        std::string text = read(std::string(KOVRA_SOURCE_DIR) + "/examples/" + name);
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) {
                text.replace(at, from.size(), to);
            }
        }
        return write("cell.kovra", text);
    }

    Figures figures(const std::string& file, std::wstring* names = nullptr)
    {
        EXPECT_TRUE(run(file, names)) << log;
        return readResultTable(read(at("simulout_photovoltaic.txt")));
    }
};

// 0.2 meV apart, on either side of Eg - kT x 0.008617333262 where the
// barrier once turned the contact ohmic (19.25 % against 15.24 %).
TEST_F(PassivatedFront, SiliconCellAtTheGapKeepsItsEfficiency)
{
    const Figures below =
        figures(example("silicon-cell-am15.kovra", {{"Anode.Phi=1.06", "Anode.Phi=1.1197"}}));
    const Figures above =
        figures(example("silicon-cell-am15.kovra", {{"Anode.Phi=1.06", "Anode.Phi=1.1199"}}));
    for (const char* name : {"Voc", "Jsc", "FF", "Eff"}) {
        ASSERT_TRUE(below.count(name) && above.count(name)) << name;
        EXPECT_NEAR(above.at(name) / below.at(name), 1.0, 1e-3) << name;
    }
}

// A p+ emitter doped above NV: the flat-band barrier of its passivated
// front, Eg - kT ln(NV/NA), lies above the gap. The contact stays Schottky
// there, holding the holes at p0 = NV exp((Phi - Eg)/kT) = NA, and the
// cell keeps what the passivation gives; the barrier 0.2 meV around the
// gap changes nothing either.
TEST_F(PassivatedFront, GaAsCellDopedAboveNVIsPassivatedByItsFlatBandBarrier)
{
    const double Eg = 1.42, NV = 9e18, NA = 2e19, kT = 0.025851999786;
    const double flatBand = Eg - kT * std::log(NV / NA);
    auto cell = [&](double phi) {
        return example("gaas-cell.kovra", {{"Dopant.N=2e18", "Dopant.N=2e19"},
                                           {"Anode.Phi=1.381", "Anode.Phi=" + keyValue(phi)}});
    };
    std::wstring names[5];
    const Figures passivated = figures(cell(flatBand), names);
    const auto ee = rows(std::string(names[0].begin(), names[0].end()));
    ASSERT_FALSE(ee.empty());
    // Columns: z, V, ..., n (8), p (9).
    EXPECT_NEAR(ee.front()[9] / NA, 1.0, 1e-4);

    const Figures below = figures(cell(Eg - 0.0001));
    const Figures above = figures(cell(Eg + 0.0001));
    for (const char* name : {"Voc", "Jsc", "FF", "Eff"}) {
        ASSERT_TRUE(below.count(name) && above.count(name) && passivated.count(name)) << name;
        EXPECT_NEAR(above.at(name) / below.at(name), 1.0, 1e-3) << name;
    }
    // An ohmic front recombines every carrier that reaches it.
    const Figures ohmic = figures(example(
        "gaas-cell.kovra", {{"Dopant.N=2e18", "Dopant.N=2e19"},
                            {"Anode.Type=\"Schottky\"\n    Anode.Phi=1.381\n    Anode.Rn=1e3\n    "
                             "Anode.Rp=1e3",
                             "Anode.Type=\"Ohmic\""}}));
    ASSERT_TRUE(ohmic.count("Jsc")) << log;
    EXPECT_GT(passivated.at("Jsc"), ohmic.at("Jsc"));
    EXPECT_GT(passivated.at("Eff"), ohmic.at("Eff"));
}

INSTANTIATE_TEST_SUITE_P(SidesAndKinds, SchottkyBarrierSweep,
                         ::testing::Values(ContactCase{true, true}, ContactCase{true, false},
                                           ContactCase{false, true}, ContactCase{false, false}),
                         NamedByPrint());

}  // namespace
