// The one adjustment a per-layer mesh makes to the layers' point counts
// (Mesh.Points): a layer whose step, thickness over points, is larger than
// a fifth of the thinnest layer of the device crosses that layer's width in
// fewer than five steps of its own size, and the band bending of a thin
// layer next to a coarse thick one is then not resolved. The layer with the
// largest step gets its count multiplied by the ratio of its step to a
// fifth of the thinnest layer, rounded up and at least 5, so that its step
// falls below that bound; the count stays within a layer's most (5000).
#pragma once

#include <string>

class ElecDevice;

struct ekMeshPointsRaise {
    int layer = -1;         // 0-based layer raised; -1 when none needs it
    int given = 0;          // its count before
    int used = 0;           // its count after
    double step = 0.0;      // its step before, um
    double thinnest = 0.0;  // the thinnest layer, um
};

// What the rule asks of the device's layers, without changing them.
ekMeshPointsRaise ek_meshPointsRaise(const ElecDevice* device);
// The rule applied: the layer's count raised. Returns what was done.
ekMeshPointsRaise ek_applyMeshPointsRule(ElecDevice* device);
// Why the count was raised, for the warning that says so.
std::wstring ek_meshPointsReason(const ekMeshPointsRaise& raise);
