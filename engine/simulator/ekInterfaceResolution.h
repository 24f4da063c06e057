// How finely the mesh resolves the heterointerfaces in the solutions of a
// sweep. Where the carriers that climb a band step pile up in front of it
// (an accumulation or inversion layer a Debye length thin), the control box
// of the interface point holds their charge well only while the potential
// changes little over the first step into that layer, and the current over
// the step follows that charge: on even meshes the current across a 0.77 eV
// spike (6H-SiC on Si) is off by 0.8 % with 0.74 Vt over that step, 3.6 %
// with 1.4 Vt and 10 % with 2.4 Vt, and by 0.02 % on the layer mesh, which
// closes in on the interface. Carriers that fall down a step (a cliff), carriers whose
// quasi-Fermi level runs across the step unbroken, and a layer depleted at
// the step do not depend on it.
#pragma once

#include "ekMeshFields.h"

struct ekInterfaceResolution {
    // Beyond this change of the potential over the first step (Vt), an
    // interface is not resolved.
    static constexpr double RESOLVED_STEP = 0.75;

    // Per interface: the largest change of the potential (Vt) over the
    // first step into the layer in front of a spike, where carriers that
    // carry a share of the current over it outnumber the dopant, over the
    // solutions recorded since clear(), and that layer (0-based).
    double largest[ekMeshFields::SIDE_ENTRIES] = {};
    int layer[ekMeshFields::SIDE_ENTRIES] = {};

    void clear();
    // Takes a solution: point k's V, Fn and Fp at V[k * stride], Fn[k *
    // stride], Fp[k * stride].
    void record(const ekMeshFields& f, const double* V, const double* Fn, const double* Fp,
                int stride);
};
