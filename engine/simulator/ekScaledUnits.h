// ekScaledUnits: the normalisation scales of a simulation (thermal voltage,
// length, density and time scales at its temperature).
#pragma once

#include "ekPhysics.h"

class ekScaledUnits {
public:
    // Scales for temperature T (K); a temperature outside 1..2000 K leaves
    // them as they are (the device refuses such a temperature anyway).
    void calcNorm(double T)
    {
        if (T >= 1.0 && T <= 2000.0) {
            norm = ek_normalisation(T);
        }
    }
    const ekNormalisation& getNorm() const { return norm; }

protected:
    ekNormalisation norm;
};
