// The charge-neutral level of one mesh point at equilibrium: the potential
// at which the point's carriers, ionised dopant, traps and band tails, each
// in its equilibrium occupation, hold no net charge. An ohmic contact takes
// it as its potential and each layer's bulk as its level; both count the
// charge through ek_trappedCharge, the law the solvers balance at every
// other point, so a contact can never be neutral with less charge than the
// layer behind it holds.
#pragma once

#include "ekMeshFields.h"

struct ekNeutralPoint {
    double potential = 0.0;  // V (normalised), both quasi-Fermi potentials at 0
    double n = 0.0;          // carrier densities there (normalised)
    double p = 0.0;
};

// The neutral level of point i. The polarisation charge of the point is
// left out: it is a sheet at an interface (or at a contact, where the metal
// screens it), not a charge of the bulk.
ekNeutralPoint ek_neutralPoint(const ekMeshFields& f, int i);
