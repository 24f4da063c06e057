/*
 * Checks the two linear drivers against systems whose answers are known by hand: an identity
 * Newton Jacobian whose raw update is its right side, badly scaled rows, a Poisson parabola, a
 * Scharfetter-Gummel exponential, and a drift-diffusion Jacobian checked against a dense solve
 * from bandSystems.h. Most cases loop over every option text in TRIDIAG_SOLVERS, so the direct
 * path and each Krylov solver must give the same answer. Each call gets fresh arrays or a fresh
 * fixture, because a successful call rewrites update, x and previous and the banded LU leaves its
 * factors in the Jacobian. Failure cases preset update, x and previous to marker values and check
 * that they come back unchanged with error at 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bandSystems.h"
#include "ekLinearDrivers.h"
#include "ekLinearSolver.h"

using bandtest::bernoulli;

namespace {

// Option texts that the cases of both drivers loop over: the first names no Krylov method, and the
// others pair one with a preconditioner. The 1e-13 tolerance lets Krylov results be held to the
// 1e-10 and 1e-12 bounds used below.
const char* const TRIDIAG_SOLVERS[] = {
    "-maxiter 1000 -tol 1e-13 -i none",
    "-maxiter 1000 -tol 1e-13 -i bicgstab -p ilu -ilu_fill 0",
    "-maxiter 1000 -tol 1e-13 -i gmres -p jacobi",
    "-maxiter 1000 -tol 1e-13 -i tfqmr -p ilu -ilu_fill 0",
    "-maxiter 1000 -tol 1e-13 -i idrs -p none",
};

// A Newton system whose Jacobian is the identity: the raw update is the
// right side, so the damped update can be checked against hand values.
struct IdentityNewton {
    // rhs is declared before J, so it is moved in first and rhs.size() is already the raw length
    // when J is built; reordering the two members would size J from a moved-from vector.
    explicit IdentityNewton(std::vector<double> raw)
        : rhs(std::move(raw)), J(static_cast<int>(rhs.size()), 5, 5)
    {
        const int n = J.size();
        for (int i = 0; i < n; ++i) {
            J.at(i, i) = 1.0;
        }
        update.assign(n, 0.0);
        for (int i = 0; i < n; ++i) {
            // Distinct values 0, 10, 20, ... make a component applied to the wrong place visible;
            // previous is copied from x to meet the driver's rule that previous holds the iterate
            // being updated.
            x.push_back(10.0 * i);
        }
        previous = x;
    }
    // maxIter 0 and tol 0.0 are passed because the Newton driver reads neither; "-i none" is used
    // unless a case names another text.
    int solve(double damp, int mode, const char* options = "-i none")
    {
        return ek_solveNewtonLis(&J, rhs.data(), update.data(), previous.data(), x.data(), J.size(),
                                 &iterations, &error, 0, 0.0, options, damp, mode);
    }
    std::vector<double> rhs;
    ekBandMatrix J;
    std::vector<double> update, previous, x;
    // -1 is a value no successful call writes to either output, so an output left unwritten is not
    // mistaken for a result.
    int iterations = -1;
    double error = -1.0;
};

}  // namespace

TEST(NewtonDriver, DampingModesShortenTheUpdatePerNode)
{
    // Raw node update dV = 4, dFn = -2, dFp = 4 with damping factor 0.5.
    struct Case {
        int mode;
        double dV, dFn, dFp;
    };
    // Traced with the expected values, a damped value is d / (1 + 0.5 |d|). 0x10 damps dV to 4 /
    // 3, then each F as dV' + damped(dF - dV'): dFn = 4/3 + damped(-10/3) = 4/3 - 5/4 = 1/12, and
    // dFp = 4/3 + 8/7 = 52/21. 0x40 does the same around the raw dV: dFn = 4 + damped(-6) = 2.5,
    // dFp = 4 + 0. 0x20 damps each F by itself: -2 / 2 = -1 and 4 / 3. 0x00 and 0x80 leave all
    // three raw.
    const Case cases[] = {
        {0x10, 4.0 / 3.0, 1.0 / 12.0, 52.0 / 21.0},  // V damped, F around the damped V
        {0x50, 4.0 / 3.0, 1.0 / 12.0, 52.0 / 21.0},  // 0x10 wins over 0x40
        {0x30, 4.0 / 3.0, 1.0 / 12.0, 52.0 / 21.0},  // and over 0x20
        {0x40, 4.0, 2.5, 4.0},                       // F around the raw V
        {0x60, 4.0, 2.5, 4.0},                       // 0x40 wins over 0x20
        {0x20, 4.0, -1.0, 4.0 / 3.0},                // F alone
        {0x00, 4.0, -2.0, 4.0},                      // no mode: no damping
        {0x80, 4.0, -2.0, 4.0},
    };
    for (const Case& c : cases) {
        // Two nodes with the same raw update must come out alike, showing the damping works node
        // by node; a fresh system per case is needed since the solve rewrites J, x and previous.
        IdentityNewton system({4.0, -2.0, 4.0, 4.0, -2.0, 4.0});
        ASSERT_EQ(system.solve(0.5, c.mode), EK_LINSOLVE_OK) << c.mode;
        for (int node = 0; node < 2; ++node) {
            EXPECT_NEAR(system.update[3 * node], c.dV, 1e-14) << c.mode;
            EXPECT_NEAR(system.update[3 * node + 1], c.dFn, 1e-14) << c.mode;
            EXPECT_NEAR(system.update[3 * node + 2], c.dFp, 1e-14) << c.mode;
        }
        // error is the largest damped magnitude in the node, e.g. 52/21 for 0x10 and 4 for 0x40.
        EXPECT_NEAR(system.error, std::max({std::fabs(c.dV), std::fabs(c.dFn), std::fabs(c.dFp)}),
                    1e-14)
            << c.mode;
    }
}

TEST(NewtonDriver, TinyDampingFactorSwitchesDampingOff)
{
    // Each of these fails damp >= 1e-6 (NaN compares false), so even with 0x50 the update must
    // equal the right side exactly.
    for (double damp : {5e-7, 0.0, -1.0, std::nan("")}) {
        IdentityNewton system({4.0, -2.0, 4.0});
        ASSERT_EQ(system.solve(damp, 0x50), EK_LINSOLVE_OK) << damp;
        // Exact equality holds because each row of the identity Jacobian has largest entry 1, so
        // scaling and solving leave the right side as it is.
        EXPECT_EQ(system.update, system.rhs) << damp;
        EXPECT_DOUBLE_EQ(system.error, 4.0);
    }
}

TEST(NewtonDriver, AppliesTheUpdateToPreviousAndKeepsBothEqual)
{
    // With previous = x = 10 i and the identity Jacobian, x must end at 10 i + rhs[i], previous
    // equal to x, the direct path must report one iteration, and error must be 3, the largest
    // |rhs|.
    IdentityNewton system({1.0, -2.0, 0.5, 0.25, 3.0, -1.0});
    ASSERT_EQ(system.solve(0.0, 0), EK_LINSOLVE_OK);
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(system.x[i], 10.0 * i + system.rhs[i]);
        EXPECT_EQ(system.previous[i], system.x[i]);
    }
    EXPECT_EQ(system.iterations, 1);
    EXPECT_DOUBLE_EQ(system.error, 3.0);
}

TEST(NewtonDriver, SolvesADriftDiffusionJacobianForEverySolverName)
{
    const ekBandMatrix J = bandtest::driftDiffusionJacobian(80, true);
    const int n = J.size();
    const std::vector<double> b = bandtest::randomVector(n, 12u);
    const std::vector<double> reference = bandtest::denseSolve(J, b);
    for (const char* text : TRIDIAG_SOLVERS) {
        std::vector<double> update(n, 0.0), previous(n, 1.0), x(n, 1.0);
        int iterations = 0;
        double error = 0.0;
        ekBandMatrix A = J;  // the banded LU leaves its factors in the matrix
        // damp 0.0 keeps mode 0x50 from damping, and maxIter 100 and tol 1e-6 go unread, so update
        // must match the dense reference to 1e-10 relative for every text.
        ASSERT_EQ(ek_solveNewtonLis(&A, b.data(), update.data(), previous.data(), x.data(), n,
                                    &iterations, &error, 100, 1e-6, text, 0.0, 0x50),
                  EK_LINSOLVE_OK)
            << text;
        EXPECT_LT(bandtest::relativeDifference(update, reference), 1e-10) << text;
        // previous and x start at 1, so x[7] = 1 + update[7] confirms the step was applied.
        EXPECT_DOUBLE_EQ(x[7], 1.0 + update[7]);
    }
}

// A row 1e70 times smaller than the one it is eliminated against: x0 +
// 1e20 x1 = 1e20, 1e-50 x0 + 2e-50 x1 = 3e-50 (and x2 = 1) has the
// solution x0 = 1e20 / (1e20 - 2), x1 = (1e20 - 3) / (1e20 - 2), both 1 to
// the last digit. Pivoting on the sizes as they stand, the second row's
// own values drop out beside 1e-50 x 1e20 and x0 came out 0. The minority
// carrier's continuity rows in a wide-gap layer are such rows.
TEST(NewtonDriver, ARowFarSmallerThanTheOthersIsSolvedToItsOwnPrecision)
{
    for (const char* text : TRIDIAG_SOLVERS) {
        ekBandMatrix J(3, 5, 5);
        J.at(0, 0) = 1.0;
        J.at(0, 1) = 1e20;
        J.at(1, 0) = 1e-50;
        J.at(1, 1) = 2e-50;
        J.at(2, 2) = 1.0;
        const std::vector<double> rhs = {1e20, 3e-50, 1.0};
        // previous and x start at 0, and mode 0 leaves the update undamped, so x is the solution
        // itself and each component must be 1 within 1e-12.
        std::vector<double> update(3, 0.0), previous(3, 0.0), x(3, 0.0);
        int iterations = 0;
        double error = 0.0;
        ASSERT_EQ(ek_solveNewtonLis(&J, rhs.data(), update.data(), previous.data(), x.data(), 3,
                                    &iterations, &error, 100, 1e-6, text, 0.0, 0),
                  EK_LINSOLVE_OK)
            << text;
        for (double v : x) {
            EXPECT_NEAR(v, 1.0, 1e-12) << text;
        }
    }
}

TEST(TriDiagDriver, ARowFarSmallerThanTheOthersIsSolvedToItsOwnPrecision)
{
    // The system of the Newton case above, as three diagonals.
    for (const char* text : TRIDIAG_SOLVERS) {
        // Row 1's coefficient of u0 sits in lower[1] and row 0's coefficient of u1 in upper[0];
        // lower[0] and upper[2] are zeros the driver does not read.
        const std::vector<double> lower = {0.0, 1e-50, 0.0}, diag = {1.0, 2e-50, 1.0},
                                  upper = {1e20, 0.0, 0.0}, rhs = {1e20, 3e-50, 1.0};
        std::vector<double> update(3, 0.0), previous(3, 0.0), x(3, 0.0);
        int iterations = 0;
        double error = 0.0;
        ASSERT_EQ(
            ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(), update.data(),
                               previous.data(), x.data(), 3, &iterations, &error, text, 0.0, 0),
            EK_LINSOLVE_OK)
            << text;
        for (double v : x) {
            EXPECT_NEAR(v, 1.0, 1e-12) << text;
        }
    }
}

TEST(NewtonDriver, FailureLeavesTheIterateUntouched)
{
    // A NaN in the Jacobian, an infinite right side, a solution that
    // overflows once damping is off, and an option text that cannot be read.
    struct Case {
        double jacobianEntry;
        double rhsEntry;
        const char* options;
        int status;
    };
    // In the third case the (4,4) entry 1e-320 gives a component of 1e10 / 1e-320, beyond the
    // double range, and damp 0.0 leaves nothing to shorten it, so the driver must report a
    // non-finite solution instead of committing it.
    const Case cases[] = {
        {std::nan(""), 1.0, "-i none", EK_LINSOLVE_NOT_FINITE},
        {2.0, INFINITY, "-i bicgstab -p ilu", EK_LINSOLVE_NOT_FINITE},
        {1e-320, 1e10, "-i none", EK_LINSOLVE_NOT_FINITE},
        {2.0, 1.0, "-i nosuchsolver", EK_LINSOLVE_BAD_OPTION},
    };
    for (const Case& c : cases) {
        IdentityNewton system({1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
        // Index 4 is the Fn row of the second node; every other entry of the identity stays, so
        // only this row can make the call fail.
        system.J.at(4, 4) = c.jacobianEntry;
        system.rhs[4] = c.rhsEntry;
        // -3 differs from the zero guess the fixture starts with, so a failed call that wrote its
        // update would show.
        system.update.assign(6, -3.0);
        const std::vector<double> x0 = system.x, previous0 = system.previous,
                                  update0 = system.update;
        EXPECT_EQ(system.solve(0.0, 0x50, c.options), c.status) << c.options;
        EXPECT_EQ(system.x, x0) << c.options;
        EXPECT_EQ(system.previous, previous0) << c.options;
        EXPECT_EQ(system.update, update0) << c.options;
        EXPECT_EQ(system.error, 1.0) << c.options;
    }
}

TEST(NewtonDriver, RefusesInconsistentArguments)
{
    // Size 6 is two nodes of three unknowns, so in each call below only the argument under test is
    // wrong: a null matrix, n not a multiple of 3, a matrix size other than n, a null update.
    ekBandMatrix J(6, 5, 5);
    std::vector<double> v(6, 0.0), u(6, 0.0), p(6, 0.0), x(6, 0.0);
    int iterations = 0;
    double error = 0.0;
    EXPECT_EQ(ek_solveNewtonLis(nullptr, v.data(), u.data(), p.data(), x.data(), 6, &iterations,
                                &error, 1, 1e-6, "-i none", 0.0, 0),
              EK_LINSOLVE_BAD_ARGUMENT);
    EXPECT_EQ(ek_solveNewtonLis(&J, v.data(), u.data(), p.data(), x.data(), 5, &iterations, &error,
                                1, 1e-6, "-i none", 0.0, 0),
              EK_LINSOLVE_BAD_ARGUMENT);  // not 3 unknowns per node
    ekBandMatrix wrongSize(9, 5, 5);
    EXPECT_EQ(ek_solveNewtonLis(&wrongSize, v.data(), u.data(), p.data(), x.data(), 6, &iterations,
                                &error, 1, 1e-6, "-i none", 0.0, 0),
              EK_LINSOLVE_BAD_ARGUMENT);
    EXPECT_EQ(ek_solveNewtonLis(&J, v.data(), nullptr, p.data(), x.data(), 6, &iterations, &error,
                                1, 1e-6, "-i none", 0.0, 0),
              EK_LINSOLVE_BAD_ARGUMENT);
}

TEST(TriDiagDriver, PoissonWithUniformChargeGivesTheParabola)
{
    // -u'' = 1 on (0, 1), u(0) = u(1) = 0: the three-point scheme is exact
    // for the parabola u = z (1 - z) / 2.
    const int n = 199;
    // 199 interior points on (0, 1) give h = 1/200. Rows -1, 2, -1 with right side h² are the
    // equation times h², and the zero boundary values drop out, so lower[0] and upper[n-1] go
    // unread.
    const double h = 1.0 / (n + 1);
    for (const char* text : TRIDIAG_SOLVERS) {
        std::vector<double> lower(n, -1.0), diag(n, 2.0), upper(n, -1.0), rhs(n, h * h);
        std::vector<double> update(n, 0.0), previous(n, 0.0), x(n, 0.0);
        int iterations = 0;
        double error = 0.0;
        // Bit 0x10 is set, but damp 0.0 is below 1e-6, so the update is undamped; with previous at
        // 0 it is the whole solution.
        ASSERT_EQ(
            ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(), update.data(),
                               previous.data(), x.data(), n, &iterations, &error, text, 0.0, 0x10),
            EK_LINSOLVE_OK)
            << text;
        for (int i = 0; i < n; ++i) {
            const double z = (i + 1) * h;
            // The tolerance is 1e-10 relative to the peak 1/8 that the parabola reaches at z =
            // 0.5, i = 99.
            ASSERT_NEAR(x[i], z * (1.0 - z) / 2.0, 1e-10 * 0.125) << text << " i=" << i;
        }
        EXPECT_NEAR(error, 0.125, 1e-4);  // the largest update is the peak
        EXPECT_EQ(previous, x);
    }
}

TEST(TriDiagDriver, ScharfetterGummelInAConstantFieldIsExact)
{
    // Zero divergence of the electron flux in a constant field a: the
    // Scharfetter-Gummel scheme reproduces n = C exp(a z) + D at the nodes.
    const int n = 101;
    // step = 25 / 100 = 0.25, the field times the node spacing, is the argument the bernoulli
    // coefficients take.
    const double a = 25.0, h = 1.0 / (n - 1), step = a * h;
    const double n0 = 1.0, n1 = 3.0;
    // C = (n1 - n0) / (e^a - 1) and D = n0 - C make C e^(a z) + D equal n0 at z = 0 and n1 at z =
    // 1; with a = 25, C is about 2.8e-11, so the profile stays near 1 until it climbs to 3 close
    // to z = 1.
    const double C = (n1 - n0) / std::expm1(a), D = n0 - C;
    for (const char* text : TRIDIAG_SOLVERS) {
        std::vector<double> lower(n, 0.0), diag(n, 1.0), upper(n, 0.0), rhs(n, 0.0);
        // Rows 0 and n-1 keep diag 1 and zero off-diagonals, so they fix the end densities;
        // interior rows read bernoulli(-step) n[i-1] - (bernoulli(step) + bernoulli(-step)) n[i] +
        // bernoulli(step) n[i+1] = 0.
        rhs[0] = n0;
        rhs[n - 1] = n1;
        for (int i = 1; i < n - 1; ++i) {
            lower[i] = bernoulli(-step);
            diag[i] = -(bernoulli(step) + bernoulli(-step));
            upper[i] = bernoulli(step);
        }
        std::vector<double> update(n, 0.0), previous(n, 0.0), x(n, 0.0);
        int iterations = 0;
        double error = 0.0;
        ASSERT_EQ(
            ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(), update.data(),
                               previous.data(), x.data(), n, &iterations, &error, text, 0.0, 0),
            EK_LINSOLVE_OK)
            << text;
        for (int i = 0; i < n; ++i) {
            // The tolerance is 1e-10 times the largest density, n1.
            ASSERT_NEAR(x[i], C * std::exp(a * i * h) + D, 1e-10 * n1) << text << " i=" << i;
        }
    }
}

TEST(TriDiagDriver, DampsEveryComponentOnlyWithBit0x10)
{
    // Diagonal system: the raw update is rhs / diag = {3, -1, 0.5}.
    const std::vector<double> lower(3, 0.0), diag(3, 2.0), upper(3, 0.0), rhs = {6.0, -2.0, 1.0};
    struct Case {
        int mode;
        double damp;
        std::vector<double> expected;
    };
    // Traced: 0x10 with damp 1 gives 3 / 4, -1 / 2 and 0.5 / 1.5; 0x50 with damp 0.5 gives 3 /
    // 2.5, -1 / 1.5 and 0.5 / 1.25. 0x20 or 0x40 without 0x10 leaves this driver undamped, and
    // damp 5e-7 is below the 1e-6 threshold.
    const Case cases[] = {
        {0x10, 1.0, {3.0 / 4.0, -0.5, 1.0 / 3.0}},
        {0x50, 0.5, {1.2, -2.0 / 3.0, 0.4}},
        {0x20, 1.0, {3.0, -1.0, 0.5}},
        {0x40, 1.0, {3.0, -1.0, 0.5}},
        {0x10, 5e-7, {3.0, -1.0, 0.5}},
    };
    for (const Case& c : cases) {
        std::vector<double> update(3, 0.0), previous = {1.0, 1.0, 1.0}, x = previous;
        int iterations = 0;
        double error = 0.0;
        ASSERT_EQ(ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(),
                                     update.data(), previous.data(), x.data(), 3, &iterations,
                                     &error, "-i none", c.damp, c.mode),
                  EK_LINSOLVE_OK);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(update[i], c.expected[i]) << c.mode << " " << c.damp;
            EXPECT_DOUBLE_EQ(x[i], 1.0 + c.expected[i]);
        }
        // The first component is the largest in every case, so error is its magnitude.
        EXPECT_DOUBLE_EQ(error, std::fabs(c.expected[0]));
    }
}

TEST(TriDiagDriver, SingularOrNonFiniteSystemLeavesTheIterateUntouched)
{
    std::vector<double> lower = {0.0, 1.0, 1.0}, diag = {1.0, 0.0, 1.0}, upper = {1.0, 0.0, 0.0};
    std::vector<double> rhs = {1.0, 2.0, 3.0};
    // 5 and 6 are markers a failed call must leave in update, previous and x.
    std::vector<double> update(3, 5.0), previous(3, 6.0), x(3, 6.0);
    int iterations = 0;
    double error = 0.0;
    // Row 1 reads x0 = 2 and row 0 x0 + x1 = 1: solvable. Make row 1 zero.
    lower[1] = 0.0;
    // Both the direct path and a Krylov solver with ILU must detect the zero row and return
    // SINGULAR.
    for (const char* text : {"-i none", "-i bicgstab -p ilu"}) {
        EXPECT_EQ(
            ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(), update.data(),
                               previous.data(), x.data(), 3, &iterations, &error, text, 0.0, 0),
            EK_LINSOLVE_SINGULAR)
            << text;
        EXPECT_EQ(x, std::vector<double>(3, 6.0));
        EXPECT_EQ(previous, std::vector<double>(3, 6.0));
        EXPECT_EQ(update, std::vector<double>(3, 5.0));
        EXPECT_EQ(error, 1.0);
    }
    // Row 1 gets a pivot back so the system is regular; the NaN on the right side must now be
    // reported as non-finite, with x still unchanged.
    diag[1] = 1.0;
    rhs[2] = std::nan("");
    EXPECT_EQ(
        ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(), update.data(),
                           previous.data(), x.data(), 3, &iterations, &error, "-i none", 0.0, 0),
        EK_LINSOLVE_NOT_FINITE);
    EXPECT_EQ(x, std::vector<double>(3, 6.0));
}

TEST(TriDiagDriver, OnePointSystem)
{
    const double lower = 0.0, diag = 4.0, upper = 0.0, rhs = 2.0;
    double update = 0.0, previous = 1.0, x = 1.0, error = 0.0;
    int iterations = 0;
    // 4 u = 2 gives update 0.5 and x = 1 + 0.5; GMRES with ILU must handle a single unknown.
    ASSERT_EQ(ek_solveTriDiagLis(&lower, &diag, &upper, &rhs, &update, &previous, &x, 1,
                                 &iterations, &error, "-i gmres -p ilu", 0.0, 0),
              EK_LINSOLVE_OK);
    EXPECT_DOUBLE_EQ(x, 1.5);
    // n = 0 is refused even though every pointer is valid.
    EXPECT_EQ(ek_solveTriDiagLis(&lower, &diag, &upper, &rhs, &update, &previous, &x, 0,
                                 &iterations, &error, "-i none", 0.0, 0),
              EK_LINSOLVE_BAD_ARGUMENT);
}

TEST(TriDiagDriver, SizesAndOptionTextsMayChangeFromCallToCall)
{
    // The driver keeps its band and its reading of the option text between
    // calls: each call must still solve its own system with its own text.
    struct Call {
        int n;
        const char* options;
        int status;
    };
    // n shrinks, grows and shrinks again, and a refused option text comes between accepted ones,
    // so each call must solve correctly with state left by a call of another size or text. A null
    // option text is accepted.
    const Call calls[] = {
        {5, "-i none", EK_LINSOLVE_OK},
        {3, "-i none", EK_LINSOLVE_OK},
        {3, "-i nosuchsolver", EK_LINSOLVE_BAD_OPTION},
        {7, "-i none", EK_LINSOLVE_OK},
        {7, "-i gmres -p ilu", EK_LINSOLVE_OK},
        {1, "-i none", EK_LINSOLVE_OK},
        {6, nullptr, EK_LINSOLVE_OK},
    };
    for (const Call& c : calls) {
        // -u'' = 2 with u = 0 beyond both ends: u_i = (i + 1) (n - i), h = 1.
        const int n = c.n;
        std::vector<double> lower(n, -1.0), diag(n, 2.0), upper(n, -1.0), rhs(n, 2.0);
        std::vector<double> update(n, 0.0), previous(n, 0.0), x(n, 0.0);
        int iterations = 0;
        double error = 0.0;
        ASSERT_EQ(ek_solveTriDiagLis(lower.data(), diag.data(), upper.data(), rhs.data(),
                                     update.data(), previous.data(), x.data(), n, &iterations,
                                     &error, c.options, 0.0, 0),
                  c.status)
            << n << " " << (c.options ? c.options : "(null)");
        if (c.status != EK_LINSOLVE_OK) {
            // A refused option text leaves x at its starting zeros.
            EXPECT_EQ(x, std::vector<double>(n, 0.0));
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // The peak grows as about n² / 4, so the tolerance scales with n².
            EXPECT_NEAR(x[i], (i + 1.0) * (n - i), 1e-9 * n * n) << n << " i=" << i;
        }
    }
}
