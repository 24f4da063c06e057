// What the control box of a point holds: at an interface point, the two
// layers' shares of the box mixed (ekPointPhysics.h).
#include "ekPointPhysics.h"

namespace {

// Blends the value and its three derivatives with the same weights: w is the side's share of the
// box, so w = 0.25 gives 0.75·own + 0.25·side.
ekPointValue mixed(const ekPointValue& own, const ekPointValue& side, double w)
{
    const double o = 1.0 - w;
    return {o * own.value + w * side.value, o * own.dV + w * side.dV, o * own.dFn + w * side.dFn,
            o * own.dFp + w * side.dFp};
}

// Every field, the dopant densities included, is blended like the values in the overload above, so
// the box's charge and its derivatives stay consistent.
ekTrappedCharge mixed(const ekTrappedCharge& own, const ekTrappedCharge& side, double w)
{
    const double o = 1.0 - w;
    ekTrappedCharge q;
    q.Na = o * own.Na + w * side.Na;
    q.Nd = o * own.Nd + w * side.Nd;
    q.Qa = o * own.Qa + w * side.Qa;
    q.Qd = o * own.Qd + w * side.Qd;
    q.Qpol = o * own.Qpol + w * side.Qpol;
    q.dV = o * own.dV + w * side.dV;
    q.dFn = o * own.dFn + w * side.dFn;
    q.dFp = o * own.dFp + w * side.dFp;
    return q;
}

// One side of the box: entry e of the mesh fields at densities n, p.
template <bool RATES>
ekBoxState sideState(const ekMeshFields& f, int e, double n, double p, ekOccupation mode)
{
    ekBoxState s;
    s.n = n;
    s.p = p;
    // RATES is fixed at compile time: the charge-only path skips the recombination work and leaves
    // srh and rate at their defaults.
    if (RATES) {
        s.srh = ek_levelsAndSrh(f, e, n, p, mode, &s.charge);
        s.rate = ek_netRate(f, e, n, p, s.srh);
    } else {
        ek_trappedCharge(f, e, n, p, mode, &s.charge);
    }
    return s;
}

template <bool RATES>
ekBoxState boxState(const ekMeshFields& f, int i, double V, double Fn, double Fp, double n,
                    double p, ekOccupation mode)
{
    ekBoxState own = sideState<RATES>(f, i, n, p, mode);
    const int e = f.sideEntry(i);
    // A side entry equal to i means the box lies in one layer: the point's own state is returned
    // unmixed.
    if (e == i) {
        return own;
    }
    const double w = f.sideShare(i);
    // The side's densities come from the point's V, Fn and Fp with the side entry's band offsets,
    // not from the n and p passed in.
    const ekBoxState side =
        sideState<RATES>(f, e, ek_electronDensity(f, V, Fn, e), ek_holeDensity(f, V, Fp, e), mode);
    ekBoxState box;
    box.n = (1.0 - w) * own.n + w * side.n;
    box.p = (1.0 - w) * own.p + w * side.p;
    box.charge = mixed(own.charge, side.charge, w);
    if (RATES) {
        box.srh = mixed(own.srh, side.srh, w);
        box.rate = mixed(own.rate, side.rate, w);
    }
    return box;
}

}  // namespace

ekBoxState ek_boxState(const ekMeshFields& f, int i, double V, double Fn, double Fp, double n,
                       double p, ekOccupation mode)
{
    return boxState<true>(f, i, V, Fn, Fp, n, p, mode);
}

ekBoxState ek_boxCharge(const ekMeshFields& f, int i, double V, double Fn, double Fp, double n,
                        double p, ekOccupation mode)
{
    return boxState<false>(f, i, V, Fn, Fp, n, p, mode);
}

ekPointValue ek_boxRate(const ekMeshFields& f, int i, double V, double Fn, double Fp)
{
    // Needs no densities: ek_recombination derives them from the potentials at each entry, and the
    // two rates are mixed by the side's share.
    const int e = f.sideEntry(i);
    const ekPointValue own = ek_recombination(f, i, V, Fn, Fp);
    if (e == i) {
        return own;
    }
    return mixed(own, ek_recombination(f, e, V, Fn, Fp), f.sideShare(i));
}
