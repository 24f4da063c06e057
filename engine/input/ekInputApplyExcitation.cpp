// Device-file reader: the bias sweep ([Voltage]) and the light ([Light])
// of the excitation.
#include <cmath>
#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ElecSweep.h"
#include "ekLayer.h"
#include "ekLimits.h"
#include "ekExcitation.h"
#include "ekInputReader.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

constexpr double WAVELENGTH_MIN = kov_keyLimit(KovKeySection::LIGHT, "Light.Start").minimum;
constexpr double WAVELENGTH_MAX = kov_keyLimit(KovKeySection::LIGHT, "Light.Start").maximum;
constexpr double FLUX_MAX = kov_keyLimit(KovKeySection::LIGHT, "Light.Flux").maximum;

}  // namespace

namespace {

// "A, B and C" of the keys.
std::wstring keyList(const std::vector<const wchar_t*>& keys)
{
    std::wstring text;
    for (size_t i = 0; i < keys.size(); ++i) {
        text += i == 0 ? L"" : (i + 1 == keys.size() ? L" and " : L", ");
        text += keys[i];
    }
    return text;
}

}  // namespace

bool ekInputReader::refuseMissing(const wchar_t* section, const wchar_t* sourceKey,
                                  const wchar_t* word)
{
    for (const _ekSourceNeeds& needs : ekInput::SOURCE_NEEDS) {
        if (!kov_equalsNoCase(needs.sourceKey, sourceKey) || !kov_equalsNoCase(needs.word, word)) {
            continue;
        }
        std::vector<const wchar_t*> all, missing;
        for (int i = 0; i < 4 && needs.keys[i] != nullptr; ++i) {
            all.push_back(needs.keys[i]);
            const wchar_t* alias = needs.aliases[i];
            if (!has(section, needs.keys[i]) && (alias == nullptr || !has(section, alias))) {
                missing.push_back(needs.keys[i]);
            }
        }
        if (missing.empty()) {
            return true;
        }
        const int at = keyLine(section, sourceKey);
        return fail(at, ek_format(L"%ls %ls not specified at line %d: %ls needs %ls (it takes %ls)",
                                  needs.what, keyList(missing).c_str(), at + 1,
                                  written(section, sourceKey).c_str(), keyList(missing).c_str(),
                                  keyList(all).c_str()));
    }
    return true;
}

// The rules of a sweep (kovKeyRules.h, shared with the editor), each
// refusal naming the key that breaks one, its line and what it accepts
// given the others: the voltages within their range and within 20
// bandgaps of the first layer, Start not above End, the step from a
// thousandth of the thermal voltage up to End - Start and to a fifth of the
// bandgap.
bool ekInputReader::checkSweep(double start, double end, double step)
{
    const wchar_t* s = L"Voltage";
    if (!checkRange(s, L"Voltage.Start") || !checkRange(s, L"Voltage.End")) {
        return false;
    }
    const ekLayer* first = device->getFirstLayer();
    const double Eg = first != nullptr ? first->getBandgap() : 0.0;
    if (const auto broken = kov_checkBiasSweep(start, end, step, Eg, device->getT())) {
        return refuseRule(s, *broken);
    }
    return true;
}

bool ekInputReader::applyVoltage()
{
    const wchar_t* s = L"Voltage";
    const int line = headerLine(ekInput::SECTION_VOLTAGE);
    double start = -1.0, end = 1.0, step = 0.02, Jinf = -1000.0, Jsup = 1000.0;
    const bool hasStart = real(s, L"Voltage.Start", &start);
    const bool hasEnd = real(s, L"Voltage.End", &end);
    const bool hasStep = real(s, L"Voltage.Step", &step);
    real(s, L"Voltage.Jinf", &Jinf);
    real(s, L"Voltage.Jsup", &Jsup);
    const bool sweepGiven = hasStart && hasEnd && hasStep;
    uint8_t type = sweepGiven ? ekExcitation::BIAS_SWEEP : ekExcitation::BIAS_OFF;

    std::wstring source, file;
    std::string meaning;
    if (wordOf(s, L"Voltage.Source", &meaning)) {
        text(s, L"Voltage.Source", &source);
        if (meaning == "Sweep") {
            if (!refuseMissing(s, L"Voltage.Source", kov_toWide(meaning).c_str())) {
                return false;
            }
            type = ekExcitation::BIAS_SWEEP;
        } else if (meaning == "None") {
            type = ekExcitation::BIAS_OFF;
        } else if (isThere(resolvePath(source))) {
            file = resolvePath(source);
            if (!readableFile(s, L"Voltage.Source", file)) {
                return false;
            }
            type = ekExcitation::BIAS_FILE;
        } else {
            return refuseValue(
                s, L"Voltage.Source",
                L"Sweep, None, or an existing bias file; " + lookedFor(resolvePath(source)));
        }
    } else if ((hasStart || hasEnd || hasStep) && !sweepGiven) {
        unusedValue(s,
                    hasStart ? L"Voltage.Start"
                    : hasEnd ? L"Voltage.End"
                             : L"Voltage.Step",
                    L"a bias sweep needs all of Voltage.Start, Voltage.End and Voltage.Step");
    }
    if (type == ekExcitation::BIAS_SWEEP && !checkSweep(start, end, step)) {
        return false;
    }
    if (type == ekExcitation::BIAS_FILE) {
        // The file gives the voltages; a sweep written beside it would only
        // make the excitation refuse the file.
        for (const wchar_t* key : {L"Voltage.Start", L"Voltage.End", L"Voltage.Step"}) {
            if (has(s, key)) {
                unusedValue(s, key, L"the bias file gives the voltages");
            }
        }
        start = -1.0;
        end = 1.0;
        step = 0.02;
    }
    if (type != ekExcitation::BIAS_OFF) {
        if (!checkRange(s, L"Voltage.Jinf") || !checkRange(s, L"Voltage.Jsup")) {
            return false;
        }
        if (const auto broken = kov_checkCurrentLimits(Jinf, Jsup)) {
            return refuseRule(s, *broken);
        }
    }
    excitation->setV(start, end, step, Jinf, Jsup, type, file.empty() ? nullptr : file.c_str());
    excitation->biasSourceLine =
        type == ekExcitation::BIAS_FILE ? keyLine(s, L"Voltage.Source") + 1 : 0;
    if (type != ekExcitation::BIAS_OFF &&
        (excitation->biasType & ekExcitation::BIAS_ON_MASK) == 0) {
        // Every rule of the excitation is checked above; this is a fault of
        // the program, said as such rather than blamed on the file.
        return fail(line, ek_format(L"voltage parameters at line %d not taken by the excitation",
                                    line + 1));
    }
    if (type == ekExcitation::BIAS_SWEEP && step > 0.0) {
        // The sweep keeps its ends and spreads its points more widely when
        // the step asks for more points than a sweep holds.
        const double intervals = std::round(std::fabs(end - start) / step);
        if (intervals > ElecSweep::MAX_POINTS - 1) {
            changedValue(s, L"Voltage.Step",
                         nu_numberText(std::fabs(end - start) / (ElecSweep::MAX_POINTS - 1)),
                         ek_format(L"a sweep has at most %d points", ElecSweep::MAX_POINTS));
        }
    }
    return true;
}

std::wstring ekInputReader::sweepStepTooFine(double start, double end, double step)
{
    constexpr double MOST_STEPS = ElecSweep::MAX_POINTS - 1;
    if (start == end) {
        return L"";  // one wavelength: the step makes no sweep
    }
    if (!(step >= ekLimits::LIGHT_STEP_MIN)) {
        return L"from " + nu_numberText(ekLimits::LIGHT_STEP_MIN) +
               L" um: a finer step is no longer told apart in the result files";
    }
    // The sweep takes the rounded count of steps, as the run counts them.
    if (std::round((end - start) / step) > MOST_STEPS) {
        const double least = (end - start) / MOST_STEPS;
        return L"from " + nu_numberText(least) + L" um, End - Start over " +
               nu_numberText(MOST_STEPS) + L": a wavelength sweep takes at most " +
               std::to_wstring(ElecSweep::MAX_POINTS) + L" wavelengths";
    }
    return L"";
}

void ekInputReader::lightNotGiven(const wchar_t* key, const std::wstring& rule) const
{
    const wchar_t* s = L"Light";
    const int at = keyLine(s, key);
    sigma->update(ek_format(L"[WARNING] at line %d: %ls gives no light (%ls): the run has no "
                            L"light\n",
                            at + 1, written(s, key).c_str(), rule.c_str())
                      .c_str(),
                  2);
}

void ekInputReader::warnNoLight(double start, double end, double step, double flux) const
{
    // Light parameters out of range switch the light off rather than refuse
    // the file; the first key at fault is named with its rule.
    const wchar_t* s = L"Light";
    const wchar_t* wavelengthKey = has(s, L"Light.Start") ? L"Light.Start" : L"Light.Wavelength";
    const std::wstring wavelengths = kov_toWide(kov_rangeText(limitOf(s, L"Light.Start")));
    const std::wstring off = L"; light parameters out of range turn the light off";
    if (!(start >= WAVELENGTH_MIN && start <= WAVELENGTH_MAX)) {
        lightNotGiven(wavelengthKey, L"accepted: " + wavelengths + off);
    } else if (!(end >= WAVELENGTH_MIN && end <= WAVELENGTH_MAX)) {
        lightNotGiven(L"Light.End", L"accepted: " + wavelengths + off);
    } else if (!(start <= end)) {
        lightNotGiven(L"Light.End",
                      L"accepted: at least the wavelength, " + nu_numberText(start) + L" um" + off);
    } else if (!ekLimits::wavelengthStepFits(start, end, step)) {
        lightNotGiven(L"Light.Step", L"accepted: at most End - Start, " +
                                         nu_numberText(end - start) + L" um" + off);
    } else if (!(flux >= 0.0 && flux <= FLUX_MAX)) {
        lightNotGiven(L"Light.Flux",
                      L"accepted: " + kov_toWide(kov_rangeText(limitOf(s, L"Light.Flux"))) + off);
    }
}

bool ekInputReader::applyLight()
{
    const wchar_t* s = L"Light";
    const int line = headerLine(ekInput::SECTION_LIGHT);
    double start = 0.3, end = 3.0, step = 0.01, flux = 1e15;
    const bool hasStart = real(s, L"Light.Start", &start) || real(s, L"Light.Wavelength", &start);
    if (has(s, L"Light.Start") && has(s, L"Light.Wavelength")) {
        unusedValue(s, L"Light.Wavelength", L"Light.Start gives the wavelength");
    }
    const bool hasEnd = real(s, L"Light.End", &end);
    const bool hasStep = real(s, L"Light.Step", &step);
    const bool hasFlux = real(s, L"Light.Flux", &flux);
    uint8_t type = ekExcitation::LIGHT_OFF;
    bool qeSweep = false;
    if (hasFlux && hasStart) {
        type = ekExcitation::LIGHT_MONO;
        if (!hasEnd || !hasStep) {
            end = start + 0.1;
            step = 0.01;
            // End and Step are taken only as a pair: one alone gives way to
            // the defaults, and a value the run drops is said.
            if (hasEnd) {
                unusedValue(s, L"Light.End",
                            L"without Light.Step the light's band ends at the wavelength + 0.1 "
                            L"um, with a step of 0.01 um");
            }
            if (hasStep) {
                unusedValue(s, L"Light.Step",
                            L"without Light.End the light's band ends at the wavelength + 0.1 "
                            L"um, with a step of 0.01 um");
            }
        }
    }

    std::wstring source, file;
    std::string meaning;
    if (wordOf(s, L"Light.Source", &meaning)) {
        text(s, L"Light.Source", &source);
        if (meaning == "AM1.5") {
            type = ekExcitation::LIGHT_AM15;
        } else if (meaning == "Mono") {
            if (!refuseMissing(s, L"Light.Source", kov_toWide(meaning).c_str())) {
                return false;
            }
            type = ekExcitation::LIGHT_MONO;
        } else if (meaning == "Sweep") {
            if (!refuseMissing(s, L"Light.Source", kov_toWide(meaning).c_str())) {
                return false;
            }
            type = ekExcitation::LIGHT_SWEEP;
            qeSweep = true;
        } else if (meaning == "None") {
            type = ekExcitation::LIGHT_OFF;
        } else if (isThere(resolvePath(source))) {
            file = resolvePath(source);
            if (!readableFile(s, L"Light.Source", file)) {
                return false;
            }
            type = ekExcitation::LIGHT_FILE;
        } else {
            const int at = keyLine(s, L"Light.Source");
            return fail(at, ek_format(L"unknown light source specified at line %d: %ls "
                                      L"(accepted: AM1.5, Mono, Sweep, EQE, None, or an existing "
                                      L"spectrum file; %ls)",
                                      at + 1, written(s, L"Light.Source").c_str(),
                                      lookedFor(resolvePath(source)).c_str()));
        }
    }

    // A wavelength sweep within the range that runs backwards or steps past
    // its end is refused naming the key; a wavelength out of the range is
    // named below, and other light without a valid band runs dark.
    const auto inRange = [](double w) { return w >= WAVELENGTH_MIN && w <= WAVELENGTH_MAX; };
    if (type == ekExcitation::LIGHT_SWEEP && inRange(start) && inRange(end)) {
        if (const auto broken = kov_checkLightSweep(start, end, step)) {
            return refuseRule(s, *broken);
        }
        const std::wstring fineStep = sweepStepTooFine(start, end, step);
        if (!fineStep.empty()) {
            return refuseValue(s, L"Light.Step", fineStep);
        }
    }
    const bool valid = start >= WAVELENGTH_MIN && start <= WAVELENGTH_MAX &&
                       end >= WAVELENGTH_MIN && end <= WAVELENGTH_MAX && start <= end &&
                       kov_stepFits(step, start, end) && flux >= 0.0 && flux <= FLUX_MAX;
    if (valid && qeSweep) {
        const double used = std::clamp(flux, ekLimits::QE_FLUX_MIN, ekLimits::QE_FLUX_MAX);
        if (used != flux) {
            changedValue(s, L"Light.Flux", nu_numberText(used),
                         L"a quantum-efficiency sweep takes a flux from " +
                             nu_numberText(ekLimits::QE_FLUX_MIN) + L" to " +
                             nu_numberText(ekLimits::QE_FLUX_MAX) + L" 1/cm2/s");
            flux = used;
        }
    }
    if (valid) {
        excitation->Wstart = start;
        excitation->Wend = end;
        excitation->Wstep = step;
        for (double& slot : excitation->flux) {
            slot = flux;
        }
        excitation->lightType = type;
        excitation->qeSweep = qeSweep;
    } else {
        excitation->lightType = ekExcitation::LIGHT_OFF;
        excitation->qeSweep = false;
        if (type == ekExcitation::LIGHT_SWEEP) {
            // The ranges as the editor names them for the same keys.
            const std::wstring ranges = L"wavelength: " +
                                        kov_toWide(kov_rangeText(limitOf(s, L"Light.Start"))) +
                                        L"; step at most End - Start; flux: " +
                                        kov_toWide(kov_rangeText(limitOf(s, L"Light.Flux")));
            return fail(line, ek_format(L"light parameters not valid at line %d (%ls)", line + 1,
                                        ranges.c_str()));
        }
    }
    if (valid && type == ekExcitation::LIGHT_MONO && flux < ekLimits::NO_LIGHT_FLUX) {
        // The light of a flux this small is switched off as the run sets it
        // up; the file asked for light, so the dark run is said here.
        lightNotGiven(L"Light.Flux", L"a photon flux below " +
                                         nu_numberText(ekLimits::NO_LIGHT_FLUX) +
                                         L" 1/cm2/s counts as no light");
    }
    if (!has(s, L"Light.Source") && hasFlux != hasStart) {
        // Half of a monochromatic source: the light it asks for needs both.
        lightNotGiven(hasFlux                       ? L"Light.Flux"
                      : has(s, L"Light.Wavelength") ? L"Light.Wavelength"
                                                    : L"Light.Start",
                      L"monochromatic light needs both Light.Wavelength and Light.Flux, or "
                      L"Light.Source");
    }
    if (type == ekExcitation::LIGHT_FILE) {
        excitation->setW(file.c_str());
        excitation->lightSourceLine = keyLine(s, L"Light.Source") + 1;
    }
    if (!valid && type != ekExcitation::LIGHT_OFF && !excitation->isLightOn()) {
        warnNoLight(start, end, step, flux);
    }
    // A sweep of wavelengths runs at one bias, the sweep's start: the rest
    // of a voltage sweep is not used.
    if (excitation->qeSweep && (excitation->biasType & ekExcitation::BIAS_SWEEP) &&
        excitation->Vend != excitation->Vstart) {
        const std::wstring why = L"a quantum-efficiency sweep runs at one bias, Voltage.Start = " +
                                 ek_voltageText(excitation->Vstart) + L" V";
        unusedValue(L"Voltage", L"Voltage.End", why);
        unusedValue(L"Voltage", L"Voltage.Step", why);
    }
    // The whole spectrum and the single line are simulated along a bias;
    // only a sweep of wavelengths runs without one.
    const uint8_t light = excitation->lightType;
    if ((light == ekExcitation::LIGHT_AM15 || light == ekExcitation::LIGHT_MONO) &&
        (excitation->biasType & ekExcitation::BIAS_ON_MASK) == 0) {
        const int at = keyLine(s, has(s, L"Light.Source") ? L"Light.Source" : L"Light.Flux");
        return fail(
            at, ek_format(
                    L"light without a voltage source at line %d: %ls needs a bias "
                    L"sweep or a bias file in [Voltage] (without one, use "
                    L"Light.Source=\"EQE\" for a wavelength sweep)",
                    at + 1,
                    written(s, has(s, L"Light.Source") ? L"Light.Source" : L"Light.Flux").c_str()));
    }
    return true;
}
