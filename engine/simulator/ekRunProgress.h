// ekRunProgress: how far a simulation has come: whether its last point
// converged, how many did, whether the equilibrium is solved or failed,
// whether the user stopped it, and the failure lines a retried run holds
// back (ekFailureReport.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "ekFlagScope.h"

class ekRunProgress {
public:
    void resetPrev()
    {
        prevPoint = 0;
        convergedCount = 0;
        equilibriumSolved = 0;
    }
    bool isConvergenceAchieved() const { return convergedCount > 0; }
    int getConvergedCount() const { return convergedCount; }
    bool isStopped() const { return Stopped; }

protected:
    uint8_t prevPoint = 0;      // a point converged: its solution may be saved
    bool failuresHeld = false;  // failure lines kept, not printed (holdFailures)
    std::wstring heldFailure;
    int heldFailureLevel = 0;
    // The equilibrium of this attempt failed and said so: the sweep that
    // needed it adds nothing.
    bool equilibriumFailed = false;
    int convergedCount = 0;
    uint8_t equilibriumSolved = 0;
    bool Stopped = false;
    // The equilibrium is being solved: the levels take the equilibrium
    // occupation whatever light is installed (EquilibriumScope sets it).
    bool solvingEquilibrium = false;
    using EquilibriumScope = ekFlagScope;
};
