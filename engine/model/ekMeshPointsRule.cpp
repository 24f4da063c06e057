/*
 * Applies two mesh rules to a device's layers. The per-layer rule is kovbase's
 * kov_meshPointsRaise, fed with each layer's thickness and point count; ek_applyMeshPointsRule
 * then raises one layer's count through updateMesh. The uniform rule, a step 1.5·thickness/points
 * at most a tenth of the thinnest layer, only yields counts and refusal texts here.
 */
#include "ekMeshPointsRule.h"

#include "ElecDevice.h"
#include "ekLayer.h"
#include "ekPointLimits.h"
#include "nucore.h"

ekMeshPointsRaise ek_meshPointsRaise(const ElecDevice* device)
{
    return kov_meshPointsRaise(
        device->getLayerCount(), [device](int l) { return device->getLayer(l)->getThickness(); },
        [device](int l) { return device->getLayer(l)->getMeshPoints(); }, ekLayer::MESH_POINTS_MAX);
}

ekMeshPointsRaise ek_applyMeshPointsRule(ElecDevice* device)
{
    const ekMeshPointsRaise raise = ek_meshPointsRaise(device);
    // A negative layer means no layer needs raising, and nothing is changed.
    if (raise.layer >= 0) {
        device->getLayer(raise.layer)->updateMesh(raise.used);
    }
    return raise;
}

std::wstring ek_meshPointsReason(const ekMeshPointsRaise& raise)
{
    return L"its step of " + nu_numberText(raise.step) + L" um is above a fifth of the thinnest " +
           L"layer, " + nu_numberText(raise.thinnest) +
           L" um: a per-layer mesh multiplies the points of the layer with the largest step by " +
           L"at least 5, to at most 5000";
}

bool ek_uniformMeshTooCoarse(double thickness, double thinnest, int points)
{
    // The structure's base step, written as it computes it, so that both
    // decide alike to the last bit.
    const double baseStep = 0.75 * thickness / (points / 2.0);
    return 10.0 * baseStep > thinnest;
}

long long ek_uniformPointsNeeded(double thickness, double thinnest)
{
    // Zero, negative or NaN lengths give 0 points.
    if (!(thinnest > 0.0) || !(thickness > 0.0)) {
        return 0;
    }
    // From 10·1.5·T/N ≤ t: T = 3, t = 0.1 gives 450, then checked against the exact rule below.
    const double estimate = std::ceil(15.0 * thickness / thinnest);
    // Huge, infinite or NaN estimates are capped at 1e9.
    if (!(estimate < 1e9)) {
        return static_cast<long long>(1e9);
    }
    long long points = static_cast<long long>(estimate);
    // The estimate may be one off in the last bit either way.
    while (points > 1 &&
           !ek_uniformMeshTooCoarse(thickness, thinnest, static_cast<int>(points - 1))) {
        --points;
    }
    while (ek_uniformMeshTooCoarse(thickness, thinnest, static_cast<int>(points))) {
        ++points;
    }
    return points;
}

void ek_layerExtent(const ElecDevice* device, double* thickness, double* thinnest)
{
    double total = 0.0;
    double least = 0.0;
    for (int l = 0; l < device->getLayerCount(); ++l) {
        const double t = device->getLayer(l)->getThickness();
        total += t;
        // The first layer seeds the minimum; with no layers both outputs stay 0.
        if (l == 0 || t < least) {
            least = t;
        }
    }
    *thickness = total;
    *thinnest = least;
}

std::wstring ek_uniformMeshRefusal(double thickness, double thinnest, int most)
{
    // The step a uniform mesh of most points leaves, quoted in the refusal.
    const double step = 1.5 * thickness / most;
    return L"a uniform mesh cannot resolve the thinnest layer, " + nu_numberText(thinnest) +
           L" um, of this " + nu_numberText(thickness) + L" um device: its step, 1.5 times the " +
           L"thickness over the points, must be at most a tenth of it, which takes " +
           std::to_wstring(ek_uniformPointsNeeded(thickness, thinnest)) + L" points, and " +
           std::to_wstring(most) + L", the most a run takes, leave a step of " +
           nu_numberText(step) +
           L" um (the per-layer mesh, Numeric.Mesh=\"Layer\", resolves it, or a thinnest layer "
           L"of at least " +
           nu_numberText(10.0 * step) + L" um)";
}

std::wstring ek_coarseMeshRefusal(const ElecDevice* device)
{
    double thickness = 0.0;
    double thinnest = 0.0;
    ek_layerExtent(device, &thickness, &thinnest);
    return L"too large spatial step, relatively to the thinnest layer: Numeric.Points: " +
           ek_uniformMeshRefusal(thickness, thinnest, ekLimits::DEVICE_POINTS_MAX);
}
