// The depletion zones around the junctions that seed the equilibrium
// solution, from the neutral bulk on either side.
#include <algorithm>
#include <cmath>

#include "ElecDevice.h"
#include "ekLayer.h"
#include "ekLimits.h"
#include "ekStructureBuilder.h"

int ekStructureBuilder::bulkPoint(int l) const
{
    // The first point of a later layer is shared with the layer before.
    const ekLayerGeometry& g = geometry[l];
    // A one-point later layer has no unshared point, so its shared first point stands for its
    // bulk.
    return (l > 0 && g.count > 1) ? g.first + 1 : g.first;
}

double ekStructureBuilder::signedDoping(int i) const
{
    const uint8_t kind = mesh.mat.dopantKind[i];
    const double N = mesh.mat.dopantN[i];
    // Only opposite kinds give N1 * N2 < 0 in computeJunctions, since any other kind counts as
    // undoped.
    return kind == ekLimits::KIND_ACCEPTOR ? -N : (kind == ekLimits::KIND_DONOR ? N : 0.0);
}

void ekStructureBuilder::computeJunctions(const std::vector<ekNeutralPoint>& bulk)
{
    const std::vector<ekLayerGeometry>& g = geometry;
    mesh.junctionCount = 0;
    const double h = mesh.baseStep;
    // Keeps a bound's distance from its reference under five base steps.
    auto margin = [h](double x) { return std::min(5.0 * h, x); };
    // A single layer has no junction: one bound at its middle.
    if (layers == 1) {
        mesh.junctionBounds[mesh.junctionCount++] = g[0].start + g[0].thickness / 2.0;
        return;
    }
    const double lightDoping = 2e14 / norm.density;
    // Each adjacent pair adds two bounds, so the loop stops once JUNCTION_BOUNDS cannot take two
    // more.
    for (int l = 0; l + 1 < layers && mesh.junctionCount + 2 <= ekMeshFields::JUNCTION_BOUNDS;
         ++l) {
        const double z0 = g[l].start;
        const double t1 = g[l].thickness;
        const double t2 = g[l + 1].thickness;
        const double zi = z0 + t1;
        const bool first = (l == 0);
        const bool nextLast = (l + 1 == layers - 1);
        // Each side's neutral bulk: its majority density and signed doping.
        const double M1 = std::max(bulk[l].n, bulk[l].p);
        const double M2 = std::max(bulk[l + 1].n, bulk[l + 1].p);
        const double N1 = signedDoping(bulkPoint(l));
        const double N2 = signedDoping(bulkPoint(l + 1));
        const double phi1 = bulk[l].potential;
        const double phi2 = bulk[l + 1].potential;
        double b1 = 0.0;
        double b2 = 0.0;
        if (N1 * N2 < 0.0 && M1 > 0.0 && M2 > 0.0) {
            // Abrupt junction: depletion width and its split by the majorities.
            const double W =
                std::sqrt(2.0 * values[l].Eps * (1.0 / M1 + 1.0 / M2) * std::fabs(phi2 - phi1));
            // x1 = W·M2/(M1+M2) and x2 = W·M1/(M1+M2), so x1 + x2 = W and M1·x1 = M2·x2. With M1 =
            // 3·M2, x1 = W/4 and x2 = 3W/4.
            const double x1 = W / (M1 / M2 + 1.0);
            const double x2 = x1 * M1 / M2;
            b1 = zi - ekLimits::JUNCTION_ZONE_MARGIN * x1;
            b2 = zi + ekLimits::JUNCTION_ZONE_MARGIN * x2;
            const double ref1 = first ? z0 : z0 + t1 / 2.0;
            // A bound within two steps of its reference (layer start for the first pair, else the
            // layer middle) is moved in from that reference.
            if (b1 < ref1 + 2.0 * h) {
                b1 = ref1 + margin(t1 / 4.0);
            }
            const double lim2 = nextLast ? zi + t2 : zi + t2 / 2.0;
            if (b2 >= lim2 - 2.0 * h) {
                b2 = lim2 - (first ? margin(t2 / 10.0) : margin(t1 / 4.0));
            }
        } else {
            // Without an opposite pair, a lightly doped side puts its bound near the layer's
            // start. Otherwise the bound sits at the layer's middle.
            b1 = std::fabs(N1) <= lightDoping ? z0 + margin(t1 / 4.0) : z0 + t1 / 2.0;
            if (nextLast) {
                b2 = std::fabs(N2) <= lightDoping ? zi + t2 - margin(t1 / 4.0) : zi + t2 / 2.0;
            } else {
                b2 = zi + t2 / 2.0 - margin(t1 / 4.0);
            }
        }
        mesh.junctionBounds[mesh.junctionCount++] = b1;
        mesh.junctionBounds[mesh.junctionCount++] = b2;
    }
}
