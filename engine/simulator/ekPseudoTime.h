// Time steps of the continuity equations that take the Newton iteration from
// the dark state to the lit one where no undamped step can. Carriers piled up
// in front of a large band spike (or in a wide-gap window where they all but
// vanish) reach either contact only through conductances of e^(-40) and less,
// so at the dark state the Jacobian is all but singular along their
// quasi-Fermi level: the first lit step is thousands of Vt, and the step
// bound of every point turns it into a shift of the potential by that bound
// over whole layers, which the next steps undo. Stepped in time (implicit
// Euler, dn/dt in the continuity rows of the inner points), the carriers fill
// the well as they do under a real light, and each step stays within
// Newton's reach.
#pragma once

#include <vector>

struct ekPseudoTime {
    // The coefficient of the time term (n - nBefore) in the continuity rows
    // (the inverse of the time step in their units); 0: the steady state.
    double coefficient = 0.0;
    // The carrier densities at the end of the step before, per point.
    std::vector<double> nBefore;
    std::vector<double> pBefore;

    bool active() const { return coefficient > 0.0 && !nBefore.empty(); }
};
