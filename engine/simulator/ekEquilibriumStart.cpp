// Starting potential of the equilibrium: every layer at its neutral
// potential, and at every interface the profile the two layers take when
// they meet, from the first integral of Poisson's equation. Far from a
// contact a thick layer whose charge at potential u is rho(u) (zero at its
// neutral potential Vb, growing with u) holds (eps / 2) V'^2 = Phi(V), Phi
// the integral of rho from Vb; the displacement eps V' is continuous at the
// interface, so the interface potential VI solves eps1 Phi1(VI) = eps2
// Phi2(VI), and each side's profile follows from dz = sqrt(eps / (2 Phi))
// dV. The drop of a junction thus lands on each side as its charge says,
// inversion, accumulation and band offsets included, where a depletion
// picture would put it all in the lighter-doped layer.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ElecDevice.h"
#include "ekNeutralLevel.h"
#include "ekPointPhysics.h"
#include "ekSimulator.h"

namespace {

// Grid of a side's tables, in thermal voltages: at most this step, and at
// most this many steps over a junction's drop.
constexpr double GRID_STEP = 0.25;
constexpr int GRID_STEPS = 4000;

// The charge a layer holds at potential u in the equilibrium (Fn = Fp = 0),
// in the assembly's sign (electrons and ionised acceptors positive), with
// the values of mesh entry e.
double chargeAt(const ekMeshFields& f, int e, double u)
{
    const double n = ek_electronDensity(f, u, 0.0, e);
    const double p = ek_holeDensity(f, u, 0.0, e);
    ekTrappedCharge q;
    ek_trappedCharge(f, e, n, p, ekOccupation::EQUILIBRIUM, &q);
    return (q.Na - q.Nd) + (n - p) + (q.Qa - q.Qd);
}

// One layer at one interface: its charge (mesh entry), permittivity and
// neutral potential, and Phi on a grid from there towards the other
// layer's neutral potential.
struct Side {
    int entry = 0;
    double eps = 1.0;
    double bulk = 0.0;
    double step = 0.0;  // signed grid step
    std::vector<double> phi;

    void tabulate(const ekMeshFields& f, double towards)
    {
        const double range = towards - bulk;
        const int steps =
            std::clamp(static_cast<int>(std::ceil(std::fabs(range) / GRID_STEP)), 1, GRID_STEPS);
        step = range / steps;
        phi.assign(static_cast<size_t>(steps) + 1, 0.0);
        double left = chargeAt(f, entry, bulk);
        for (int j = 1; j <= steps; ++j) {
            const double u = bulk + j * step;
            const double right = chargeAt(f, entry, u);
            const double mid = chargeAt(f, entry, u - 0.5 * step);
            // Simpson's rule; beyond the range of the numbers Phi is
            // infinite, which the root search reads as past the root.
            phi[j] = phi[j - 1] + step * (left + 4.0 * mid + right) / 6.0;
            if (!std::isfinite(phi[j])) {
                phi[j] = HUGE_VAL;
            }
            left = right;
        }
    }
    // Phi at potential u, between the grid points linearly.
    double at(double u) const
    {
        const double x = (u - bulk) / step;
        const int last = static_cast<int>(phi.size()) - 1;
        if (!(x > 0.0)) {
            return 0.0;
        }
        if (x >= last) {
            return phi[last];
        }
        const int j = static_cast<int>(x);
        const double t = x - j;
        return phi[j] + t * (phi[j + 1] - phi[j]);
    }
    // Distances from the interface (at potential VI) at which the profile
    // reaches each grid potential from VI back to the neutral one.
    std::vector<double> distances(double VI) const
    {
        const int top =
            std::min(static_cast<int>((VI - bulk) / step), static_cast<int>(phi.size()) - 1);
        std::vector<double> z(static_cast<size_t>(std::max(top, 0)) + 1, 0.0);
        double zHere = 0.0;
        double uHere = VI;
        for (int j = top; j >= 1; --j) {
            const double u = bulk + j * step;
            const double mean = 0.5 * (at(uHere) + at(u));
            zHere += mean > 0.0 ? std::fabs(uHere - u) * std::sqrt(eps / (2.0 * mean)) : 0.0;
            z[j] = zHere;
            uHere = u;
        }
        return z;
    }
};

}  // namespace

void ekSimulator::equilibriumStart(double* V) const
{
    const int layers = device->getLayerCount();
    const int N = Points;
    // Each layer's neutral level, at its first point.
    std::vector<double> bulk(layers);
    for (int l = 0; l < layers; ++l) {
        int first = 0;
        while (first < N - 1 && mesh.pointLayer[first] != l) {
            ++first;
        }
        bulk[l] = ek_neutralPoint(mesh, first).potential;
    }
    for (int i = 0; i < N; ++i) {
        V[i] = bulk[mesh.pointLayer[i]];
    }
    for (int k = 0; k < mesh.interfaceCount; ++k) {
        const int i = mesh.interfaceIndex[k];
        const int after = mesh.pointLayer[i];
        const int before = after - 1;
        if (before < 0 || std::fabs(bulk[after] - bulk[before]) < 1e-3) {
            continue;
        }
        Side sides[2];
        sides[0].entry = mesh.sideEntry(i);
        sides[1].entry = i;
        sides[0].bulk = bulk[before];
        sides[1].bulk = bulk[after];
        for (int s = 0; s < 2; ++s) {
            sides[s].eps = mesh.mat.Eps[sides[s].entry];
            sides[s].tabulate(mesh, sides[1 - s].bulk);
        }
        // eps1 Phi1 - eps2 Phi2 grows from the first layer's neutral
        // potential to the second's.
        double low = sides[0].bulk;
        double high = sides[1].bulk;
        auto balance = [&](double u) {
            return sides[0].eps * sides[0].at(u) - sides[1].eps * sides[1].at(u);
        };
        for (int it = 0; it < 200; ++it) {
            const double mid = 0.5 * (low + high);
            (balance(mid) > 0.0 ? high : low) = mid;
        }
        const double VI = 0.5 * (low + high);
        // Each side's profile, added to whatever the layer holds already,
        // walked out from the interface point by point.
        for (int s = 0; s < 2; ++s) {
            const Side& side = sides[s];
            const std::vector<double> z = side.distances(VI);
            const int layer = s == 0 ? before : after;
            const int direction = s == 0 ? -1 : 1;
            int j = static_cast<int>(z.size()) - 1;
            double zPrev = 0.0;
            double uPrev = VI;
            for (int p = s == 0 ? i - 1 : i; p >= 0 && p < N && mesh.pointLayer[p] == layer;
                 p += direction) {
                const double d = std::fabs(mesh.sol.z[p] - mesh.sol.z[i]);
                while (j >= 1 && d > z[j]) {
                    zPrev = z[j];
                    uPrev = side.bulk + j * side.step;
                    --j;
                }
                double u = side.bulk;
                if (j >= 1) {
                    const double uj = side.bulk + j * side.step;
                    const double t = z[j] > zPrev ? (d - zPrev) / (z[j] - zPrev) : 1.0;
                    u = uPrev + t * (uj - uPrev);
                }
                V[p] += u - side.bulk;
            }
        }
    }
    // The contact points at the potentials their boundaries hold.
    V[0] = mesh.layerVeq[0];
    V[N - 1] = mesh.layerVeq[layers - 1];
}
