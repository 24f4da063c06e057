#include "ekMeshPointsRule.h"

#include "ElecDevice.h"
#include "ekLayer.h"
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
