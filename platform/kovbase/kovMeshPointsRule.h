// The one adjustment a per-layer mesh makes to the layers' point counts
// (Mesh.Points): a layer whose step, thickness over points, is larger than
// a fifth of the thinnest layer of the device crosses that layer's width in
// fewer than five steps of its own size, and the band bending of a thin
// layer next to a coarse thick one is then not resolved. The layer with the
// largest step gets its count multiplied by the ratio of its step to a
// fifth of the thinnest layer, rounded up and at least 5, so that its step
// falls below that bound; the count stays within a layer's most. The run
// applies it when it reads a device and the editor shows the raised count,
// so both read this one rule.
#pragma once

#include <cmath>

struct KovMeshPointsRaise {
    int layer = -1;         // 0-based layer raised; -1 when none needs it
    int given = 0;          // its count before
    int used = 0;           // its count after
    double step = 0.0;      // its step before, um
    double thinnest = 0.0;  // the thinnest layer, um
};

// What the rule asks of layers 0..layers-1, thickness(l) in um and
// points(l) their counts, without changing them; most is a layer's most.
template <typename Thickness, typename Points>
KovMeshPointsRaise kov_meshPointsRaise(int layers, Thickness thickness, Points points, int most)
{
    // A layer's step is at most this part of the thinnest layer.
    constexpr double STEP_PART_OF_THINNEST = 0.2;
    // A raised count is at least this many times the count given.
    constexpr int LEAST_FACTOR = 5;
    KovMeshPointsRaise raise;
    int coarsest = -1;
    for (int l = 0; l < layers; ++l) {
        const double t = thickness(l);
        const int n = points(l);
        if (coarsest < 0 || t < raise.thinnest) {
            raise.thinnest = t;
        }
        const double step = n > 0 ? t / n : 0.0;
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
    const double ratio = raise.step / bound;
    int factor = ratio > most ? most : static_cast<int>(std::ceil(ratio));
    factor = factor < LEAST_FACTOR ? LEAST_FACTOR : factor;
    const int given = points(coarsest);
    const long long raised = static_cast<long long>(given) * factor;
    const int used = static_cast<int>(raised > most ? most : raised);
    if (used == given) {
        return raise;  // already at the most: nothing changes
    }
    raise.layer = coarsest;
    raise.given = given;
    raise.used = used;
    return raise;
}
