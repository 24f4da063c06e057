// What the iteration driver keeps from one solve to the next.
#pragma once

#include <algorithm>
#include <limits>

struct ekIterationRecord {
    char loggedOptions[128] = {};  // linear-solver option text last shown in debug mode
    // Largest update of each iteration of the last pass: historyLength
    // entries from the status channel, null when the iteration limit is 1.
    double* errorHistory = nullptr;
    int historyLength = 0;
    // The last solve ended on a linear system it could not solve (singular,
    // or an update that is not a number): what a failure report says.
    bool linearFailed = false;
    // The smallest error the convergence test of the present solve compared
    // with its tolerance, over its iterations, its relaxation passes and
    // both methods (infinite: no iteration finished): the figure a failure
    // quotes, which is therefore never below a tolerance the test applied
    // (a smaller one would have converged). Only the test's own measure
    // goes in: a partial figure (one Gummel equation's update, an
    // undamped size, a solve of another system such as a time step) could
    // lie below the tolerance of a point that failed. Whoever starts a
    // new solve (a bias point, the equilibrium) clears it.
    double bestError = std::numeric_limits<double>::infinity();
    // The loosest tolerance the present solve compared its error with (0:
    // none yet): the relaxation passes loosen the one the settings ask for.
    double appliedTolerance = 0.0;
    // Called with the measure wherever a convergence test compares one.
    void noteTested(double measure) { bestError = std::min(bestError, measure); }
    // The largest imbalance of an edge's current over its allowance at the
    // last convergence test of a coupled solve (ekCurrentBalance.h; <= 1:
    // balanced).
    double currentImbalance = 0.0;
    void clearBestError()
    {
        currentImbalance = 0.0;
        bestError = std::numeric_limits<double>::infinity();
        appliedTolerance = 0.0;
    }
};
