// Whether a solution carries one current: in a steady state the total
// current Jn + Jp is the same on every edge of the mesh, since the electron
// and hole continuity rows of every control box cancel their generation and
// recombination. A solve counts as converged only when that holds, not when
// its last update was merely small: in a tiny control box next to a heavily
// doped layer the edge terms are some 1e17 times the current, and an update
// of 1e-9 Vt there moves the edge's current by orders of magnitude more than
// the current itself.
#pragma once

#include <limits>

class ekSimulator;

// The terminal current of a solution, formed from every edge's total current J
// and the sum of magnitudes of the Scharfetter-Gummel terms whose difference it
// is (its round-off is that scale times the machine precision): the mean of the
// edges weighted by the inverse square of their scale, so the edges of least
// cancellation (the depleted and the minority-carrier regions) set it and the
// majority-carrier edges, which carry only their round-off, count for nothing.
class ekTerminalCurrent {
public:
    void offer(double J, double scale);
    // 0 when no edge was offered.
    double value() const { return weights > 0.0 ? weighted / weights : 0.0; }

private:
    double weighted = 0.0;
    double weights = 0.0;
};

struct ekCurrentBalance {
    // How far an edge's current may stand from the terminal current: this
    // share of the current (or of the carriers' own currents where they
    // cancel in the total, as near the open circuit of a lit cell); plus
    // the round-off of the edge's own terms (this many machine precisions
    // of its scale: the terms of a majority-carrier edge are up to 1e17
    // times the current); plus an absolute floor that keeps a current
    // of next to nothing (a cold diode, whose minority densities of 1e-50
    // leave their quasi-Fermi levels all but free) to a test it can pass:
    // the written current is honest to that floor.
    static constexpr double RELATIVE = 1e-4;
    static constexpr double ROUNDOFF = 1e3 * std::numeric_limits<double>::epsilon();
    static constexpr double FLOOR = 1e-15;  // A/cm2

    double terminal = 0.0;  // normalised current density
    // The largest imbalance of an edge over its allowance (<= 1: balanced), and
    // that edge (j: the points j and j + 1; -1: none).
    double worst = 0.0;
    int worstEdge = -1;
    bool balanced() const { return worst <= 1.0; }
};

// The balance of the solution V[k * stride], Fn[k * stride], Fp[k * stride] on
// the simulator's mesh. The edges at a polarised interface pair, which carry
// the interface's own balance, take no part.
ekCurrentBalance ek_currentBalance(const ekSimulator& sim, const double* V, const double* Fn,
                                   const double* Fp, int stride);
