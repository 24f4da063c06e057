// The run entry: one call runs one device file from end to end. It creates
// the run's objects, reads the file, prepares the output folder, sets up
// bias, light and mesh, runs one kind of run (quantum-efficiency sweep,
// equilibrium, voltage sweep) with its two fallbacks, and hands the result
// names back.
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include "ElecDevice.h"
#include "ElecSweep.h"
#include "ekDamping.h"
#include "ekExcitation.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekInput.h"
#include "ekResultWriter.h"
#include "ekRunEntry.h"
#include "ekRunFiles.h"
#include "ekRunFolders.h"
#include "ekRunInputs.h"
#include "ekRunSteps.h"
#include "ekSimulator.h"
#include "ekSolvePasses.h"
#include "ekcore.h"
#include "kovSignalFiles.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// Tolerance of each point of a quantum-efficiency sweep.
constexpr double QE_TOLERANCE = 0.001;

enum class RunKind { None, QuantumEfficiency, Equilibrium, Bias };

// What the run operation of step 11 did, for the re-mesh and the names.
struct Outcome {
    RunKind kind = RunKind::None;
    bool fellBack = false;  // equilibrium in place of a light-less QE sweep
    bool qeResult = false;  // the QE sweep produced its file
    bool biasRun = false;   // a voltage source was swept
    bool jinfReached = false;
    bool jsupReached = false;
};

void configureChannel(ekRun& run, const ekRunRequest& request)
{
    nuSigma* sigma = run.sigma;
    sigma->reset();
    sigma->comm = request.comm;
    sigma->debug = request.debug;
    sigma->nowarn = request.nowarn;
    sigma->setOutputType(request.verbose ? nuSigma::OUTPUT_VERBOSE_LOG : 0);
    // The log is named once the output folder is known; what is said
    // before (the reading of the device file) goes to it first.
    sigma->keepLinesUntilLogOpens();
    sigma->version = 108;
    sigma->summaryFilename = request.summaryFile;
    run.param->reset();
    run.param->mesh = nuParam::MESH_LAYER;
    run.param->dampMode = EK_DAMP_POTENTIAL | EK_DAMP_FERMI_RELATIVE;
}

bool createObjects(ekRun& run, const std::wstring& inputFolder, const ekRunRequest& request)
{
    run.device = new (std::nothrow) ElecDevice(run.sigma, run.param, L"SolarCell", L"SolarCell",
                                               inputFolder.empty() ? nullptr : inputFolder.c_str());
    if (run.device == nullptr) {
        run.sigma->reportNoMemory();
        return false;
    }
    if (!run.device->isValid()) {
        return false;  // the device has said what it lacked
    }
    run.simulator = request.makeSimulator ? request.makeSimulator(run.sigma, run.param)
                                          : new (std::nothrow) ekSimulator(run.sigma, run.param);
    run.input = new (std::nothrow) ekInput(ekInput::SECTIONCOUNT);
    run.excitation = new (std::nothrow) ekExcitation(run.sigma);
    if (run.simulator == nullptr || run.input == nullptr || run.excitation == nullptr) {
        run.sigma->reportNoMemory();
        return false;
    }
    run.excitation->reset();
    return true;
}

bool loadDevice(ekRun& run, const wchar_t* inputFile)
{
    int line = -1;
    if (run.input->load(inputFile, run.simulator, run.device, run.excitation, run.sigma, run.param,
                        &line)) {
        return true;
    }
    // The reader reports its refusals; a refusal it left unexplained still
    // needs a line, or the user would see a failed run without a reason.
    if (run.sigma->err == 0) {
        run.sigma->error(L"invalid input data");
    }
    return false;
}

// The numerical settings the solves run with, named by their keys: a run
// is read back from its log. The solver is named as asked and as it runs.
void logNumericSettings(const ekRun& run)
{
    const nuParam* param = run.param;
    if (!run.sigma->isVerbose()) {
        return;
    }
    const wchar_t* asked = nuParam::iterativeSolverName(param->solver & nuParam::SOLVER_MASK);
    std::wstring line = L"[INFO]    numerical settings: Numeric.Method = ";
    line += ek_methodName(param);
    line += L", Numeric.InnermostSolver = ";
    line += asked != nullptr ? asked : param->getSolverLinsysName();
    line += L" (the linear solver that runs: ";
    line += ek_linearSolverName(param);
    line += L"), Numeric.Tol = " + nu_numberText(param->reltolSet) + L", Numeric.Damp = " +
            nu_numberText(param->damp) + L"\n";
    run.sigma->update(line.c_str(), 0);
}

// The one bias a quantum-efficiency sweep runs at (V), from what the file
// gives, and said: Voltage.Start of a sweep (the reader warns of its End
// and Step), the first voltage of a bias file (its other voltages warned
// here, with the line of Voltage.Source), 0 V without a voltage source.
double qeVoltage(const ekRun& run)
{
    const ElecSweep* bias = run.simulator->getSweepBias();
    const bool fromFile = (run.biasType & ekExcitation::BIAS_ON_MASK) == ekExcitation::BIAS_FILE;
    double volts = run.isBiasOn() ? run.Vstart : 0.0;
    if (fromFile && bias != nullptr && bias->getPoints() > 0) {
        volts = bias->getData(0, 0) * run.simulator->getNorm().Vt;
    }
    if (fromFile) {
        const int others = bias != nullptr ? bias->getPoints() - 1 : 0;
        run.sigma->update(
            ek_format(L"[WARNING] at line %d: Voltage.Source = \"%ls\": a "
                      L"quantum-efficiency sweep runs at one bias, the first "
                      L"voltage of the file, %ls V; its other %d voltage%ls not "
                      L"used\n",
                      run.excitation->biasSourceLine, run.biasFile.c_str(),
                      ek_voltageText(volts).c_str(), others, others == 1 ? L" is" : L"s are")
                .c_str(),
            2);
        ek_resetSigma(run.sigma);
    }
    if (fromFile || run.isBiasOn() || run.sigma->isVerbose()) {
        const wchar_t* source = fromFile         ? L" V (the first voltage of the bias file)\n"
                                : run.isBiasOn() ? L" V (Voltage.Start)\n"
                                                 : L" V (no voltage source)\n";
        run.sigma->update(
            (L"[LIGHT]   quantum-efficiency sweep at Va = " + ek_voltageText(volts) + source)
                .c_str(),
            0);
    }
    return volts;
}

bool isPerLayerMesh(const nuParam* param) { return param->mesh == nuParam::MESH_LAYER; }

// A run that converged nothing on the per-layer mesh gets one more attempt
// on a uniform mesh (never after a stop).
bool canRemesh(const ekRun& run)
{
    // Short of memory, a finer uniform mesh would only run shorter.
    return !run.simulator->isStopped() && run.simulator->getConvergedCount() < 1 &&
           isPerLayerMesh(run.param) && !run.sigma->isOutOfMemory();
}

// Step 11: the one operation of the run. False ends the run; true goes on
// to the re-mesh check and the names.
bool runOperation(ekRun& run, Outcome& outcome)
{
    ekSimulator* sim = run.simulator;
    nuSigma* sigma = run.sigma;
    // A failure of the device summary or the input copies ends the run
    // here; only the operation's own failure may lead to the re-mesh.
    if (run.isFailed()) {
        return false;
    }
    if (run.isLightOn() && run.sweep) {
        outcome.kind = RunKind::QuantumEfficiency;
        // A sweep of wavelengths solves each point to its own looser
        // tolerance; the file's stays the one a failure quotes beside it.
        run.param->reltol = QE_TOLERANCE;
        run.param->setDamp(0.2);
        if (sigma->isVerbose()) {
            sigma->update((L"[INFO]    a quantum-efficiency sweep solves with tolerance " +
                           nu_numberText(QE_TOLERANCE) + L" and damping 0.2\n")
                              .c_str(),
                          0);
        }
        if (sim->getSweepLight() == nullptr) {
            return false;
        }
        sim->setDistFormat(sim->getSweepLight()->getPoints());
        const double Va = qeVoltage(run);
        int r = sim->sweepQE(Va);
        if (r == -7 && ek_isZero(Va)) {
            // No usable light at 0 V: the equilibrium is all there is to solve.
            sim->setDistFormat(1);
            r = sim->setEquilibrium();
            outcome.fellBack = true;
            if (sim->isStopped() || sigma->err != 0 || r < 0) {
                return false;
            }
        } else if (sim->isStopped() || sigma->err != 0 || (r < 0 && r != -7)) {
            return false;
        } else if (r == -7) {
            // Nothing was solved: say why, or the run would end without a word.
            sigma->update(L"[WARNING] no usable light for the quantum-efficiency sweep: the photon "
                          L"flux through the anode is below 1000 1/cm2/s\n",
                          2);
        }
        outcome.qeResult = r > 0 && !outcome.fellBack;
        return true;
    }
    // On the per-layer mesh a run that converges nothing is tried again on
    // a uniform mesh: the first attempt's failure is said only when no
    // second attempt follows.
    if (isPerLayerMesh(run.param)) {
        sim->holdFailures();
    }
    if (run.equilibriumOnly) {
        outcome.kind = RunKind::Equilibrium;
        sim->setDistFormat(1);
        const int r = sim->setEquilibrium();
        if (sim->isStopped()) {
            return false;
        }
        return canRemesh(run) || (sigma->err == 0 && r >= 0);
    }
    if (run.isBiasOn() || ekExcitation::isMonoLight(run.lightType)) {
        outcome.kind = RunKind::Bias;
        if (sim->getSweepBias() == nullptr) {
            return false;
        }
        sim->setDistFormat(sim->getSweepBias()->getPoints());
        const int r =
            sim->sweepBias(run.Jinf, run.Jsup, &outcome.jinfReached, &outcome.jsupReached);
        if (sim->isStopped()) {
            return false;
        }
        // A run that converged nothing on a per-layer mesh goes on to the
        // re-mesh; any other failure ends here.
        if (!canRemesh(run) && (sigma->err != 0 || r < 0)) {
            return false;
        }
        if (outcome.jinfReached || outcome.jsupReached) {
            const bool low = outcome.jinfReached;
            const std::wstring line =
                std::wstring(low ? L"[INFO]    Jinf (" : L"[INFO]    Jsup (") +
                nu_numberText(low ? run.Jinf : run.Jsup) + L" A/cm2) reached\n";
            sigma->update(line.c_str(), 0);
        }
        outcome.biasRun = run.isBiasOn();
    }
    return true;
}

// Step 12: when nothing converged on the per-layer mesh, the run is
// repeated once on a uniform mesh. The failed operation has raised the
// error flag by then; it is cleared, or the second attempt could not run.
void remeshIfNothingConverged(ekRun& run, Outcome& outcome)
{
    ekSimulator* sim = run.simulator;
    if (outcome.kind == RunKind::QuantumEfficiency || outcome.kind == RunKind::None ||
        !canRemesh(run)) {
        return;
    }
    ek_resetSigma(run.sigma);
    sim->releaseFailures(false);
    if (run.sigma->isVerbose()) {
        run.sigma->update(L"[INFO]    non-optimal mesh: switching to the uniform mesh...\n", 0);
    }
    run.param->setMesh(nuParam::MESH_UNIFORM);
    ek_runMeshSetup(run);
    if (run.isFailed()) {
        return;
    }
    if (outcome.kind == RunKind::Equilibrium) {
        sim->setEquilibrium();
    } else if (outcome.kind == RunKind::Bias) {
        sim->sweepBias(run.Jinf, run.Jsup, &outcome.jinfReached, &outcome.jsupReached);
        outcome.biasRun = run.isBiasOn();
    }
}

// A stopped run fails; the reason is said whatever the verbosity, or a user
// without -verbose would see a failed run without a word.
void reportStop(ekRun& run)
{
    if (run.simulator->stopRequested()) {
        run.sigma->error(L"simulation stopped by the user");
    }
}

// A run that converged but gave up the file of its result (every point, or
// an early one, out of the range a file takes: said above by its writer)
// has no result and fails; false after saying so. (The quantum-efficiency
// file leaves out a point it cannot take and is never given up.)
bool reportMissingResult(const ekRun& run, const Outcome& outcome)
{
    const ekSimulator* sim = run.simulator;
    const wchar_t* missing = nullptr;
    if (outcome.kind == RunKind::Equilibrium || outcome.fellBack) {
        missing = sim->isGivenUp(ekSimulator::TAG_EE) ? L"the equilibrium distribution" : nullptr;
    } else if (outcome.biasRun) {
        missing = sim->isGivenUp(ekSimulator::TAG_JV) ? L"the J-V characteristic (simulout_jv.txt)"
                                                      : nullptr;
    }
    if (missing == nullptr) {
        return true;
    }
    run.sigma->error(std::wstring(L"the run has no result: ") + missing +
                     L" was not written, its values lying outside the range a result file takes "
                     L"(said above)");
    return false;
}

// Step 13: the names of the files this kind of run made.
void handBackNames(const ekRun& run, const Outcome& outcome, const ekRunRequest& request)
{
    const ekSimulator* sim = run.simulator;
    kov_copyW(request.filenameEE, EK_FILENAME_SIZE, sim->getFilenameEE());
    if (outcome.kind == RunKind::Equilibrium || outcome.fellBack) {
        return;
    }
    kov_copyW(request.filenameEN, EK_FILENAME_SIZE, sim->getFilenameEN());
    if (outcome.biasRun) {
        kov_copyW(request.filenameJV, EK_FILENAME_SIZE, sim->getFilenameJV());
        kov_copyW(request.filenameCV, EK_FILENAME_SIZE, sim->getFilenameCV());
    } else if (outcome.qeResult) {
        kov_copyW(request.filenameQW, EK_FILENAME_SIZE, sim->getFilenameQW());
    }
}

// The run's new files replace the earlier run's, unless a file could not
// be written whole or a signal ended the run: then they are given up and
// the earlier files stay. (A stop asked for through the exchange file
// keeps what the run solved, as its files say.)
bool finishFiles(ekRun& run)
{
    if (run.files == nullptr) {
        return true;
    }
    bool ok = true;
    // The modules go with the copies once the run has loaded all it
    // loads: a require a later point or a branch makes is among them.
    if (!run.sigma->outputLost && !nu_stopRequested()) {
        ek_copyRunModules(run.simulator, run.device, run.excitation);
    }
    if (run.sigma->outputLost || nu_stopRequested()) {
        run.files->abandon();
        run.sigma->update(L"[INFO]    the files of this run are given up: the output folder "
                          L"keeps the files of the earlier run as they were\n",
                          0);
    } else {
        ok = run.files->commit(run.sigma);
    }
    ekRunFiles::setActive(nullptr);
    return ok;
}

// Steps 2 to 13 on a run whose channel and settings exist.
bool runWhole(ekRun& run, const ekRunRequest& request)
{
    configureChannel(run, request);

    const std::wstring inputFolder = ek_inputFolder(request.inputFile);
    if (!createObjects(run, inputFolder, request) || !loadDevice(run, request.inputFile)) {
        return false;
    }
    if (request.adjustSettings) {
        request.adjustSettings(*run.param);
    }

    std::wstring folder, log;
    if (!ek_outputFolder(request.inputFile, inputFolder, run.param, run.sigma, &folder, &log)) {
        return false;
    }
    // The folder is checked before it is locked: the lock is a file in it,
    // and a folder the run refuses gets nothing of the run.
    if (!ekResult::outputPathsValid(folder.c_str(), log.c_str(), run.sigma)) {
        return false;
    }
    // Before anything in the folder is removed or written.
    run.folderLock = ek_lockOutputFolder(folder, run.sigma);
    if (run.folderLock < 0) {
        return false;
    }
    // From here on the run touches only files of its own in the folder.
    std::string disk = kov_toUtf8(folder);
    kov_normalizeSeparatorsA(disk.data());
    run.files = std::make_unique<ekRunFiles>(disk);
    run.files->removeStaleTemporaries();
    ekRunFiles::setActive(run.files.get());
    ek_registerRunInputs(request.inputFile, run.simulator, run.device, run.excitation, *run.files);
    run.simulator->setPath(request.inputFile, folder.c_str(), log.c_str());
    if (run.isFailed()) {
        return false;
    }
    run.exchangeFile = kov_toUtf8(run.sigma->commFilename);
    kov_normalizeSeparatorsA(run.exchangeFile.data());
    kov_listForSignal(run.exchangeFile.c_str());

    ek_runReadSettings(run);
    logNumericSettings(run);
    if (!ek_runApplyBias(run) || !ek_runApplyLight(run) || !ek_runMesh(run)) {
        return false;
    }

    run.simulator->saveDevice();
    run.simulator->saveFiles(run.excitation);
    Outcome outcome;
    if (!runOperation(run, outcome)) {
        run.simulator->releaseFailures(true);
        reportStop(run);
        return false;
    }
    remeshIfNothingConverged(run, outcome);
    run.simulator->releaseFailures(true);
    if (run.simulator->isStopped()) {
        reportStop(run);
        return false;
    }

    // A file the run could not write whole (a full disk) has said so in an
    // error line; the steps since may have cleared the error flag, and a
    // run with lost output is no success, however well it converged.
    if (run.sigma->outputLost) {
        return false;
    }
    // Points solved before memory ran short are kept in their files, as
    // after a stop; the run itself failed.
    if (run.sigma->reportIfOutOfMemory()) {
        return false;
    }
    const bool converged = run.simulator->getConvergedCount() > 0;
    if (converged && !reportMissingResult(run, outcome)) {
        return false;
    }
    if (request.plot != nullptr) {
        *request.plot = converged && run.param->plot;
    }
    if (converged) {
        handBackNames(run, outcome, request);
    }
    return converged;
}

}  // namespace

bool ek_runSimulation(const ekRunRequest& request)
{
    ekRun run;
    run.sigma = new (std::nothrow) nuSigma();
    if (run.sigma == nullptr) {
        // No channel to say it through.
        std::fputs(NU_NO_MEMORY_LINE, stdout);
        std::fflush(stdout);
        return false;
    }
    run.param = new (std::nothrow) nuParam();
    if (run.param == nullptr) {
        run.sigma->reportNoMemory();
        return false;
    }
    // A file-size limit makes a write fail (EFBIG), which is said and
    // leaves the earlier results whole, instead of ending the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    bool ok = false;
    // A container of the engine that cannot grow (a work vector, a text)
    // throws: the run ends with the memory line, wherever that happened.
    try {
        ok = runWhole(run, request);
    } catch (const std::bad_alloc&) {
        run.sigma->reportNoMemory();
        ok = false;
    }
    try {
        ok = finishFiles(run) && ok;
    } catch (const std::bad_alloc&) {
        run.sigma->reportNoMemory();
        ok = false;
    }
    std::signal(SIGXFSZ, previous == SIG_ERR ? SIG_DFL : previous);
    return ok;
}

bool ek_simulate(const wchar_t* inputFile, bool debug, bool comm, bool verbose, bool* plot,
                 bool nowarn, wchar_t* filenameEE, wchar_t* filenameEN, wchar_t* filenameCV,
                 wchar_t* filenameJV, wchar_t* filenameQW, const wchar_t* summaryFile)
{
    ekRunRequest request;
    request.inputFile = inputFile;
    request.debug = debug;
    request.comm = comm;
    request.verbose = verbose;
    request.plot = plot;
    request.nowarn = nowarn;
    request.filenameEE = filenameEE;
    request.filenameEN = filenameEN;
    request.filenameCV = filenameCV;
    request.filenameJV = filenameJV;
    request.filenameQW = filenameQW;
    request.summaryFile = summaryFile;
    return ek_runSimulation(request);
}
