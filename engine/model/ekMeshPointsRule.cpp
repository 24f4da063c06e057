#include "ekMeshPointsRule.h"

#include <cmath>

#include "ElecDevice.h"
#include "ekLayer.h"
#include "ekPointLimits.h"
#include "nucore.h"

namespace {

// A layer's step is at most this part of the thinnest layer.
constexpr double STEP_PART_OF_THINNEST = 0.2;
// A raised count is at least this many times the count given.
constexpr int LEAST_FACTOR = 5;

}  // namespace

ekMeshPointsRaise ek_meshPointsRaise(const ElecDevice* device)
{
    ekMeshPointsRaise raise;
    const int layers = device->getLayerCount();
    int coarsest = -1;
    for (int l = 0; l < layers; ++l) {
        const ekLayer* layer = device->getLayer(l);
        const double t = layer->getThickness();
        const int points = layer->getMeshPoints();
        if (coarsest < 0 || t < raise.thinnest) {
            raise.thinnest = t;
        }
        const double step = points > 0 ? t / points : 0.0;
        if (coarsest < 0 || step > raise.step) {
            raise.step = step;
            coarsest = l;
        }
    }
    const double bound = STEP_PART_OF_THINNEST * raise.thinnest;
    if (coarsest < 0 || !(raise.thinnest > 0.0) || !(raise.step > bound)) {
        return raise;
    }
    // Rounded up, so that the step does fall below the bound: a rounded-down
    // factor could leave it above, and the rewritten input copy would then
    // raise the count again when rerun.
    constexpr int MOST = ekLayer::MESH_POINTS_MAX;
    const double ratio = raise.step / bound;
    int factor = ratio > MOST ? MOST : static_cast<int>(std::ceil(ratio));
    factor = factor < LEAST_FACTOR ? LEAST_FACTOR : factor;
    const int given = device->getLayer(coarsest)->getMeshPoints();
    const long long points = static_cast<long long>(given) * factor;
    const int used = static_cast<int>(points > MOST ? MOST : points);
    if (used == given) {
        return raise;  // already at the most: nothing changes
    }
    raise.layer = coarsest;
    raise.given = given;
    raise.used = used;
    return raise;
}

ekMeshPointsRaise ek_applyMeshPointsRule(ElecDevice* device)
{
    const ekMeshPointsRaise raise = ek_meshPointsRaise(device);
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
    if (!(thinnest > 0.0) || !(thickness > 0.0)) {
        return 0;
    }
    const double estimate = std::ceil(15.0 * thickness / thinnest);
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
        if (l == 0 || t < least) {
            least = t;
        }
    }
    *thickness = total;
    *thinnest = least;
}

std::wstring ek_uniformMeshRefusal(double thickness, double thinnest, int most)
{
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
