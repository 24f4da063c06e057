/*
 * Holds a run's bias and light settings: a voltage sweep with current limits or a bias file, and a
 * wavelength sweep with a flux or a spectrum file. The numeric setters check the whole set at
 * once; on any failure they keep the old numbers but switch the bias or the light off. The getters
 * write nothing unless every required pointer is given. A light filename counts as a custom
 * spectrum only when it ends in .txt or .dat, and naming one puts the light in file mode.
 */
#include "ekExcitation.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "kovbase.h"
#include "kovKeyRules.h"

ekExcitation::ekExcitation(nuSigma* /*sigma*/) { reset(); }

void ekExcitation::reset()
{
    Vstart = 0.0;
    Vend = 0.5;
    Vstep = 0.01;
    Jinf = -1000.0;
    Jsup = 1000.0;
    biasType = BIAS_SWEEP;
    Wstart = 0.3;
    Wend = 1.2;
    Wstep = 0.01;
    // All three flux slots always hold the same value here; getW reports only the third.
    flux[0] = flux[1] = flux[2] = 1e17;
    lightType = LIGHT_OFF;
    qeSweep = false;
    lightFilename[0] = L'\0';
    biasFilename[0] = L'\0';
    lightSourceLine = 0;
    biasSourceLine = 0;
}

bool ekExcitation::stepFits(double step, double start, double end)
{
    return kov_stepFits(step, start, end);
}

void ekExcitation::setV(double newVstart, double newVend, double newVstep, double newJinf,
                        double newJsup, uint8_t newBiasType, const wchar_t* biasFile)
{
    const double range = newVend - newVstart;
    // Example: Vstart 0, Vend 0.5 gives range 0.5 and passes; Vend -0.1 with Vstart 0 gives a
    // negative range and fails, as does Jinf equal to Jsup.
    const bool valid =
        kov_inRange(newVstart, -100.0, 100.0) && kov_inRange(newVend, -100.0, 100.0) &&
        range >= 0.0 && stepFits(newVstep, newVstart, newVend) && kov_inRange(newJinf, -1e6, 1e6) &&
        kov_inRange(newJsup, -1e6, 1e6) && newJinf < newJsup &&
        (newBiasType == BIAS_OFF || newBiasType == BIAS_SWEEP || newBiasType == BIAS_FILE);
    // The stored sweep stays as it was; only the bias type drops to off.
    if (!valid) {
        biasType = BIAS_OFF;
        return;
    }
    Vstart = newVstart;
    Vend = newVend;
    Vstep = newVstep;
    Jinf = newJinf;
    Jsup = newJsup;
    biasType = newBiasType;
    // A null biasFile keeps the stored filename.
    if (biasFile != nullptr) {
        kov_copyW(biasFilename, FILENAME_SIZE, biasFile);
    }
}

void ekExcitation::getV(double* newVstart, double* newVend, double* newVstep, double* newJinf,
                        double* newJsup, uint8_t* newBiasType, wchar_t* biasFile) const
{
    // One null among the six required outputs means none is written; biasFile is optional.
    if (!newVstart || !newVend || !newVstep || !newJinf || !newJsup || !newBiasType) {
        return;
    }
    *newVstart = Vstart;
    *newVend = Vend;
    *newVstep = Vstep;
    *newJinf = Jinf;
    *newJsup = Jsup;
    *newBiasType = biasType;
    if (biasFile != nullptr) {
        kov_copyW(biasFile, FILENAME_SIZE, biasFilename);
    }
}

void ekExcitation::setBiasFilename(const wchar_t* name)
{
    // Clearing the name leaves biasType as it is; only a non-empty name forces BIAS_FILE.
    if (name == nullptr || name[0] == L'\0') {
        biasFilename[0] = L'\0';
        return;
    }
    kov_copyW(biasFilename, FILENAME_SIZE, name);
    biasType = BIAS_FILE;
}

void ekExcitation::setW(double newWstart, double newWend, double newWstep, double newFlux,
                        uint8_t newLightType, bool newQeSweep)
{
    const bool valid = kov_inRange(newWstart, 0.1, 10.0) && kov_inRange(newWend, 0.1, 10.0) &&
                       newWstart <= newWend && stepFits(newWstep, newWstart, newWend) &&
                       kov_inRange(newFlux, 0.0, 1e28);
    if (!valid) {
        lightType = LIGHT_OFF;
        qeSweep = false;
        return;
    }
    Wstart = newWstart;
    Wend = newWend;
    Wstep = newWstep;
    flux[0] = flux[1] = flux[2] = newFlux;
    lightType = newLightType;
    qeSweep = newQeSweep;
}

void ekExcitation::getW(double* newWstart, double* newWend, double* newWstep, double* newFlux,
                        uint8_t* newLightType, bool* newQeSweep) const
{
    // As in getV, one null required output means none is written; newQeSweep is optional.
    if (!newWstart || !newWend || !newWstep || !newFlux || !newLightType) {
        return;
    }
    *newWstart = Wstart;
    *newWend = Wend;
    *newWstep = Wstep;
    *newFlux = flux[2];
    *newLightType = lightType;
    if (newQeSweep != nullptr) {
        *newQeSweep = qeSweep;
    }
}

bool ekExcitation::setW(const wchar_t* name)
{
    if (name == nullptr || name[0] == L'\0') {
        // The light goes off only if the old name was a custom spectrum, so a sweep mode chosen by
        // the numeric setW survives.
        const bool wasCustom = isCustomSpectrum();
        lightFilename[0] = L'\0';
        if (wasCustom) {
            lightType = LIGHT_OFF;
        }
        return false;
    }
    kov_copyW(lightFilename, FILENAME_SIZE, name);
    // A name without a spectrum ending is still stored, but lightType is left alone and false is
    // returned.
    if (!isCustomSpectrum()) {
        return false;
    }
    lightType = LIGHT_FILE;
    return true;
}

void ekExcitation::getW(wchar_t* buffer) const
{
    if (buffer != nullptr) {
        kov_copyW(buffer, FILENAME_SIZE, lightFilename);
    }
}

void ekExcitation::setLightFilename(const wchar_t* name)
{
    // Unlike setW(name), stores the name without touching lightType.
    kov_copyW(lightFilename, FILENAME_SIZE, name);
}

bool ekExcitation::isCustomSpectrum() const
{
    const size_t length = std::wcslen(lightFilename);
    // Example: "a.txt" has length 5 and passes; ".txt" alone has length 4 and fails.
    if (length < 5 || length > FILENAME_SIZE - 1) {
        return false;
    }
    return kov_endsWith(lightFilename, L".txt") || kov_endsWith(lightFilename, L".dat");
}
