// ekIterationState: what the iteration driver (ekIteration*.cpp) keeps
// across solves and shows its callers: the record of the last solve, the
// strict-tolerance switch and the work memory of the equilibrium solve.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "ekIterationRecord.h"

class ekIterationState {
public:
    // Largest update of each iteration of the last pass (iteration limit
    // entries; null when the limit is 1).
    const double* getErrorHistory() const { return iteration.errorHistory; }
    // Largest tracked work memory (bytes: status-channel blocks and the band
    // Jacobian) seen by the last equilibrium solve.
    size_t getSolvePeakBytes() const { return solvePeakBytes; }
    // Test seam: every linear system of a transport solve at a bias (V) the
    // predicate names is taken as singular, so that the failures of a sweep
    // fall on the points a test chooses (none: the predicate is empty). The
    // equilibrium Poisson solve is never touched.
    void setSingularBias(std::function<bool(double)> predicate)
    {
        singularBias = std::move(predicate);
    }

protected:
    // The iteration driver keeps its tolerance: no looser pass after the
    // iteration limit (a whole-step trial has a fallback instead).
    bool strictTolerance = false;
    ekIterationRecord iteration;
    size_t solvePeakBytes = 0;
    std::function<bool(double)> singularBias;
};
