// ekBiasSweepState: what a bias sweep keeps between its steps and shows its
// callers: the kind of sweep, where its voltages cross 0 V, the photovoltaic
// figures it tracks and the range of its points' iteration counts.
#pragma once

#include <cstdint>

class ekBiasSweepState {
public:
    // Zero-crossing positions of the bias sweep's voltages: last point below
    // 0 V, the point at 0 V, first point above 0 V (-1 when there is none).
    int getBiasPosL() const { return biasPosL; }
    int getBiasPosC() const { return biasPosC; }
    int getBiasPosR() const { return biasPosR; }
    uint8_t getBiasMode() const { return biasType; }
    // Parameter slots of the bias sweep that hold the photovoltaic figures
    // (normalised), each with the index of the sweep point it belongs to.
    enum PVSlot { PV_JSC = 0, PV_VOC = 1, PV_VMP = 2, PV_JMP = 3, PV_PMAX = 4 };

protected:
    uint8_t biasType = 0;
    // Photovoltaic tracking values.
    double pvValues[8] = {};
    int biasPosL = -1;
    int biasPosC = -1;
    int biasPosR = -1;
    int itersMin = 0;
    int itersMax = 0;
};
