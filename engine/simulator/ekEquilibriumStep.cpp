// The step length of an equilibrium iteration: a line search on the convex
// energy whose gradient the equilibrium Poisson equation is
// (ekSimulator::equilibriumStepLength).
#include <algorithm>
#include <cmath>
#include <vector>

#include "ekSimulator.h"

namespace {

// A whole step of at most this (Vt) is taken without a search: the
// quadratic end of the iteration costs no more than without one.
constexpr double WHOLE_STEP = 0.5;
// The longest step a search takes, in Newton steps.
constexpr double LONGEST_STEP = 1024.0;
// Trial points of one search, at most (besides those that reach further).
constexpr int SEARCH_TRIALS = 60;
// A residual below this fraction of its terms' size is rounding.
constexpr double ROUNDING = 1e-13;
// The search ends once the energy's slope along the step has fallen to this
// fraction of its value at the start, short of the root.
constexpr double SLOPE_FRACTION = 0.25;

}  // namespace

// Length of the Newton step dx from V (the iterate it was solved at, with
// the residual F there) that an equilibrium iteration takes, leaving its
// V + length dx in x. The equilibrium Poisson equation is the gradient of
// a convex energy (the charge of every point grows with its potential), so
// the step goes to where the energy stops falling along it: the first root
// of the slope sum w_i F_i(V + a dx) dx_i over the inner points (w the
// control widths), bracketed from a = 0, where it is positive for a Newton
// step. Densities beyond the range of the numbers lie past that root. A
// step of at most a thermal voltage is taken whole. Fn, Fp and the three
// diagonals are those of the Poisson assembly, which the search uses for
// its trial points. -1 when the step does not descend (its slope at a = 0
// is not positive): the iteration then solves a regularised step.
double ekSimulator::equilibriumStepLength(const double* V, const double* dx, const double* F,
                                          double* x, double* Fn, double* Fp, int n, double* lower,
                                          double* diag, double* upper)
{
    const int N = std::min(n, Points);
    double largest = 0.0;
    for (int i = 0; i < N; ++i) {
        largest = std::max(largest, std::fabs(dx[i]));
    }
    // The slope of the energy along the step, negated: w_i F_i dx_i summed
    // over the inner points (the contact rows are linear constraints). A
    // residual within the rounding of its own terms is no slope: where
    // electrons and holes of some 1e99 meet (a broken-gap interface at a
    // low temperature) its noise alone would outweigh every other point.
    // The terms' size is read off the row's diagonal and its flux terms.
    auto slope = [&](const double* residual, const double* V) {
        double sum = 0.0;
        for (int i = 1; i < N - 1; ++i) {
            const double terms = std::fabs(diag[i] * 1.0) +
                                 std::fabs(lower[i] * (V[i - 1] - V[i])) +
                                 std::fabs(upper[i] * (V[i + 1] - V[i]));
            if (!std::isfinite(terms) || !std::isfinite(residual[i])) {
                // Densities past the range of the numbers: no slope can be
                // read there, and it lies past the root (a whole Newton step
                // from a depleted start reaches some 1e6 Vt).
                return std::nan("");
            }
            if (std::fabs(residual[i]) > ROUNDING * terms) {
                sum += mesh.controlWidth(i) * residual[i] * dx[i];
            }
        }
        return sum;
    };
    const double g0 = slope(F, V);
    if (largest <= WHOLE_STEP || std::isnan(g0)) {
        return 1.0;
    }
    if (!(g0 > 0.0)) {
        // Not a descent step: the caller solves a regularised one.
        return -1.0;
    }
    std::vector<double> residual(static_cast<size_t>(n)), rhs(static_cast<size_t>(n));
    auto slopeAt = [&](double a) {
        for (int i = 0; i < n; ++i) {
            x[i] = V[i] + a * dx[i];
        }
        double norm = 0.0;
        transportPoisson(x, residual.data(), rhs.data(), lower, diag, upper, nullptr, Fn, Fp, n,
                         &norm);
        const double g = slope(residual.data(), x);
        // Past the range of the numbers lies past the root.
        return std::isfinite(g) ? g : -HUGE_VAL;
    };
    double low = 0.0, gLow = g0, high = 1.0;
    double gHigh = slopeAt(high);
    // Where the energy still falls at the whole step, the step is too
    // short: a density far above its solution falls by only one thermal
    // voltage a Newton step (n = e^V), so the search reaches further.
    while (gHigh > 0.0 && high < LONGEST_STEP) {
        low = high;
        gLow = gHigh;
        high *= 2.0;
        gHigh = slopeAt(high);
    }
    if (gHigh >= 0.0) {
        return high;
    }
    // Regula falsi with the Illinois weighting between a finite pair,
    // halving the bracket while its far end lies beyond the numbers.
    int side = 0;
    for (int trial = 0; trial < SEARCH_TRIALS; ++trial) {
        double a = 0.5 * (low + high);
        if (std::isfinite(gHigh)) {
            a = low + (high - low) * gLow / (gLow - gHigh);
            a = std::clamp(a, low + 0.01 * (high - low), high - 0.01 * (high - low));
        }
        const double g = slopeAt(a);
        if (g >= 0.0) {
            low = a;
            gLow = g;
            if (side == 1 && std::isfinite(gHigh)) {
                gHigh *= 0.5;
            }
            side = 1;
            if (g <= SLOPE_FRACTION * g0) {
                break;
            }
        } else {
            high = a;
            gHigh = g;
            if (side == -1) {
                gLow *= 0.5;
            }
            side = -1;
        }
        if (high - low <= 1e-6 * high) {
            break;
        }
    }
    return low > 0.0 ? low : high;
}
