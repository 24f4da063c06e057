// An ohmic contact is neutral with every charge its layer holds: the dopant
// with its incomplete ionisation, traps of either kind at any level, band
// tails, and the levels of trap and doping scripts. Each case is held
// against the bulk's neutral level found here by bisection on the
// neutrality equation, written from the physics of the levels (Fermi
// occupation of each level, Boltzmann carriers): a resistor carries
// J = q (n mun + p mup) V / L, and a p-n junction holds kT ln(nN pP / ni^2)
// of its two bulks between its contacts.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "caseName.h"
#include "runFixture.h"

namespace {

constexpr double Q = 1.602176e-19;     // C
constexpr double KT = 0.025851999786;  // eV at 300 K

// A dopant or trap level. Donor(-like) levels are positive when empty,
// acceptor(-like) ones negative when full. A dopant's energy is counted
// from its band edge, a trap's from the intrinsic level (below it for a
// donor-like trap, above it for an acceptor-like one).
struct Level {
    bool donor = true;
    double N = 0.0;  // 1/cm3
    double E = 0.0;  // eV
    double F = 1.0;  // degeneracy factor
    double Nr = 1e22;
};

// How the file gives a layer's levels.
enum class Source { KEYS, TRAP_SCRIPT, GRADED_TRAP_SCRIPT, GRADED_DOPING_SCRIPT };

struct Bulk {
    double Eg = 1.12, NC = 2.8e19, NV = 1.04e19;  // eV, 1/cm3
    double mun = 1000.0, mup = 500.0;             // cm2/Vs
    Level dopant;
    std::vector<Level> traps;
    // Exponential tails of density G exp(-e/E) per eV at a depth e below
    // the conduction band (acceptor-like, EA, GA) or above the valence band
    // (donor-like, ED, GD); 0: none.
    double EA = 0.0, ED = 0.0, GA = 0.0, GD = 0.0;
    Source source = Source::KEYS;
    // A doping script gives the net dopant as a compensated pair: this many
    // of the other kind beside N + compensation of the dopant's own.
    double compensation = 0.0;
};

// Energy of a level as the layer holds it: at most half the gap, lowered
// by heavy doping.
double effectiveEnergy(const Level& l, double Eg)
{
    return std::min(l.E, Eg / 2.0) / (1.0 + l.N / l.Nr);
}

// Ionised part of a level at Elevel (eV from the valence band) with the
// Fermi level at EF: a donor is ionised when empty, an acceptor when full.
double ionised(const Level& l, double Elevel, double EF)
{
    const double x = l.donor ? (EF - Elevel) / KT : (Elevel - EF) / KT;
    return l.N / (1.0 + l.F * std::exp(x));
}

struct Carriers {
    double n = 0.0;
    double p = 0.0;
};

// The tails as the engine samples them: ten slices at depths
// 0.1 E 1.5^k (k = 0..9), each of width e (sqrt(1.5) - 1/sqrt(1.5)).
template <typename F>
void forEachTailSlice(double E, double G, F&& f)
{
    if (!(E > 0.0) || !(G > 0.0)) {
        return;
    }
    const double s = std::sqrt(1.5);
    for (int k = 0; k < 10; ++k) {
        const double e = 0.1 * E * std::pow(1.5, k);
        f(e, G * std::exp(-e / E) * e * (s - 1.0 / s));
    }
}

// Net positive charge density of the bulk with the Fermi level at EF (eV
// from the valence band).
double netCharge(const Bulk& b, double EF, Carriers* carriers = nullptr)
{
    const double EC = b.Eg;
    const double Ei = b.Eg / 2.0 + KT / 2.0 * std::log(b.NV / b.NC);
    const double n = b.NC * std::exp((EF - EC) / KT);
    const double p = b.NV * std::exp(-EF / KT);
    if (carriers != nullptr) {
        *carriers = {n, p};
    }
    double rho = p - n;
    const Level& d = b.dopant;
    const double Ed = d.donor ? EC - effectiveEnergy(d, b.Eg) : effectiveEnergy(d, b.Eg);
    rho += (d.donor ? 1.0 : -1.0) * ionised(d, Ed, EF);
    for (const Level& t : b.traps) {
        const double Et = t.donor ? Ei - effectiveEnergy(t, b.Eg) : Ei + effectiveEnergy(t, b.Eg);
        rho += (t.donor ? 1.0 : -1.0) * ionised(t, Et, EF);
    }
    forEachTailSlice(b.EA, b.GA, [&](double e, double N) {
        rho -= ionised({false, N, 0.0, 1.0, 1e22}, EC - e, EF);
    });
    forEachTailSlice(b.ED, b.GD, [&](double e, double N) {
        rho += ionised({true, N, 0.0, 1.0, 1e22}, e, EF);
    });
    return rho;
}

// The bulk's carriers at neutrality: the charge falls as EF rises, so a
// bisection over a range well beyond the gap closes on the one root.
Carriers neutralCarriers(const Bulk& b)
{
    double low = -2.0, high = b.Eg + 2.0;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (low + high);
        (netCharge(b, mid) > 0.0 ? low : high) = mid;
    }
    Carriers c;
    netCharge(b, 0.5 * (low + high), &c);
    return c;
}

double intrinsicDensity(const Bulk& b)
{
    return std::sqrt(b.NC * b.NV) * std::exp(-b.Eg / (2.0 * KT));
}

// A level as a script returns it: Na, Nd, Nr, Taun, Taup, E, F.
std::string scriptLevel(double Na, double Nd, const Level& l)
{
    return "{" + keyValue(Na) + ", " + keyValue(Nd) + ", " + keyValue(l.Nr) + ", 1e-6, 1e-6, " +
           keyValue(l.E) + ", " + keyValue(l.F) + "}";
}

// The [LayerN] section of a bulk; a script it needs is written by write.
struct LayerText {
    std::string keys;
    std::string scriptName;
    std::string script;
};

LayerText layerText(const Bulk& b, int index, double thickness, int points)
{
    LayerText t;
    std::string& k = t.keys;
    k = "[Layer" + std::to_string(index) +
        "]\n    Material=\"Si\"\n    Thickness=" + keyValue(thickness) +
        "\n    Mesh.Points=" + std::to_string(points) + "\n    Bandgap=" + keyValue(b.Eg) +
        "\n    NC=" + keyValue(b.NC) + "\n    NV=" + keyValue(b.NV) +
        "\n    Mobility.N=" + keyValue(b.mun) + "\n    Mobility.P=" + keyValue(b.mup) + "\n";
    const std::string graded =
        b.source == Source::KEYS || b.source == Source::TRAP_SCRIPT ? "false" : "true";
    const Level& d = b.dopant;
    if (b.source == Source::GRADED_DOPING_SCRIPT) {
        t.scriptName = "doping" + std::to_string(index) + ".lua";
        const double own = d.N + b.compensation;
        t.script = "function kov_doping(z, thickness)\n  local v = " +
                   scriptLevel(d.donor ? b.compensation : own, d.donor ? own : b.compensation, d) +
                   "\n  return v[1], v[2], v[3], v[4], v[5], v[6], v[7], " + graded + "\nend\n";
        k += "    Dopant.Model=\"" + t.scriptName + "\"\n";
    } else {
        k += std::string("    Dopant.Type=\"") + (d.donor ? "N" : "P") +
             "\"\n    Dopant.N=" + keyValue(d.N) + "\n    Dopant.E=" + keyValue(d.E) +
             "\n    Dopant.F=" + keyValue(d.F) + "\n    Dopant.Nr=" + keyValue(d.Nr) + "\n";
    }
    if (b.source == Source::TRAP_SCRIPT || b.source == Source::GRADED_TRAP_SCRIPT) {
        t.scriptName = "traps" + std::to_string(index) + ".lua";
        t.script = "local traps = {\n";
        for (const Level& l : b.traps) {
            t.script += "  " + scriptLevel(l.donor ? 0.0 : l.N, l.donor ? l.N : 0.0, l) + ",\n";
        }
        t.script += "}\nfunction kov_trap(index, z, thickness)\n  local v = traps[index + 1]\n"
                    "  return v[1], v[2], v[3], v[4], v[5], v[6], v[7], " +
                    graded + "\nend\n";
        k += "    Trap.Model=\"" + t.scriptName +
             "\"\n    Trap.Count=" + std::to_string(b.traps.size()) + "\n";
    } else {
        for (size_t i = 0; i < b.traps.size(); ++i) {
            const Level& l = b.traps[i];
            const std::string key = "    Trap" + std::to_string(i + 1) + ".";
            k += key + "Type=\"" + (l.donor ? "Donor" : "Acceptor") + "\"\n" + key +
                 "N=" + keyValue(l.N) + "\n" + key + "Nr=" + keyValue(l.Nr) + "\n" + key +
                 "E=" + keyValue(l.E) + "\n" + key + "F=" + keyValue(l.F) + "\n" + key +
                 "Taun=1e-6\n" + key + "Taup=1e-6\n";
        }
    }
    if (b.EA > 0.0 || b.ED > 0.0) {
        k += "    Urbach.Enable=\"Yes\"\n    Urbach.EA=" + keyValue(b.EA) +
             "\n    Urbach.ED=" + keyValue(b.ED) + "\n    Urbach.GA=" + keyValue(b.GA) +
             "\n    Urbach.GD=" + keyValue(b.GD) +
             "\n    Urbach.TaunA=1e-9\n    Urbach.TaupA=1e-9\n    Urbach.TaunD=1e-9\n"
             "    Urbach.TaupD=1e-9\n";
    } else {
        k += "    Urbach.Enable=\"No\"\n";
    }
    return t;
}

// The kinds of charge a layer can hold beside its carriers, each as an
// n-type and a p-type bulk (the p-type one mirrors the n-type one).
enum class Kind {
    PARTLY_IONISED_DOPANT,
    DEEP_COMPENSATING_TRAP,
    TRAP_AT_THE_FERMI_LEVEL,
    TRAPS_OF_BOTH_KINDS,
    BAND_TAILS,
    TRAP_SCRIPT,
    GRADED_TRAP_SCRIPT,
    GRADED_DOPING_SCRIPT,
};

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::PARTLY_IONISED_DOPANT: return "partly ionised dopant";
    case Kind::DEEP_COMPENSATING_TRAP: return "deep compensating trap";
    case Kind::TRAP_AT_THE_FERMI_LEVEL: return "trap at the Fermi level";
    case Kind::TRAPS_OF_BOTH_KINDS: return "traps of both kinds";
    case Kind::BAND_TAILS: return "band tails";
    case Kind::TRAP_SCRIPT: return "trap script";
    case Kind::GRADED_TRAP_SCRIPT: return "graded trap script";
    case Kind::GRADED_DOPING_SCRIPT: return "graded doping script";
    }
    return "";
}

Bulk bulkOf(Kind kind, bool nType)
{
    Bulk b;
    b.dopant = {nType, 1e16, 0.0, 1.0, 1e22};
    // A trap of the other kind than the dopant.
    auto against = [nType](double N, double E) { return Level{!nType, N, E, 1.0, 1e22}; };
    switch (kind) {
    case Kind::PARTLY_IONISED_DOPANT:
        b.dopant = {nType, 1e17, 0.12, nType ? 2.0 : 4.0, 1e22};
        break;
    case Kind::DEEP_COMPENSATING_TRAP:
    case Kind::TRAP_SCRIPT:
    case Kind::GRADED_TRAP_SCRIPT:
        // 998 of each 1000 majority carriers caught.
        b.traps = {against(0.998e16, 0.3)};
        b.source = kind == Kind::TRAP_SCRIPT          ? Source::TRAP_SCRIPT
                   : kind == Kind::GRADED_TRAP_SCRIPT ? Source::GRADED_TRAP_SCRIPT
                                                      : Source::KEYS;
        break;
    case Kind::TRAP_AT_THE_FERMI_LEVEL:
        // About kT from the Fermi level: partly filled.
        b.traps = {against(5e15, 0.33)};
        break;
    case Kind::TRAPS_OF_BOTH_KINDS:
        b.traps = {Level{true, 3e15, 0.1, 2.0, 1e19}, Level{false, 6e15, 0.1, 1.0, 1e19}};
        break;
    case Kind::BAND_TAILS:
        // Amorphous silicon: the tails hold far more charge than the dopant.
        // A negligible trap beside them makes the contacts Dirichlet by
        // default.
        b.traps = {Level{true, 1e7, 0.0, 1.0, 1e22}};
        b.Eg = 1.75;
        b.NC = b.NV = 2.5e20;
        b.mun = 20.0;
        b.mup = 5.0;
        b.dopant = {nType, 1e17, 0.0, 1.0, 1e22};
        b.EA = 0.03;
        b.ED = 0.05;
        b.GA = b.GD = 1e21;
        break;
    case Kind::GRADED_DOPING_SCRIPT:
        b.dopant = {nType, 1e17, 0.12, 2.0, 1e22};
        b.compensation = 4e16;
        b.source = Source::GRADED_DOPING_SCRIPT;
        break;
    }
    return b;
}

const char* const BOUNDARIES[] = {"", "Dirichlet", "Neumann"};

std::string boundaryKeys(const std::string& boundary)
{
    if (boundary.empty()) {
        return "";
    }
    return "[Anode]\n    Anode.Boundary=\"" + boundary + "\"\n[Cathode]\n    Cathode.Boundary=\"" +
           boundary + "\"\n";
}

class OhmicNeutrality : public RunFixture {
protected:
    // Writes the layers (and their scripts) with the sections after them.
    std::string device(const std::vector<LayerText>& layers, const std::string& rest)
    {
        std::string text = "# Kovra <SL>\n";
        for (const LayerText& l : layers) {
            text += l.keys;
            if (!l.scriptName.empty()) {
                write(l.scriptName, l.script);
            }
        }
        return write("device.kovra", text + rest + "[Command]\n    Command.OutDir=\".\"\n");
    }
};

struct ResistorCase {
    Kind kind;
    bool nType;
    const char* boundary;
};

void PrintTo(const ResistorCase& c, std::ostream* os)
{
    *os << kindName(c.kind) << (c.nType ? " n-type" : " p-type") << " boundary "
        << (*c.boundary ? c.boundary : "default");
}

class OhmicResistor : public OhmicNeutrality, public ::testing::WithParamInterface<ResistorCase> {};

TEST_P(OhmicResistor, CarriesTheCurrentOfItsNeutralBulk)
{
    const ResistorCase c = GetParam();
    const Bulk b = bulkOf(c.kind, c.nType);
    const double L = 2.0;  // um
    const std::string file = device(
        {layerText(b, 1, L, 100)},
        boundaryKeys(c.boundary) + "[Voltage]\n    Voltage.Source=\"Sweep\"\n    "
                                   "Voltage.Start=0\n    Voltage.End=0.02\n    "
                                   "Voltage.Step=0.01\n[Numeric]\n    Numeric.Mesh=\"Layer\"\n");
    std::wstring names[5];
    ASSERT_TRUE(run(file, names)) << log;
    const Carriers bulk = neutralCarriers(b);
    const auto jv = rows(std::string(names[3].begin(), names[3].end()));
    ASSERT_EQ(jv.size(), 3u) << log;
    for (const auto& row : jv) {
        if (row[0] == 0.0) {
            continue;
        }
        const double ohm = Q * (bulk.n * b.mun + bulk.p * b.mup) * row[0] / (L * 1e-4);
        EXPECT_NEAR(row[1] / ohm, 1.0, 1e-4)
            << "at " << row[0] << " V: n " << bulk.n << ", p " << bulk.p;
    }
}

std::vector<ResistorCase> resistorCases()
{
    std::vector<ResistorCase> cases;
    for (int k = 0; k <= static_cast<int>(Kind::GRADED_DOPING_SCRIPT); ++k) {
        for (bool nType : {true, false}) {
            for (const char* boundary : BOUNDARIES) {
                cases.push_back({static_cast<Kind>(k), nType, boundary});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ChargeKinds, OhmicResistor, ::testing::ValuesIn(resistorCases()),
                         NamedByPrint());

// Which layers of a p-n junction hold the charge of a kind; the others
// hold their dopant alone (1e16, a level at the band edge).
enum class Side { N_SIDE, P_SIDE, BOTH };

struct JunctionCase {
    Kind kind;
    Side side;
};

void PrintTo(const JunctionCase& c, std::ostream* os)
{
    *os << kindName(c.kind)
        << (c.side == Side::N_SIDE   ? " n side"
            : c.side == Side::P_SIDE ? " p side"
                                     : " both sides");
}

class OhmicJunction : public OhmicNeutrality, public ::testing::WithParamInterface<JunctionCase> {};

TEST_P(OhmicJunction, HoldsTheBuiltInVoltageOfItsBulks)
{
    const JunctionCase c = GetParam();
    // The plain side is of the kind's material, with the dopant alone.
    auto plain = [&](bool nType) {
        Bulk b = bulkOf(c.kind, nType);
        b.dopant = {nType, 1e16, 0.0, 1.0, 1e22};
        b.traps.clear();
        b.EA = b.ED = b.GA = b.GD = 0.0;
        b.source = Source::KEYS;
        return b;
    };
    const Bulk p = c.side == Side::N_SIDE ? plain(false) : bulkOf(c.kind, false);
    const Bulk n = c.side == Side::P_SIDE ? plain(true) : bulkOf(c.kind, true);
    const std::string file = device({layerText(p, 1, 3.0, 300), layerText(n, 2, 3.0, 300)},
                                    "[Numeric]\n    Numeric.Mesh=\"Layer\"\n");
    std::wstring names[5];
    ASSERT_TRUE(run(file, names)) << log;
    const auto ee = rows(std::string(names[0].begin(), names[0].end()));
    ASSERT_GE(ee.size(), 600u) << log;
    const Carriers pBulk = neutralCarriers(p);
    const Carriers nBulk = neutralCarriers(n);
    const double ni = intrinsicDensity(p);
    const double Vbi = KT * std::log(nBulk.n * pBulk.p / (ni * ni));
    // Columns: z, V, ..., n (8), p (9).
    EXPECT_NEAR(ee.back()[1] - ee.front()[1], Vbi, 1e-5) << "V across";
    EXPECT_NEAR(ee.front()[9] / pBulk.p, 1.0, 1e-4) << "holes at the anode";
    EXPECT_NEAR(ee.back()[8] / nBulk.n, 1.0, 1e-4) << "electrons at the cathode";
}

std::vector<JunctionCase> junctionCases()
{
    std::vector<JunctionCase> cases;
    for (int k = 0; k <= static_cast<int>(Kind::GRADED_DOPING_SCRIPT); ++k) {
        for (Side side : {Side::N_SIDE, Side::P_SIDE, Side::BOTH}) {
            cases.push_back({static_cast<Kind>(k), side});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ChargeKinds, OhmicJunction, ::testing::ValuesIn(junctionCases()),
                         NamedByPrint());

}  // namespace
