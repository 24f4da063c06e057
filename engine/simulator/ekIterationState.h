// ekIterationState: what the iteration driver (ekIteration*.cpp) keeps
// across solves and shows its callers: the record of the last solve, the
// strict-tolerance switch and the work memory of the equilibrium solve.
#pragma once

#include <cstddef>

#include "ekIterationRecord.h"

class ekIterationState {
public:
    // Largest update of each iteration of the last pass (iteration limit
    // entries; null when the limit is 1).
    const double* getErrorHistory() const { return iteration.errorHistory; }
    // Largest tracked work memory (bytes: status-channel blocks and the band
    // Jacobian) seen by the last equilibrium solve.
    size_t getSolvePeakBytes() const { return solvePeakBytes; }

protected:
    // The iteration driver keeps its tolerance: no looser pass after the
    // iteration limit (a whole-step trial has a fallback instead).
    bool strictTolerance = false;
    ekIterationRecord iteration;
    size_t solvePeakBytes = 0;
};
