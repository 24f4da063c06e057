// Contact boundary values shared by the Gummel and Newton assemblies, so
// that both methods reach the same solution on the same device.
#include "ekSimulator.h"

double ekSimulator::schottkyBoundaryPotential(int side) const
{
    // The metal's Fermi level lies phi below the conduction band at the
    // contact, whatever the doping of the node: n = NC exp(-phi) there, i.e.
    // V - Fn = ref - phi with ref the potential at which n equals NC. Only
    // the anode carries the applied voltage. (Counting the barrier from the
    // valence band on acceptor nodes, phi - Eg, would put the Fermi level of
    // a p-type Schottky contact a whole bandgap away from the metal's.)
    const ekContactState& contact = side == 0 ? mesh.anodeState : mesh.cathodeState;
    return side == 0 ? Va - contact.phi + contact.ref : contact.ref - contact.phi;
}
