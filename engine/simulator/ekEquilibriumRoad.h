// ekEquilibriumRoad: who asks a simulation for its equilibrium, and so how
// it is reached and reported (ekSimulator::ensureEquilibrium).
#pragma once

enum class ekEquilibriumRoad {
    Fresh,      // solved anew even when one is stored (setEquilibrium)
    Sweep,      // the stored one when known (the bias and QE sweeps)
    Transport,  // the stored one when known; a failed solve is tried once
                // more with the contacts' other boundary type (transportInit)
};
