// The resolution of the heterointerfaces (ekInterfaceResolution.h) and the
// warning a sweep gives when one is not resolved.
#include "ekInterfaceResolution.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ElecDevice.h"
#include "ekHelpers.h"
#include "ekLayer.h"
#include "ekNewtonEdges.h"
#include "ekPointPhysics.h"
#include "ekSimulator.h"
#include "nucore.h"

namespace {

// A band step of more than this (Vt) makes an interface a heterointerface.
constexpr double HETERO_STEP = 2.0;

}  // namespace

// Zeroes every interface slot, so the maxima that record keeps start over; after this a change has
// to exceed zero to be stored.
void ekInterfaceResolution::clear()
{
    std::fill(std::begin(largest), std::end(largest), 0.0);
    std::fill(std::begin(layer), std::end(layer), 0);
    std::fill(std::begin(bias), std::end(bias), 0.0);
}

// For each interface point and each carrier whose band steps by more than HETERO_STEP, picks one
// side of the step; if that carrier outnumbers the dopant there, the potential change to the next
// point on that side is compared with the slot's maximum, and layer and bias are kept with it.
void ekInterfaceResolution::record(const ekMeshFields& f, const double* V, const double* Fn,
                                   const double* Fp, int stride, double Va)
{
    const int N = f.getPointCount();
    // Interfaces beyond SIDE_ENTRIES have no slot and are not recorded.
    for (int k = 0; k < f.interfaceCount && k < ekMeshFields::SIDE_ENTRIES; ++k) {
        const int i = f.interfaceIndex[k];
        // A point at either end of the mesh lacks a neighbour on one side; skipping it keeps i - 1
        // and i + 1 inside the mesh.
        if (i <= 0 || i >= N - 1) {
            continue;
        }
        const int side = f.sideEntry(i);
        const double Vi = V[i * stride];
        const double Fni = Fn[i * stride], Fpi = Fp[i * stride];
        for (int carrier = 0; carrier < 2; ++carrier) {
            const bool electrons = carrier == 0;
            // The band term grows where the carrier's band is lower: the
            // side that holds more of them against the step.
            const double* band = electrons ? f.mat.offN : f.mat.offP;
            // For example, offN of 3.0 at the side entry and 6.0 at i gives a step of 3.0, above
            // 2.0, and being positive it picks point i and its neighbour i + 1.
            const double step = band[i] - band[side];
            // Written as a negated test so that a NaN step is skipped as well.
            if (!(std::fabs(step) > HETERO_STEP)) {
                continue;
            }
            const bool laterLow = step > 0.0;
            const int entry = laterLow ? i : side;
            const double density = electrons ? ek_electronDensity(f, Vi, Fni, entry)
                                             : ek_holeDensity(f, Vi, Fpi, entry);
            // A NaN density also fails this test and is skipped.
            if (!(density > f.mat.dopantN[entry])) {
                continue;  // depleted: its charge is the dopant's, whatever the step
            }
            const int neighbour = laterLow ? i + 1 : i - 1;
            const double change = std::fabs(V[neighbour * stride] - Vi);
            // The strict comparison keeps the first bias at which an equal change was seen.
            if (change > largest[k]) {
                largest[k] = change;
                layer[k] = f.pointLayer[entry];
                bias[k] = Va;
            }
        }
    }
}

// Warns once for each interface whose largest recorded change exceeds RESOLVED_STEP, naming both
// layers, the first step, the bias and an estimated current error, then suggests a mesh remedy.
void ekSimulator::warnUnresolvedInterfaces()
{
    for (int k = 0; k < mesh.interfaceCount && k < ekMeshFields::SIDE_ENTRIES; ++k) {
        const double change = interfaceResolution.largest[k];
        if (!(change > ekInterfaceResolution::RESOLVED_STEP)) {
            continue;
        }
        const int i = mesh.interfaceIndex[k];
        // The interface point's layer is taken as the later one; layers are shown 1-based, so the
        // pair reads after and after + 1.
        const int after = mesh.pointLayer[i];
        const int seen = interfaceResolution.layer[k];
        const ekLayer* before = device->getLayer(after - 1);
        const ekLayer* later = device->getLayer(after);
        // Chooses the neighbour as record did: if the recorded layer is the later one, the step
        // runs to i + 1.
        const int neighbour = seen == after ? i + 1 : i - 1;
        const double step = std::fabs(mesh.sol.z[neighbour] - mesh.sol.z[i]) * norm.length;
        // The step at which the change would be resolved, as the potential
        // changes over the first step nearly in proportion to it.
        const double wanted = step * ekInterfaceResolution::RESOLVED_STEP / change / 2.0;
        std::wstring remedy;
        if (param->mesh & nuParam::MESH_LAYER) {
            remedy = L"more Mesh.Points in [Layer" + std::to_wstring(seen + 1) +
                     L"] (they refine the steps next to the interface too, up to four times the "
                     L"default count), or a mesh file (Numeric.Mesh) with steps of at most " +
                     nu_numberText(wanted) + L" um next to it";
        } else {
            remedy = L"the layer mesh (Numeric.Mesh=\"Layer\"), which closes in on it, or a mesh "
                     L"file with steps of at most " +
                     nu_numberText(wanted) + L" um next to it";
        }
        sigma->update((L"[WARNING] the mesh does not resolve the interface between [Layer" +
                       std::to_wstring(after) + L"] (" + before->getMaterial() + L") and [Layer" +
                       std::to_wstring(after + 1) + L"] (" + later->getMaterial() +
                       L"): the carriers that climb its band step pile up in front of it, and the "
                       L"potential changes by " +
                       nu_numberText(change) + L" kT/q over the first step into [Layer" +
                       std::to_wstring(seen + 1) + L"] (" + nu_numberText(step) + L" um) at V = " +
                       nu_numberText(interfaceResolution.bias[k]) +
                       L" V, so the currents across it may differ from those of a finer mesh "
                       L"by some " +
                       nu_numberText(100.0 * ekInterfaceResolution::estimatedError(change), 2) +
                       L" % (estimated from that change); what helps: " + remedy + L"\n")
                          .c_str(),
                      2);
    }
    // Runs once after the loop, whether or not any warning was given.
    ek_resetSigma(sigma);
}
