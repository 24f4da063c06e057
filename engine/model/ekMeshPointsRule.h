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

#include "kovMeshPointsRule.h"

class ElecDevice;

// The rule itself is kovbase's, shared with the editor's canvas.
using ekMeshPointsRaise = KovMeshPointsRaise;

// What the rule asks of the device's layers, without changing them.
ekMeshPointsRaise ek_meshPointsRaise(const ElecDevice* device);
// The rule applied: the layer's count raised. Returns what was done.
ekMeshPointsRaise ek_applyMeshPointsRule(ElecDevice* device);
// Why the count was raised, for the warning that says so.
std::wstring ek_meshPointsReason(const ekMeshPointsRaise& raise);
