/*
 * Computes, for one edge of the mesh, each carrier's Scharfetter-Gummel flux and field, and the
 * net recombination at a point. The flux functions build the step d from V and the band offsets,
 * with the edge's own shift at the right end, and hand the densities and the Bernoulli pair to
 * ek_edgeFluxOf. ek_edgeFluxPair takes densities already evaluated, so callers that sweep the mesh
 * compute each point once. ek_netRecombination returns either the point's own box rate or, at a
 * paired point, half of each neighbour's rate.
 */
#include "ekLimits.h"
#include "ekNewtonEdges.h"

#include "ekLocalModels.h"
#include "ekPointPhysics.h"

double ekSimulator::bernoulli(double x, double* derivative) { return ek_bernoulli(x, derivative); }

ekEdgeFlux ek_edgeFlux(const ekSimulator& sim, ekCarrier carrier, int j, double Vl, double Fl,
                       double Vr, double Fr)
{
    const ekMeshFields& f = sim.getMesh();
    const ekMaterialArrays& m = f.mat;
    if (carrier == ekCarrier::ELECTRON) {
        // The right end takes the edge's own layer bands through edgeShiftN, and its density is
        // scaled by edgeFactorN.
        const double d = (Vr + m.offN[j + 1] + f.edgeShiftN()[j]) - (Vl + m.offN[j]);
        return ek_edgeFluxOf(carrier, f.edgeMobn()[j], ek_electronDensity(f, Vl, Fl, j),
                             ek_electronDensity(f, Vr, Fr, j + 1) * f.edgeFactorN()[j],
                             ek_bernoulliPair(d));
    }
    // Holes follow V - offP, so the offsets and the shift enter with the opposite sign.
    const double d = (Vr - m.offP[j + 1] - f.edgeShiftP()[j]) - (Vl - m.offP[j]);
    return ek_edgeFluxOf(carrier, f.edgeMobp()[j], ek_holeDensity(f, Vl, Fl, j),
                         ek_holeDensity(f, Vr, Fr, j + 1) * f.edgeFactorP()[j],
                         ek_bernoulliPair(d));
}

double ek_edgeField(const ekMeshFields& f, ekCarrier carrier, int j, double Vl, double Vr)
{
    const ekMaterialArrays& m = f.mat;
    const double h = f.sol.z[j + 1] - f.sol.z[j];
    if (carrier == ekCarrier::ELECTRON) {
        // The field is minus the band term's slope over the step h.
        return -((Vr + m.offN[j + 1] + f.edgeShiftN()[j]) - (Vl + m.offN[j])) / h;
    }
    return -((Vr - m.offP[j + 1] - f.edgeShiftP()[j]) - (Vl - m.offP[j])) / h;
}

void ek_edgeFluxPair(const ekMeshFields& f, int j, double Vl, double nl, double pl, double Vr,
                     double nr, double pr, ekEdgeFlux* electrons, ekEdgeFlux* holes)
{
    const ekMaterialArrays& m = f.mat;
    const double cn = f.edgeMobn()[j];
    const double cp = f.edgeMobp()[j];
    // The band terms of the edge's own layer at both ends (they differ
    // from the far point's own where the edge ends at an interface).
    const double sn = f.edgeShiftN()[j];
    const double sp = f.edgeShiftP()[j];
    const double dn = (Vr + m.offN[j + 1] + sn) - (Vl + m.offN[j]);
    const double dp = (Vr - m.offP[j + 1] - sp) - (Vl - m.offP[j]);
    // Holes reuse the electrons' pair only when dp equals dn exactly: with all offsets and shifts
    // zero, both are Vr - Vl, and one pair serves both carriers.
    const ekBernoulliPair bn = ek_bernoulliPair(dn);
    *electrons = ek_edgeFluxOf(ekCarrier::ELECTRON, cn, nl, nr * f.edgeFactorN()[j], bn);
    *holes = ek_edgeFluxOf(ekCarrier::HOLE, cp, pl, pr * f.edgeFactorP()[j],
                           dp == dn ? bn : ek_bernoulliPair(dp));
}

namespace {

ekPointValue half(const ekPointValue& r)
{
    return {0.5 * r.value, 0.5 * r.dV, 0.5 * r.dFn, 0.5 * r.dFp};
}

}  // namespace

ekPointValue ek_netRecombination(const ekSimulator& sim, int i, const double* V, const double* Fn,
                                 const double* Fp, int stride, ekPointValue* dLeft,
                                 ekPointValue* dRight)
{
    auto at = [&](int k) {
        // With stride 3 and Fn, Fp passed as x + 1 and x + 2, k * stride reaches point k's
        // unknowns in the interleaved Newton vector.
        const int at = k * stride;
        return ek_recombination(sim.getMesh(), k, V[at], Fn[at], Fp[at]);
    };
    *dLeft = ekPointValue{};
    *dRight = ekPointValue{};
    if (!sim.isPairedIndex(i)) {
        const int c = i * stride;
        return ek_boxRate(sim.getMesh(), i, V[c], Fn[c], Fp[c]);
    }
    // The point between two layers takes the mean rate of its neighbours;
    // its derivatives then belong to the neighbours' unknowns.
    const ekPointValue left = half(at(i - 1));
    const ekPointValue right = half(at(i + 1));
    *dLeft = left;
    *dRight = right;
    // The value depends only on the neighbours' unknowns, so its own derivatives are zero.
    return {left.value + right.value, 0.0, 0.0, 0.0};
}
