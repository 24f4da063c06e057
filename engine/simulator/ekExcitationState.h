// ekExcitationState: the light and bias a simulation holds: the light the
// light sources installed (ekLightState) and the sweep records of the bias
// and of the light spectrum.
#pragma once

#include <cstdint>

#include "ekLightState.h"

class ElecSweep;

class ekExcitationState {
public:
    ElecSweep* getSweepBias() const { return SweepBias; }
    ElecSweep* getSweepLight() const { return SweepLight; }
    // ---- light set-up state (filled by the light sources) -------------------
    uint8_t getLightType() const { return lightState.type; }
    double getReferenceWavelength() const { return lightState.wavelength; }

protected:
    ekLightState lightState;
    ElecSweep* SweepBias = nullptr;
    ElecSweep* SweepLight = nullptr;
};
