// The quantum-efficiency sweep's driver: the checks, the mesh growth, the
// attempt at the requested voltage and, when that yields nothing, the one
// repeat at 0 V; then the QW file, the photocurrent summary and the
// distribution of the best wavelength.
#include <cmath>
#include <cwchar>
#include <string>

#include "ekLimits.h"
#include "ekPointLimits.h"
#include "ElecDevice.h"
#include "ElecSweep.h"
#include "ekBiasWork.h"
#include "ekContact.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekQESweep.h"
#include "ekResultWriter.h"
#include "ekExcitation.h"
#include "ekMeshPointsRule.h"
#include "ekSimulator.h"
#include "ekSolvePasses.h"
#include "nucore.h"

namespace {

}  // namespace

// Returns -1 for any refusal or failure and -7 when the light is not a sweep or its transmitted
// flux is below NO_LIGHT_FLUX. Otherwise it returns what finish writes, which is itersMax. There
// are at most two attempts: the first at the requested bias, and one at 0 V when the first accepts
// no wavelength or fails at the bias itself.
int ekSimulator::sweepQE(double voltage)
{
    if (isBlocked() || device == nullptr) {
        return -1;
    }
    const int layers = device->getLayerCount();
    // deviceLength * norm.length is the physical thickness; these are the bounds
    // ekResult::deviceValid checks before a result file is written, tested here before any
    // solving.
    if (deviceLength * norm.length < 0.01 || Points < ekLimits::DEVICE_POINTS_MIN ||
        Points > ekLimits::DEVICE_POINTS_MAX || layers < 1 || layers > LAYERS_MAX) {
        sigma->error(L"invalid device mesh parameters (points, dimension, layers count)",
                     L"Simulation Ended");
        return -1;
    }
    if (coarseMesh) {
        if (sigma->outputType != 0) {
            sigma->update(L"[INFO]    too large step relatively to the thinnest layer: increasing "
                          L"the number of points...\n",
                          0);
        }
        // Only MeshGrowth::Fine lets the sweep go on; the other two outcomes end it with -1. The
        // refusal text is reported only while sigma->isOK() holds.
        switch (growCoarseMesh()) {
        case MeshGrowth::Fine: break;
        case MeshGrowth::LadderEnds:
        case MeshGrowth::StillCoarse:
            if (sigma->isOK()) {
                sigma->error(ek_coarseMeshRefusal(device));
            }
            return -1;
        }
    }
    const bool sweepKind = ekExcitation::isLightSweep(lightState.type);
    // The -7 code is kept apart from the -1 failures. The flux test uses the product of the
    // normalising photon flux and the transmitted total.
    if (!sweepKind || norm.photonFlux * lightState.totals.transmitted < ekLimits::NO_LIGHT_FLUX) {
        return -7;
    }
    if (SweepLight == nullptr || !SweepLight->isAllocated()) {
        sigma->error(L"cannot perform simulation: internal error");
        return -1;
    }

    // The solver works in units of the thermal voltage. For example, 0.5 V with Vt = 0.0259 V
    // gives a bias of about 19.3.
    double bias = voltage / norm.Vt;
    param->Tic();
    progressReportedAt = 0.0;
    // The settings are taken once, before any attempt. The 0 V repeat restores them, and reltol
    // and damp are put back from them after finish.
    const ekQESettings settings(param);
    itersMin = itersMax = 0;
    BiasWork w;
    w.lightOn = true;
    // freeBiasWork runs on a failed allocation too, before the out-of-memory report.
    if (!allocBiasWork(w)) {
        freeBiasWork(w);
        sigma->reportNoMemory();
        return -1;
    }
    ekQEOutcome out;
    ekQESweep steps(*this, w);
    // The loop stops when interrupted, after the second attempt, on success, or when the bias is
    // already zero. A request at 0 V therefore never repeats itself.
    for (int attempt = 0;; ++attempt) {
        out = ekQEOutcome{};
        steps.run(bias, attempt > 0, out);
        const bool failed = out.accepted == 0 || out.failedAtBias;
        if (interrupted() || attempt > 0 || !failed || ek_isZero(bias)) {
            break;
        }
        // Nothing usable at the requested voltage: the sweep is made at 0 V
        // instead, and the log says so.
        const std::wstring warning = L"[WARNING] QE spectrum not simulated at Va = " +
                                     ek_voltageText(bias * norm.Vt) +
                                     L" V: simulating it again at Va = 0 V\n";
        sigma->update(warning.c_str(), 2);
        settings.restore(param);
        param->method = nuParam::METHOD_NEWTON;
        // If the work cannot be reallocated, the loop ends with the first attempt's outcome and
        // its nonzero bias.
        if (!w.allocate(*this)) {
            break;
        }
        equilibriumSolved = 0;
        bias = 0.0;
        // Columns 4 and 5 (EQE and IQE in the sweep-file layout) are zeroed, and every row's mask
        // is set to MASK_SET. The 0 V attempt then starts from a clean table rather than from the
        // first attempt's efficiencies.
        for (int i = 0; i < SweepLight->getPoints(); ++i) {
            SweepLight->setData(4, i, 0.0);
            SweepLight->setData(5, i, 0.0);
            SweepLight->setMask(i, ElecSweep::MASK_SET);
        }
    }
    // finish writes result on each of its paths; -1 only covers the declaration.
    int result = -1;
    steps.finish(out, &result);
    freeBiasWork(w);
    param->reltol = settings.reltol;
    param->damp = settings.damp;
    return result;
}

// The checks run in a fixed order: a user stop first, then an error already recorded, then
// out-of-memory with nothing accepted, then the diagnosis of an empty sweep. Only when none of
// these applies are the files saved.
void ekQESweep::finish(const ekQEOutcome& out, int* result)
{
    // A stop returns itersMax even when nothing was accepted. The QW file is written only when at
    // least one wavelength was.
    if (sim.Stopped) {
        sim.sigma->update(L"[LIGHT]   QE spectrum simulation stopped by the user\n", 0);
        if (out.accepted > 0) {
            // The wavelengths solved so far are kept, marked partial.
            warnUncheckedWavelengths(out);
            sim.saveSweep(sim.SWEEP_QW, L"[SEND]QW:");
        }
        *result = sim.itersMax;
        return;
    }
    // An error already on sigma ends the sweep with -1 and no files, even if wavelengths were
    // accepted.
    if (sim.sigma->err != 0) {
        *result = -1;
        return;
    }
    if (out.accepted == 0 && sim.sigma->reportIfOutOfMemory()) {
        *result = -1;
        return;
    }
    // Exactly one diagnosis is given, chosen in this order: solver detail in debug mode, the
    // failing wavelength when one is recorded (positive), the dark state when no wavelength
    // started, and otherwise the all-converged message. The no-junction note can follow any of
    // them.
    if (out.accepted == 0) {
        // The device counts as having no junction only when it is uniformly doped and neither
        // contact is Schottky.
        const bool noJunction = sim.device->isUniformlyDoped() &&
                                !sim.device->getAnode()->isSchottky() &&
                                !sim.device->getCathode()->isSchottky();
        if (sim.sigma->debug) {
            sim.sigma->error(ek_format(L"Poisson-Continuity convergence not achieved: method: %ls "
                                       L"(%ls)   iters: %d   relerr: ",
                                       ek_methodName(sim.param), ek_linearSolverName(sim.param),
                                       sim.itersMax) +
                             nu_numberText(sim.param->lastError));
        } else if (out.failedWavelength > 0.0) {
            sim.sigma->error(sim.wavelengthFailure(out.failedWavelength, sim.Va * sim.norm.Vt,
                                                   out.began, out.failedReach));
        } else if (!out.started) {
            sim.sigma->error(L"QE spectrum not simulated: the dark state at Va = " +
                             ek_voltageText(sim.Va * sim.norm.Vt) +
                             L" V, from which every wavelength is solved, was not reached: " +
                             sim.reachedText());
        } else {
            // Every wavelength converged, and none gave a photocurrent the
            // sweep could take.
            sim.sigma->error(L"QE spectrum not simulated: every wavelength converged, and none "
                             L"gave an efficiency from 0 to 1 above the solver's noise (light "
                             L"below the absorption edge of the device, or a photocurrent lost in "
                             L"its dark current); what usually helps: wavelengths the device "
                             L"absorbs (Light.Start, Light.End), or a larger Light.Flux");
        }
        if (noJunction) {
            sim.sigma->error(L"No PN junction in the device: in this case, transport model "
                             L"applies only for low doping concentration");
        }
        *result = -1;
        return;
    }
    // Each failure line is followed by its own sigma reset, so every line is reported even after a
    // warning.
    ek_resetSigma(sim.sigma);
    warnUncheckedWavelengths(out);
    // Said whatever the warnings switch: the spectrum holds less than the
    // device file asked for.
    for (const std::wstring& line : out.failures.lines(L"[WARNING] ")) {
        sim.sigma->update(line.c_str(), 2);
        ek_resetSigma(sim.sigma);
    }
    sim.saveSweep(sim.SWEEP_QW, L"[SEND]QW:");
    wchar_t message[256] = {};
    sim.printEQE(true, message);
    // Toc counts from the Tic taken before the first attempt, so the duration includes a 0 V
    // repeat. The division by 1000 gives the seconds printed.
    const std::wstring seconds = nu_numberText(sim.param->Toc() / 1000.0);
    if (sim.sigma->isVerbose()) {
        const std::wstring line =
            L"[LIGHT]   QE spectrum simulated: duration: " + seconds + L" sec.\n";
        sim.sigma->update(line.c_str(), 0);
    }
    if (sim.sigma->debug) {
        sim.saveFlux();
        wchar_t head[192];
        std::swprintf(
            head, 192,
            L"[LIGHT]   QE spectrum simulated: method: %ls (%ls)   iters: %d   duration: ",
            ek_methodName(sim.param), ek_linearSolverName(sim.param), sim.itersMax);
        const std::wstring line =
            head + seconds + L" sec.   damp: " + nu_numberText(sim.param->damp) + L"   relerr: " +
            nu_numberText(sim.param->lastError) + L" (" + nu_numberText(sim.param->reltol) + L")\n";
        sim.sigma->update(line.c_str(), 0);
    }
    *result = sim.itersMax;
    // The last row's column 0 becomes lightState.wavelength, which saveDist prints in the file
    // header and the log. With 40 wavelengths the distribution file is number 41, the top of the
    // range setDistFormat sizes for count + 1.
    const int count = sim.SweepLight->getPoints();
    sim.lightState.wavelength = sim.SweepLight->getData(0, count - 1);
    // Distribution files are numbered as in a bias sweep: 1 the
    // equilibrium, row i + 1 for sweep row i; here the last wavelength,
    // whose state the sweep ends in.
    sim.saveDist(L"[SEND]EN:", sim.TAG_EN, count + 1, sim.TAG_QW);
}
