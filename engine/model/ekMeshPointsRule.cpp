#include "ekMeshPointsRule.h"

#include <cmath>

#include "ElecDevice.h"
#include "ekLayer.h"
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
