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

// The uniform mesh's rule: its step, 1.5 times the device thickness over
// the points, is at most a tenth of the thinnest layer (any one length
// unit). True when the points break it.
bool ek_uniformMeshTooCoarse(double thickness, double thinnest, int points);
// The fewest points that keep the rule, whatever the limits of a run.
long long ek_uniformPointsNeeded(double thickness, double thinnest);
// Why a uniform mesh of at most `most` points cannot keep the rule, and
// what would help, in the words of an error line.
std::wstring ek_uniformMeshRefusal(double thickness, double thinnest, int most);
// The error a run on a uniform mesh gives when even its most points
// cannot keep the rule.
std::wstring ek_coarseMeshRefusal(const ElecDevice* device);
// The device's thickness and its thinnest layer, um.
void ek_layerExtent(const ElecDevice* device, double* thickness, double* thinnest);
