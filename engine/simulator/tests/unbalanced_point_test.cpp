// A coupled solve whose update is small but whose edges carry different
// currents is no solution: it fails like any point that did not converge,
// and the error its failure quotes is never below a tolerance its test
// applied, relaxation passes included, although every update it took was
// zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekBandMatrix.h"
#include "simulatorDevice.h"

namespace {

// The device's own coupled system, asked for no update at all: the
// iteration stands still at its start, and only the current balance can
// keep it from counting as converged.
class StillSim : public ekSimulator {
public:
    using ekSimulator::ekSimulator;
    ekIterationRecord& record() { return iteration; }
    void still(double* x, double* F, double* rhs, double* lower, double* diag, double* upper,
               ekBandMatrix* J, double* other1, double* other2, int n, double* norm)
    {
        transportNewton(x, F, rhs, lower, diag, upper, J, other1, other2, n, norm);
        std::fill(rhs, rhs + n, 0.0);
    }
};

struct Start {
    std::vector<double> x, residual, previous, start, update, rhs;
    ekBandMatrix band;
    ekBandMatrix* jacobian = &band;
    double* none = nullptr;
    explicit Start(int n)
        : x(n), residual(n), previous(n), start(n), update(n), rhs(n), band(n, 5, 5)
    {
    }
};

class UnbalancedPoint : public ::testing::Test {
protected:
    SimulatorDevice d;
    StillSim* sim = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(d.build<StillSim>({{L"Si", 0x20, 1e17, 0.5, 60}, {L"Si", 0x10, 1e16, 1.0, 60}}))
            << d.sigma.message;
        sim = static_cast<StillSim*>(d.sim.get());
        d.solveEquilibrium();
        ASSERT_TRUE(d.converged()) << d.sigma.message;
    }

    // The equilibrium with the electrons' quasi-Fermi level of one point
    // raised by `shift` (Vt), solved from there at tolerance `tolerance`
    // with at most maxIter iterations a pass.
    void solveFrom(double shift, double tolerance, int maxIter)
    {
        const int N = sim->getPoints();
        const ekSolutionArrays& sol = sim->getMesh().sol;
        Start s(3 * N);
        for (int k = 0; k < N; ++k) {
            s.x[3 * k] = sol.V[k];
            s.x[3 * k + 1] = sol.Fn[k] + (k == N / 2 ? shift : 0.0);
            s.x[3 * k + 2] = sol.Fp[k];
        }
        d.param.method = nuParam::METHOD_NEWTON;
        d.param.solver = 0x10;  // banded LU
        d.param.damp = 0.0;
        d.param.reltol = tolerance;
        d.param.lastError = 1.0;
        sim->setNewtonAssembler(static_cast<ekSimulator::SystemAssembler>(&StillSim::still));
        sim->record().clearBestError();
        double* p[4] = {s.previous.data(), s.start.data(), s.update.data(), s.rhs.data()};
        sim->solveSystem(ekSimulator::SYSTEM_NEWTON, s.x.data(), s.residual.data(), nullptr,
                         nullptr, 3 * N, maxIter, &p[0], &p[1], &p[2], &p[3], &s.jacobian, &s.none,
                         &s.none, &s.none);
        sim->setNewtonAssembler(nullptr);
    }
};

// Every update is zero; the edges beside the raised point carry electron
// currents far beyond the dark diode's at 0 V.
TEST_F(UnbalancedPoint, FailsAndQuotesAnErrorAboveEveryToleranceItApplied)
{
    for (const double tolerance : {1e-6, 1e-4}) {
        solveFrom(5.0, tolerance, 4);
        const ekIterationRecord& r = sim->record();
        EXPECT_GT(r.currentImbalance, 1.0) << tolerance;
        EXPECT_GE(d.param.lastError, d.param.reltol) << tolerance;
        EXPECT_GE(r.appliedTolerance, tolerance) << tolerance;
        EXPECT_GE(sim->reachedError(), r.appliedTolerance) << tolerance;
    }
}

// The same start without the raised point is the equilibrium itself: one
// current (none) on every edge, so the zero update converges at once.
TEST_F(UnbalancedPoint, TheBalancedStartConverges)
{
    solveFrom(0.0, 1e-6, 4);
    EXPECT_LE(sim->record().currentImbalance, 1.0);
    EXPECT_LT(d.param.lastError, d.param.reltol);
    EXPECT_LT(sim->record().bestError, 1e-6);
}

}  // namespace
