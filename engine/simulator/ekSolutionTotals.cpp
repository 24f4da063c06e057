/*
 * Sums a stored solution's space charge and terminal current, and finds the point where the
 * equilibrium split its charge into two sides. begin() clears the charge sums and the terminal,
 * addCharge() and offerEdge() add to them point by point and edge by edge, and finish() closes
 * them. While a plane lies inside the mesh, the sums collect per side, and finish() files each
 * side as positive or negative.
 */
#include "ekSolutionTotals.h"

#include <initializer_list>

#include "ekPointPhysics.h"

void ekSolutionTotals::begin()
{
    chargePlus = chargeMinus = 0.0;
    chargeLeft = chargeRight = 0.0;
    terminal = ekTerminalCurrent{};
}

void ekSolutionTotals::finish(int points)
{
    meanCurrent = terminal.value();
    if (!hasDepletionPlane(points)) {
        return;
    }
    // Each side goes whole to the sum its sign picks: left −3 and right +3 give chargeMinus −3 and
    // chargePlus +3.
    for (double side : {chargeLeft, chargeRight}) {
        (side > 0.0 ? chargePlus : chargeMinus) += side;
    }
}

void ekSolutionTotals::locateDepletionPlane(const ekMeshFields& fields, const double* V, int points)
{
    depletionPlane = -1;
    if (V == nullptr || fields.mat.offN == nullptr || points < 2) {
        return;
    }
    double fewest = 0.0;
    for (int k = 0; k < points; ++k) {
        const double carriers =
            ek_electronDensity(fields, V[k], 0.0, k) + ek_holeDensity(fields, V[k], 0.0, k);
        // Point 0 always seeds the minimum, and the strict < keeps the earlier point on ties.
        if (depletionPlane < 0 || carriers < fewest) {
            fewest = carriers;
            depletionPlane = k;
        }
    }
}
