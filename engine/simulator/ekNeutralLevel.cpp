#include "ekNeutralLevel.h"

#include <cmath>

#include "ekPointPhysics.h"
#include "ekScalarSearch.h"

namespace {

// Closes the bracket to this width (normalised potential, about 3e-12 V at
// 300 K): far below what a solve can tell apart.
constexpr double POTENTIAL_TOLERANCE = 1e-10;
// The charge rises steeply but smoothly with V: the search needs some tens
// of steps at most.
constexpr int MAX_EVALUATIONS = 200;

}  // namespace

ekNeutralPoint ek_neutralPoint(const ekMeshFields& f, int i)
{
    // Net positive charge at potential V; it falls as V rises (more
    // electrons, fewer holes, emptier donors, fuller acceptors).
    auto charge = [&f, i](double V) {
        const double n = ek_electronDensity(f, V, 0.0, i);
        const double p = ek_holeDensity(f, V, 0.0, i);
        ekTrappedCharge q;
        ek_trappedCharge(f, i, n, p, ekOccupation::EQUILIBRIUM, &q);
        return (p - n) + (q.Nd - q.Na) + (q.Qd - q.Qa);
    };
    // Without carriers every donor-like level is empty and every
    // acceptor-like one full: the most charge each sign can hold, which the
    // carriers' n - p = 2 ni sinh(V - Vi) must balance. That brackets V.
    ekTrappedCharge most;
    ek_trappedCharge(f, i, 0.0, 0.0, ekOccupation::EQUILIBRIUM, &most);
    const double offN = f.mat.offN[i];
    const double offP = f.mat.offP[i];
    const double ni = f.mat.niRef[i] * std::exp(0.5 * (offN + offP));
    const double intrinsic = 0.5 * (offP - offN);
    const double low = intrinsic - std::asinh((most.Na + most.Qa) / (2.0 * ni));
    const double high = intrinsic + std::asinh((most.Nd + most.Qd) / (2.0 * ni));

    double V = intrinsic;
    if (std::isfinite(low) && std::isfinite(high)) {
        const ekSample a{low, charge(low)};
        const ekSample b{high, charge(high)};
        if (!(a.f > 0.0)) {
            V = low;  // rounding alone can put the root at an end
        } else if (!(b.f < 0.0)) {
            V = high;
        } else {
            const auto root = ek_findRoot(charge, a, b, POTENTIAL_TOLERANCE, MAX_EVALUATIONS);
            V = root ? root->x : 0.5 * (low + high);
        }
    }
    return {V, ek_electronDensity(f, V, 0.0, i), ek_holeDensity(f, V, 0.0, i)};
}
