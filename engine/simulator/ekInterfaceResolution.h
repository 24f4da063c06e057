// How finely the mesh resolves the heterointerfaces in the solutions of a
// sweep. Where carriers pile up in front of a band step (an accumulation or
// inversion layer a Debye length thin, on the side where their band lies
// lower), the control box of the interface point holds their charge well
// only while the potential changes little over the first step into that
// layer; their charge sets the band bending at the step, and with it the
// current over it, whichever carrier carries that current and whether or
// not its quasi-Fermi level runs across the step. The error of the current
// grows with the square of that change: on even meshes the current across
// a 0.77 eV spike (6H-SiC on Si) is off by 0.8 % with 0.74 Vt over the
// first step, 3.6 % with 1.4 Vt and 10 % with 2.4 Vt, some 1.6 % per Vt
// squared; the forward current of a CdTe cell over a 0.8 eV cliff at -1 V
// by 8.6 % with 1.5 Vt, 3.8 % per Vt squared. The warning estimates 4 %
// per Vt squared, and speaks from an estimate of 1 % on. A layer depleted
// at the step holds the dopant's charge there and does not depend on it.
#pragma once

#include "ekMeshFields.h"

struct ekInterfaceResolution {
    // Beyond this change of the potential over the first step (Vt), an
    // interface is not resolved.
    static constexpr double RESOLVED_STEP = 0.5;

    // Per interface: the largest change of the potential (Vt) over the
    // first step into the layer in front of a spike, where carriers that
    // carry a share of the current over it outnumber the dopant, over the
    // solutions recorded since clear(), and that layer (0-based).
    // The estimated relative error of the current per squared change (Vt^2).
    static constexpr double ERROR_PER_CHANGE2 = 0.04;

    double largest[ekMeshFields::SIDE_ENTRIES] = {};
    int layer[ekMeshFields::SIDE_ENTRIES] = {};
    double bias[ekMeshFields::SIDE_ENTRIES] = {};  // V, where the largest change was seen

    void clear();
    // Takes a solution at bias Va (V): point k's V, Fn and Fp at V[k * stride],
    // Fn[k * stride], Fp[k * stride].
    void record(const ekMeshFields& f, const double* V, const double* Fn, const double* Fp,
                int stride, double Va);
    // The estimated relative error of the currents over an interface whose
    // potential changes by change (Vt) over the first step.
    static double estimatedError(double change) { return ERROR_PER_CHANGE2 * change * change; }
};
