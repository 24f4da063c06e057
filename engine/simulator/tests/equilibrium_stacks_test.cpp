// The equilibrium of every stack the materials make: each built-in and
// database material as an n-type window on p-type Si, CdTe and CIGS, and
// as a p-n homojunction, from 40 to 500 K, converges, and the potential
// between its contacts is the built-in voltage the two bulks' Fermi levels
// give. A solve that runs out of iterations goes on from where it stopped,
// the damping of the bias points plays no part, and what a failure
// advises helps.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "caseName.h"
#include "ekLayer.h"
#include "ekLevel.h"
#include "ekMaterialDatabase.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"
#include "simulatorDevice.h"

namespace {

constexpr double BOLTZMANN = 8.617333262e-5;  // eV/K

// A stack at temperature T with ohmic contacts, meshed by its layers.
struct Stack : SimulatorDevice {
    bool build(const std::vector<LayerSpec>& layers, double T)
    {
        return SimulatorDevice::build(layers, {}, {}, T);
    }
    // The equilibrium as a run solves it.
    int solve() { return solveEquilibrium(); }
    bool converged() const { return SimulatorDevice::converged() && sim->isConvergenceAchieved(); }
    // Potential of the anode against the cathode (V).
    double contactVoltage() const
    {
        const double* V = sim->getMesh().sol.V;
        return (V[0] - V[sim->getPoints() - 1]) * sim->getNorm().Vt;
    }
};

// The work function (eV) of a bulk of the layer at temperature T from
// charge neutrality with Boltzmann carriers and the incomplete ionisation
// of its one dopant level: n = p + Nd / (1 + F (n/NC) e^(E/kT)) for a
// donor, p = n + Na / (1 + F (p/NV) e^(E/kT)) for an acceptor (E at most
// half the gap, lowered by 1 / (1 + N/Nr)), NC and NV scaled as
// (T/300)^1.5; solved for the majority density by bisection on its
// logarithm. W = chi + kT ln(NC/n), or chi + Eg - kT ln(NV/p).
double workFunction(const ekLayer* layer, double T)
{
    const double kT = BOLTZMANN * T;
    const double scale = std::pow(T / 300.0, 1.5);
    const double NC = layer->getNC() * scale;
    const double NV = layer->getNV() * scale;
    const double Eg = layer->getBandgap();
    const ekLevel* dopant = layer->getDopant();
    const bool donor = dopant->getType() == 0x10;
    const double N = dopant->getN();
    const double E = std::min(dopant->getE(), Eg / 2.0) / (1.0 + N / dopant->getNr());
    const double F = std::max(1.0, dopant->getF());
    const double band = donor ? NC : NV;
    // ln of the intrinsic density squared, in range at any gap.
    const double lnNi2 = std::log(NC) + std::log(NV) - Eg / kT;
    auto excess = [&](double lnMajority) {
        const double majority = std::exp(lnMajority);
        const double minority = std::exp(lnNi2 - lnMajority);
        const double ionised = N / (1.0 + F * (majority / band) * std::exp(E / kT));
        return majority - minority - ionised;
    };
    double low = 0.5 * lnNi2 - 1.0;
    double high = std::log(N) + 1.0;
    for (int k = 0; k < 300; ++k) {
        const double mid = 0.5 * (low + high);
        (excess(mid) > 0.0 ? high : low) = mid;
    }
    const double lnMajority = 0.5 * (low + high);
    const double chi = layer->getAffinity();
    return donor ? chi + kT * (std::log(NC) - lnMajority)
                 : chi + Eg - kT * (std::log(NV) - lnMajority);
}

// The built-in voltage of the stack's outer layers: the anode side's
// potential above the cathode side's, W(cathode side) - W(anode side).
double builtInVoltage(const Stack& s, double T)
{
    return workFunction(s.device->getLastLayer(), T) - workFunction(s.device->getFirstLayer(), T);
}

// The closed form counts the dopant alone: band tails (amorphous silicon's)
// hold charge of their own.
bool singleLevel(const Stack& s)
{
    return !s.device->getFirstLayer()->isUrbach() && !s.device->getLastLayer()->isUrbach();
}

// Every material the engine knows: its table and the rows of the database.
std::vector<std::wstring> allMaterials()
{
    std::vector<std::wstring> names;
    for (int i = 0; ekLayer::MATERIAL[i] != nullptr; ++i) {
        names.emplace_back(ekLayer::MATERIAL[i]);
    }
    std::string path;
    sqlite3* db = nullptr;
    if (ek_materialDatabasePath(&path) &&
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Name FROM TABLE_MATERIAL ORDER BY Id", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const std::wstring name =
                    kov_toWide(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
                if (std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(name);
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return names;
}

class EveryMaterial : public ::testing::TestWithParam<std::wstring> {};

// Windows of the material on each absorber: the solve converges within a
// few tens of steps and the contacts stand the built-in voltage apart, to
// 1e-6 V (where the layers hold no band tails). These include the stacks that never converged
// before: AlN, diamond and MgO windows at any temperature, 6H-SiC ones below 200 K.
TEST_P(EveryMaterial, AsAWindowOnEachAbsorber)
{
    for (const wchar_t* absorber : {L"Si", L"CdTe", L"CIGS"}) {
        for (double T : {50.0, 100.0, 200.0, 300.0, 500.0}) {
            Stack s;
            ASSERT_TRUE(s.build(
                {{GetParam().c_str(), 0x10, 1e18, 1.0, 100}, {absorber, 0x20, 1e16, 2.0, 200}}, T))
                << s.sigma.message;
            const int iterations = s.solve();
            const std::string where = kov_toUtf8(GetParam()) + " on " + kov_toUtf8(absorber) +
                                      " at " + std::to_string(T) + " K";
            ASSERT_TRUE(s.converged()) << where << ": " << kov_toUtf8(s.sigma.message);
            EXPECT_LT(iterations, 50) << where;
            if (singleLevel(s)) {
                EXPECT_NEAR(s.contactVoltage(), builtInVoltage(s, T), 1e-6) << where;
            }
        }
    }
}

// A p-n junction of the material, at 40 to 300 K (GaN and TiO2 at 55 K,
// Cu2O at 70 K and GaAs at 40 K failed at every step).
TEST_P(EveryMaterial, AsAHomojunction)
{
    for (double T : {40.0, 55.0, 70.0, 300.0}) {
        Stack s;
        ASSERT_TRUE(s.build({{GetParam().c_str(), 0x20, 1e17, 1.0, 100},
                             {GetParam().c_str(), 0x10, 1e17, 1.0, 100}},
                            T))
            << s.sigma.message;
        s.solve();
        const std::string where = kov_toUtf8(GetParam()) + " at " + std::to_string(T) + " K";
        ASSERT_TRUE(s.converged()) << where << ": " << kov_toUtf8(s.sigma.message);
        if (singleLevel(s)) {
            EXPECT_NEAR(s.contactVoltage(), builtInVoltage(s, T), 1e-6) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Materials, EveryMaterial, ::testing::ValuesIn(allMaterials()),
                         [](const auto& info) { return caseName(kov_toUtf8(info.param)); });

// The stacks used below: a diamond window on silicon, whose equilibrium
// takes some ten Newton steps.
std::vector<LayerSpec> diamondWindow()
{
    return {{L"C", 0x10, 1e18, 0.1, 50}, {L"Si", 0x20, 1e16, 2.0, 200}};
}

// Passes of three iterations each reach the solution one pass after
// another, each from where the last stopped; a pass started again from
// the starting profile would stop three steps short every time.
TEST(EquilibriumPasses, GoOnFromWhereTheLastStopped)
{
    Stack whole;
    ASSERT_TRUE(whole.build(diamondWindow(), 300.0));
    const int needed = whole.solve();
    ASSERT_TRUE(whole.converged());
    ASSERT_GT(needed, 3);

    Stack passes;
    ASSERT_TRUE(passes.build(diamondWindow(), 300.0));
    passes.param.maxiter = 3;
    passes.solve();
    ASSERT_TRUE(passes.converged()) << kov_toUtf8(passes.sigma.message);
    EXPECT_NEAR(passes.contactVoltage(), whole.contactVoltage(), 1e-9);
}

// The equilibrium takes line-searched Newton steps: the damping the bias
// points use (Numeric.Damp) leaves it as it is, where a damping of 10
// made a window converge no more.
TEST(EquilibriumPasses, AreNotDamped)
{
    for (const wchar_t* window : {L"AlN", L"6H-SiC"}) {
        std::vector<double> voltages;
        for (double damp : {1.0, 10.0}) {
            Stack s;
            ASSERT_TRUE(
                s.build({{window, 0x10, 1e18, 0.1, 50}, {L"CdTe", 0x20, 1e16, 2.0, 200}}, 150.0));
            s.param.damp = damp;
            const int iterations = s.solve();
            ASSERT_TRUE(s.converged()) << "damping " << damp;
            EXPECT_LT(iterations, 30) << "damping " << damp;
            voltages.push_back(s.contactVoltage());
        }
        EXPECT_EQ(voltages[0], voltages[1]) << kov_toUtf8(window);
    }
}

// A solve cut short of its tolerance (one iteration a pass, fewer than it
// needs) names the one remedy a device file has, a looser Numeric.Tol
// above the error it reached, and no mesh points or damping, which change
// nothing; with that tolerance the same solve converges.
TEST(EquilibriumFailure, AdvisesWhatHelps)
{
    Stack s;
    ASSERT_TRUE(s.build(diamondWindow(), 300.0));
    s.param.maxiter = 1;
    s.solve();
    ASSERT_FALSE(s.converged());
    const std::wstring message = s.sigma.message;
    EXPECT_NE(message.find(L"Poisson convergence not achieved at equilibrium (0 V): "),
              std::wstring::npos)
        << kov_toUtf8(message);
    EXPECT_EQ(message.find(L"mesh points"), std::wstring::npos) << kov_toUtf8(message);
    EXPECT_EQ(message.find(L"Numeric.Damp"), std::wstring::npos) << kov_toUtf8(message);
    const std::wstring advice = L"what helps: a tolerance above the error reached (Numeric.Tol=";
    const size_t at = message.find(advice);
    ASSERT_NE(at, std::wstring::npos) << kov_toUtf8(message);
    const double tolerance = std::stod(message.substr(at + advice.size()));
    ASSERT_GT(tolerance, s.param.reltol);

    Stack again;
    ASSERT_TRUE(again.build(diamondWindow(), 300.0));
    again.param.maxiter = 1;
    again.param.setReltol(tolerance);
    again.solve();
    EXPECT_TRUE(again.converged()) << kov_toUtf8(again.sigma.message);
}

}  // namespace
