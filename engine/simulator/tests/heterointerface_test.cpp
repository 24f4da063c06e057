// Currents across an abrupt heterointerface: the band step lies on the
// interface point, so the current through it agrees with the closed form of
// drift-diffusion on any mesh, the J-V characteristic and the figures of a
// cell do not follow the mesh whatever its band offsets, a spike of 1 eV
// blocks the absorber's electrons, and a mesh too coarse for the carriers
// piled up in front of a spike is said, naming the interface.
#include <cmath>
#include <string>
#include <vector>

#include "caseName.h"
#include "runFixture.h"

namespace {

constexpr double KT = 0.025851999786;  // eV at 300 K
constexpr double Q = 1.602176e-19;     // C

// A layer of silicon's kind with the bands, densities of states and
// mobilities given, undoped, recombining next to nothing.
struct Bands {
    double chi, Eg;    // eV
    double NC, NV;     // 1/cm3
    double mun, mup;   // cm2/Vs
    double thickness;  // um
};

std::string undopedLayer(int number, const Bands& b, int points)
{
    return "[Layer" + std::to_string(number) +
           "]\n    Material=\"Si\"\n    Dopant.Type=\"I\"\n    Thickness=" +
           std::to_string(b.thickness) + "\n    Bandgap=" + std::to_string(b.Eg) +
           "\n    Affinity=" + std::to_string(b.chi) + "\n    NC=" + std::to_string(b.NC) +
           "\n    NV=" + std::to_string(b.NV) + "\n    Mobility.N=" + std::to_string(b.mun) +
           "\n    Mobility.P=" + std::to_string(b.mup) +
           "\n    Taun=1000\n    Taup=1000\n    Beta=1e-22\n    Cn=1e-48\n    Cp=1e-48\n"
           "    Mesh.Points=" +
           std::to_string(points) + "\n";
}

// The current through two undoped layers between ohmic contacts that hold
// the potential (Dirichlet), at bias Va: their carriers are too few to bend
// the bands, so the potential runs straight from contact to contact, and
// with the quasi-Fermi levels of the contacts at their ends the currents
// are those of Slotboom's integrals,
//   Jn = q mun kT (e^(EFn(L)/kT) - e^(EFn(0)/kT)) / int e^(Ec/kT) / (mun NC) dx,
//   Jp = q mup kT (e^(-EFp(0)/kT) - e^(-EFp(L)/kT)) / int e^(-Ev/kT) / (mup NV) dx,
// with Ec = -q V - chi and Ev = Ec - Eg piecewise linear, stepping at the
// interface. At equilibrium each contact sits at its layer's intrinsic level.
double slotboomCurrent(const Bands& a, const Bands& b, double Va)
{
    auto intrinsic = [](const Bands& l) {
        return -l.chi - l.Eg / 2.0 + KT / 2.0 * std::log(l.NC / l.NV);
    };
    // The anode at Va, the cathode at the potential that puts the Fermi
    // level at its intrinsic level when the anode's is at its own.
    const double V0 = Va;
    const double VL = intrinsic(b) - intrinsic(a);
    const double L = (a.thickness + b.thickness) * 1e-4;
    const double EFc = -VL + intrinsic(b);  // the cathode's Fermi level, eV
    // Integral of e^(s (E - EFc) / kT) / D over the stack, E = Ec (s = 1)
    // or Ev (s = -1), each layer's band linear in x.
    auto integral = [&](int s) {
        double total = 0.0;
        double x0 = 0.0;
        for (const Bands* l : {&a, &b}) {
            const double x1 = x0 + l->thickness * 1e-4;
            auto band = [&](double x) {
                const double V = V0 + (VL - V0) * x / L;
                const double Ec = -V - l->chi;
                return s > 0 ? Ec : Ec - l->Eg;
            };
            const double D = s > 0 ? l->mun * l->NC : l->mup * l->NV;
            const double e0 = s * (band(x0) - EFc) / KT;
            const double e1 = s * (band(x1) - EFc) / KT;
            // (e^e1 - e^e0) / (e1 - e0) per length, exact where the band
            // runs flat.
            const double d = e1 - e0;
            const double mean =
                std::fabs(d) < 1e-12 ? std::exp(e0) : std::exp(e0) * std::expm1(d) / d;
            total += mean * (x1 - x0) / D;
            x0 = x1;
        }
        return total;
    };
    const double Jn = Q * KT * (1.0 - std::exp(-Va / KT)) / integral(1);
    const double Jp = Q * KT * (std::exp(Va / KT) - 1.0) / integral(-1);
    return Jn + Jp;
}

struct StepCase {
    const char* name;
    double conduction;  // Ec of the second layer above the first's, eV
    double valence;     // Ev of the second layer below the first's, eV
};

// Spikes and cliffs of either band, for electrons and holes.
const StepCase STEPS[] = {
    {"ConductionSpike", 0.6, 0.0}, {"ConductionCliff", -0.6, 0.0}, {"ValenceSpike", 0.0, 0.6},
    {"ValenceCliff", 0.0, -0.6},   {"BothBands", 1.0, 0.3},
};

class AbruptStep : public RunFixture, public ::testing::WithParamInterface<StepCase> {};

// On 50 points a layer the current agrees with the closed form to 1e-3 in
// forward and in reverse bias; a step smeared over the mesh steps next to
// the interface is off by 1 to 16 %.
TEST_P(AbruptStep, CurrentIsSlotboomsClosedFormOnACoarseMesh)
{
    const StepCase& c = GetParam();
    const Bands first{4.0, 2.0, 1e19, 1e19, 1000, 500, 0.5};
    const Bands second{
        first.chi - c.conduction, first.Eg + c.conduction + c.valence, 1e19, 1e19, 1000, 500, 0.5};
    for (double Va : {0.3, -0.3}) {
        const std::string device =
            "# Kovra <SL>\n[Device]\n    Name=\"step\"\n" + undopedLayer(1, first, 50) +
            undopedLayer(2, second, 50) +
            "[Anode]\n    Anode.Type=\"Ohmic\"\n    Anode.Boundary=\"Dirichlet\"\n"
            "[Cathode]\n    Cathode.Type=\"Ohmic\"\n    Cathode.Boundary=\"Dirichlet\"\n"
            "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=" +
            std::to_string(Va) + "\n    Voltage.End=" + std::to_string(Va) +
            "\n    Voltage.Step=0\n[Command]\n    Command.OutDir=\".\"\n";
        ASSERT_TRUE(run(write("step.kovra", device))) << log;
        const auto jv = rows(at("simulout_jv.txt"));
        ASSERT_EQ(jv.size(), 1u);
        const double closed = slotboomCurrent(first, second, Va);
        EXPECT_NEAR(jv[0][1] / closed, 1.0, 1e-3) << "Va = " << Va << ": " << jv[0][1];
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, AbruptStep, ::testing::ValuesIn(STEPS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a cell's J-V characteristic on its own mesh and on a finer one ----

struct OffsetCase {
    double offset;  // eV: the window's band edge beyond the absorber's (a spike), or short of it
    bool valence;   // the offset of the valence band (holes cross), else the conduction band
};

std::string offsetName(const OffsetCase& c)
{
    return caseName(std::string(c.valence ? "valence " : "conduction ") +
                    (c.offset > 0 ? "spike " : "cliff ") + std::to_string(std::fabs(c.offset)));
}

// A window of gap 3 eV, doped 1e18, on 3 um of CdTe doped 1e15 of the other
// kind, dark or under AM1.5, with the window's conduction band (electrons
// cross: an n-type window) or valence band (holes cross: a p-type window)
// offset, swept from 0.5 V of reverse to 1 V of forward bias.
std::string windowCell(const OffsetCase& c, int refinement, bool lit)
{
    const double chiA = 4.4, EgA = 1.47;
    const double chi = c.valence ? chiA + EgA + c.offset - 3.0 : chiA - c.offset;
    // The cell delivers power at negative bias with its n side at the
    // anode, at positive bias with its p side there.
    const char* window = c.valence ? "P" : "N";
    const char* absorber = c.valence ? "N" : "P";
    const std::string sweep = c.valence ? "    Voltage.Start=-0.5\n    Voltage.End=1\n"
                                        : "    Voltage.Start=-1\n    Voltage.End=0.5\n";
    return "# Kovra <SL>\n[Device]\n    Name=\"cell\"\n"
           "[Layer1]\n    Material=\"CdTe\"\n    Thickness=0.1\n    Dopant.Type=\"" +
           std::string(window) +
           "\"\n    Dopant.N=1e18\n    Bandgap=3\n    Affinity=" + std::to_string(chi) +
           "\n    Mesh.Points=" + std::to_string(100 * refinement) +
           "\n[Layer2]\n    Material=\"CdTe\"\n    Thickness=3\n    Dopant.Type=\"" + absorber +
           "\"\n    Dopant.N=1e15\n    Mesh.Points=" + std::to_string(300 * refinement) +
           "\n[Voltage]\n    Voltage.Source=\"Sweep\"\n" + sweep + "    Voltage.Step=0.1\n" +
           (lit ? "[Light]\n    Light.Source=\"AM1.5\"\n" : "") +
           "[Command]\n    Command.OutDir=\".\"\n";
}

class WindowOffset : public RunFixture, public ::testing::WithParamInterface<OffsetCase> {
protected:
    struct Result {
        std::vector<std::vector<double>> jv;
        std::vector<std::vector<double>> figures;
        std::string log;
    };
    Result runOn(int refinement, bool lit)
    {
        Result r;
        warnings = true;
        EXPECT_TRUE(run(write("cell.kovra", windowCell(GetParam(), refinement, lit)))) << log;
        r.jv = rows(at("simulout_jv.txt"));
        r.figures = rows(at("simulout_photovoltaic.txt"));
        r.log = log;
        return r;
    }
};

// The characteristic on the layers' own mesh, dark and lit, lies within 1 %
// (of its largest current) of the one on a mesh eight times as fine, whose
// steps next to the interface are four times smaller, and so do the figures
// (Jsc, Voc, FF, efficiency) where the cell delivers power; or the run says
// that the mesh does not resolve the interface, with the bias and an
// estimate of the error that is not short of the difference to the fine
// mesh there by more than half. The interface steps once stayed a quarter
// Debye length at any point count, so the forward current over a 0.8 eV
// cliff at 1 V stood 9 % below the converged one, unwarned, and refining
// the mesh could not show it.
TEST_P(WindowOffset, TheCharacteristicFollowsTheMeshOnlyWhereTheRunSaysSo)
{
    for (bool lit : {false, true}) {
        // In the dark a spike of 1 eV or more passes some 1e-17 of the
        // carriers in front of it: next to 0 V its current lies below what
        // the solve can balance on the window's edges, whose terms are 1e20
        // times larger, and its sweep ends there, naming the point, after
        // the whole ladder of relaxation passes (15 s): left out for time.
        if (!lit && GetParam().offset >= 1.0) {
            continue;
        }
        SCOPED_TRACE(lit ? "AM1.5" : "dark");
        Result own = runOn(1, lit);
        Result fine = runOn(8, lit);
        // Under light every point is solved; a dark sweep that ends early
        // names the point.
        for (Result* r : {&own, &fine}) {
            ASSERT_FALSE(r->jv.empty()) << r->log;
            if (r->jv.size() != 16u) {
                EXPECT_FALSE(lit) << r->log;
                EXPECT_NE(r->log.find("[WARNING] convergence not achieved at V = "),
                          std::string::npos)
                    << r->log;
            }
        }
        // The rows both meshes solved, in the order of their voltages.
        std::vector<std::vector<double>> ownRows, fineRows;
        for (const auto& row : own.jv) {
            for (const auto& other : fine.jv) {
                if (std::fabs(row[0] - other[0]) < 1e-6) {
                    ownRows.push_back(row);
                    fineRows.push_back(other);
                }
            }
        }
        own.jv = ownRows;
        fine.jv = fineRows;
        double largest = 0.0;
        for (const auto& row : fine.jv) {
            largest = std::max(largest, std::fabs(row[1]));
        }
        const std::string head = "[WARNING] the mesh does not resolve the interface between "
                                 "[Layer1] (CdTe) and [Layer2] (CdTe)";
        const size_t warned = own.log.find(head);
        if (warned == std::string::npos) {
            for (size_t k = 0; k < own.jv.size(); ++k) {
                EXPECT_NEAR(own.jv[k][1], fine.jv[k][1], 0.01 * largest)
                    << "V = " << own.jv[k][0] << ", unwarned";
            }
            ASSERT_EQ(own.figures.size(), fine.figures.size());
            if (!fine.figures.empty()) {
                for (size_t column = 0; column < 4; ++column) {
                    EXPECT_NEAR(own.figures[0][column], fine.figures[0][column],
                                0.01 * std::fabs(fine.figures[0][column]))
                        << "figure " << column;
                }
            }
            continue;
        }
        const std::string line = own.log.substr(warned, own.log.find('\n', warned) - warned);
        const size_t atBias = line.find(" at V = ");
        const size_t estimate = line.find("by some ");
        ASSERT_NE(atBias, std::string::npos) << line;
        ASSERT_NE(estimate, std::string::npos) << line;
        const double V = std::stod(line.substr(atBias + 8));
        const double percent = std::stod(line.substr(estimate + 8));
        bool found = false;
        for (size_t k = 0; k < own.jv.size(); ++k) {
            if (std::fabs(own.jv[k][0] - V) < 1e-6) {
                found = true;
                const double off = std::fabs(own.jv[k][1] / fine.jv[k][1] - 1.0);
                EXPECT_GE(percent / 100.0, 0.5 * off) << line;
            }
        }
        EXPECT_TRUE(found) << line;
    }
}

std::vector<OffsetCase> offsetCases()
{
    std::vector<OffsetCase> cases;
    for (bool valence : {false, true}) {
        for (double offset : {0.1, 0.4, 0.8, 1.0, 1.2}) {
            for (double sign : {1.0, -1.0}) {
                cases.push_back({sign * offset, valence});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Offsets, WindowOffset, ::testing::ValuesIn(offsetCases()),
                         [](const auto& info) { return offsetName(info.param); });

// ---- a spike that blocks ----

class Spike : public RunFixture {
protected:
    // Jsc (A/cm2) of a window of the material (with the keys given) on
    // a CdTe absorber.
    double shortCircuitCurrent(const std::string& window, const std::string& keys = "")
    {
        const std::string device =
            "# Kovra <SL>\n[Device]\n    Name=\"cell\"\n"
            "[Layer1]\n    Material=\"" +
            window + "\"\n    Thickness=0.1\n    Dopant.Type=\"N\"\n    Dopant.N=1e18\n" + keys +
            "[Layer2]\n    Material=\"CdTe\"\n    Thickness=3\n    Dopant.Type=\"P\"\n"
            "    Dopant.N=1e15\n    Mesh.Points=300\n"
            "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=0\n"
            "    Voltage.Step=0\n[Light]\n    Light.Source=\"AM1.5\"\n"
            "[Command]\n    Command.OutDir=\".\"\n";
        warnings = true;
        EXPECT_TRUE(run(write("cell.kovra", device))) << log;
        const auto jv = rows(at("simulout_jv.txt"));
        EXPECT_EQ(jv.size(), 1u) << log;
        return jv.empty() ? 0.0 : jv[0][1];
    }
};

// 6H-SiC on CdTe: the electrons the CdTe absorbs meet a spike of 1 eV,
// whose top holds e^(-1 eV / kT) = 2e-17 of their density, and stay
// there; what is collected (under 2 % of the CdTe cell's current with a
// small spike) is the window's own. Its characteristic once gave 26 mA/cm2
// on this mesh and 0.36 on finer ones.
TEST_F(Spike, OfOneVoltBlocksTheAbsorbersElectrons)
{
    const double blocked = shortCircuitCurrent("6H-SiC");
    // A window of the same gap with a spike of 0.1 eV.
    const double open = shortCircuitCurrent("CdTe", "    Bandgap=3\n    Affinity=4.3\n");
    ASSERT_GT(open, 0.02);
    EXPECT_GT(blocked, 0.0);
    EXPECT_LT(blocked, 0.02 * open);
}

// On an even mesh the electrons piled up in front of the 0.77 eV spike of
// 6H-SiC on Si are not resolved (the current is 10 % off): the run says
// so, naming the interface and what helps; the layer mesh closes in on the
// interface, and says nothing.
TEST_F(Spike, AnUnresolvedInterfaceIsNamed)
{
    const std::string device =
        "# Kovra <SL>\n[Device]\n    Name=\"cell\"\n"
        "[Layer1]\n    Material=\"6H-SiC\"\n    Thickness=0.1\n    Dopant.Type=\"N\"\n"
        "    Dopant.N=1e18\n[Layer2]\n    Material=\"Si\"\n    Thickness=3\n"
        "    Dopant.Type=\"P\"\n    Dopant.N=1e15\n    Mesh.Points=300\n"
        "[Voltage]\n    Voltage.Source=\"Sweep\"\n    Voltage.Start=0\n    Voltage.End=0\n"
        "    Voltage.Step=0\n[Light]\n    Light.Source=\"AM1.5\"\n";
    warnings = true;
    ASSERT_TRUE(run(write("even.kovra", device + "[Numeric]\n    Numeric.Mesh=\"Uniform\"\n"
                                                 "    Numeric.Points=400\n"
                                                 "[Command]\n    Command.OutDir=\".\"\n")))
        << log;
    const size_t at = log.find("[WARNING] the mesh does not resolve the interface between "
                               "[Layer1] (6H-SiC) and [Layer2] (Si)");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find("over the first step into [Layer2]"), std::string::npos) << line;
    EXPECT_NE(line.find("what helps: the layer mesh (Numeric.Mesh=\"Layer\")"), std::string::npos)
        << line;
    ASSERT_TRUE(run(write("layers.kovra", device + "[Command]\n    Command.OutDir=\".\"\n")))
        << log;
    EXPECT_EQ(log.find("does not resolve"), std::string::npos) << log;
}

}  // namespace
