// Device-file writer: the device, excitation and settings of a run as a
// device file that the reader loads back into the same device. The
// sections are first built in the configuration store ekInput inherits,
// then printed after the header and the variables.
#include <ctime>
#include <cwchar>
#include <memory>
#include <new>

#include "kovraVersion.h"
#include "ElecDevice.h"
#include "ekContact.h"
#include "ekExcitation.h"
#include "ekInput.h"
#include "ekInputWriter.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// The header check compares the first 12 characters of a stored header with this literal, which is
// its whole length, so any header that starts with it is kept as it is.
constexpr const wchar_t* FIRST_LINE = L"# Kovra <SL>";
constexpr const wchar_t* VERSION = KOVRA_VERSION_W;
constexpr const wchar_t* BUILD = KOVRA_BUILD_W;
// The format prints it right after BUILD, with no separator between them.
constexpr const wchar_t* PLATFORM = L"Linux";

// Reuses the device's own header when that header begins with the mandatory first line. Otherwise
// it builds a new header that carries the save time. It returns false when a write fails.
bool writeHeader(FILE* stream, const ElecDevice* device)
{
    const wchar_t* header = device->getHeader();
    // The header must be at least 13 characters long, one more than the literal, so a header that
    // is exactly the bare first line is replaced by a fresh one.
    if (header != nullptr && device->getHeaderLength() >= 13 &&
        std::wcsncmp(header, FIRST_LINE, 12) == 0) {
        // The stored header is written without its own trailing newline, so one is added to end
        // the line.
        return kov_FileWriteW(stream, header) && kov_FileWriteW(stream, L"\n");
    }
    // This stays empty when localtime_r fails, and the Saved line then ends with no time.
    wchar_t saved[64] = L"";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        std::wcsftime(saved, 64, L"%Y-%m-%d %H:%M:%S", &local);
    }
    wchar_t text[512];
    std::swprintf(text, 512,
                  L"%ls\n# The above first line is mandatory\n#\n# Kovra <Version %ls Build "
                  L"%ls%ls\n#\n# Saved: %ls \n",
                  FIRST_LINE, VERSION, BUILD, PLATFORM, saved);
    return kov_FileWriteW(stream, text);
}

// Writes one "$name=value" line per variable, so a name "Vbi" with value "0.7" gives "$Vbi=0.7". A
// variable whose name or value is null is skipped. A device with no variables writes nothing, not
// even the blank line.
bool writeVariables(FILE* stream, const ElecDevice* device)
{
    const int count = device->getVariableCount();
    if (count < 1) {
        return true;
    }
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const wchar_t* name = device->getVariableName(i);
        const wchar_t* value = device->getVariableValue(i);
        if (name == nullptr || value == nullptr) {
            continue;
        }
        // The write comes before "&& ok", so it still runs after an earlier failure; ok only
        // records that some line failed.
        ok = kov_FileWriteW(stream, (L"$" + std::wstring(name) + L"=" + value + L"\n").c_str()) &&
             ok;
    }
    return kov_FileWriteW(stream, L"\n") && ok;
}

// The checks and the sections of a save, before any file is touched: a
// device that cannot be saved leaves the file as it was.
bool fillForSave(ekInput& store, ekSimulator* simulator, ElecDevice* device,
                 ekExcitation* excitation, nuSigma* sigma, nuParam* param)
{
    // A sigma that already holds an error is left untouched and nothing is saved. Without a sigma
    // or param there is nowhere to report, so the call just returns false.
    if (sigma == nullptr || param == nullptr || sigma->err != 0) {
        return false;
    }
    // Clears the status before the device checks, so any error below is the only one reported.
    sigma->reset();
    if (device == nullptr || excitation == nullptr) {
        sigma->error(L"invalid device");
        return false;
    }
    if (device->getLayerCount() < 1) {
        sigma->error(L"invalid device (no layers)");
        return false;
    }
    // Drops the sections of any earlier load or save, so the file holds only what this device
    // gives.
    store.removeAll();
    ekInputWriter writer(store, simulator, device, excitation, sigma, param);
    // The writer fills the store's sections. Nothing is written to a file here.
    return writer.fillSections();
}

// The header, the variables, then the stored sections. Each step runs even after an earlier one
// failed, and any failure makes the whole result false.
bool writeSaved(const ekInput& store, FILE* stream, ElecDevice* device)
{
    bool ok = writeHeader(stream, device);
    ok = writeVariables(stream, device) && ok;
    return store.writeTo(stream) && ok;
}

}  // namespace

// The sections are filled before the name is checked, so a device error is reported ahead of a
// missing file name.
bool ekInput::save(const wchar_t* fileName, ekSimulator* simulator, ElecDevice* device,
                   ekExcitation* excitation, nuSigma* sigma, nuParam* param)
{
    if (!fillForSave(*this, simulator, device, excitation, sigma, param)) {
        return false;
    }
    if (fileName == nullptr || fileName[0] == L'\0') {
        sigma->error(L"device not saved: cannot create file");
        return false;
    }
    // Through the suite's safe replace: a file that cannot be written whole
    // stays as it was, and a read-only one is refused, never made writable.
    char reason[512] = "";
    // The wide name is passed as UTF-8. When the replace cannot begin, the library's reason text
    // goes into the error message.
    kov_Replacement* replacement =
        kov_replaceBeginA(kov_toUtf8(fileName).c_str(), 0, reason, sizeof reason);
    if (replacement == nullptr) {
        sigma->error(L"device not saved: cannot create file " + std::wstring(fileName) + L": " +
                     kov_toWide(reason));
        return false;
    }
    // A failed write abandons the replacement, so the partly written content never takes the
    // file's place.
    if (!writeSaved(*this, kov_replaceStream(replacement), device)) {
        kov_replaceAbandon(replacement);
        sigma->error(L"device not saved: cannot write file " + std::wstring(fileName));
        return false;
    }
    // A commit that returns 0 reports its reason, and the file is left as it was.
    if (kov_replaceCommit(replacement, reason, sizeof reason) == 0) {
        sigma->error(L"device not saved: cannot write file " + std::wstring(fileName) + L": " +
                     kov_toWide(reason) + L" (the file is kept as it was)");
        return false;
    }
    return true;
}

// Writes to a stream the caller opened and still owns: it is neither closed nor replaced, and
// lines written before a failure stay in it.
bool ekInput::save(FILE* stream, ekSimulator* simulator, ElecDevice* device,
                   ekExcitation* excitation, nuSigma* sigma, nuParam* param)
{
    if (!fillForSave(*this, simulator, device, excitation, sigma, param)) {
        return false;
    }
    if (stream == nullptr) {
        sigma->error(L"device not saved: cannot create file");
        return false;
    }
    if (!writeSaved(*this, stream, device)) {
        sigma->error(L"device not saved: cannot write file");
        return false;
    }
    return true;
}

// ---- sections -------------------------------------------------------------------

ekInputWriter::ekInputWriter(ekInput& store, ekSimulator* simulator, ElecDevice* device,
                             ekExcitation* excitation, nuSigma* sigma, nuParam* param)
    : store(store),
      simulator(simulator),
      device(device),
      excitation(excitation),
      sigma(sigma),
      param(param)
{
}

// Builds the sections in order: Device, Layer1 to LayerN, Anode, Cathode, Voltage, Light, Numeric,
// Command. A failed begin, layer or contact stops at once. A failed single value only clears ok,
// and that is checked once at the end.
bool ekInputWriter::fillSections()
{
    if (!begin(L"Device")) {
        return false;
    }
    addText(L"Name", device->getName());
    addNumber(L"Temperature", device->getT());
    addNumber(L"Polarization.Scale", device->getPolarizationScale());
    for (int i = 0; i < device->getLayerCount(); ++i) {
        // Layers are numbered from 1 in the file, so the layer at index 0 becomes Layer1.
        if (!addLayer(i + 1, device->getLayer(i))) {
            return false;
        }
    }
    if (!addContact(true) || !addContact(false)) {
        return false;
    }
    addVoltage();
    addLight();
    addNumeric();
    addCommand();
    if (!ok) {
        sigma->error(L"device not saved: invalid parameters");
        return false;
    }
    return true;
}

// Adds the section, sized by its record count in the section table, and makes it the target of
// every later add until the next begin.
bool ekInputWriter::begin(const wchar_t* name)
{
    currentSection =
        store.addSection(name, ekInput::sectionRecordCount(ekInput::sectionIndex(name)));
    if (currentSection == nullptr) {
        sigma->error(L"device not saved: invalid parameters");
        return false;
    }
    return true;
}

// A value added after a failed begin, or one the section refuses, clears ok; fillSections then
// rejects the save.
void ekInputWriter::add(const wchar_t* key, const std::wstring& value, bool quoted)
{
    if (currentSection == nullptr ||
        !currentSection->setValue(key, value.c_str(), nullptr, quoted)) {
        ok = false;
    }
}

void ekInputWriter::addText(const wchar_t* key, const wchar_t* value)
{
    // A null text is stored as an empty quoted value instead of being left out.
    add(key, value != nullptr ? value : L"", true);
}

void ekInputWriter::addNumber(const wchar_t* key, double value)
{
    add(key, nu_numberText(value, -1), false);
}

void ekInputWriter::addInteger(const wchar_t* key, int value)
{
    add(key, std::to_wstring(value), false);
}

// The section is added even when the device has no such contact, so the file then holds an empty
// Anode or Cathode section.
bool ekInputWriter::addContact(bool anode)
{
    const ekContact* contact = anode ? device->getAnode() : device->getCathode();
    // Contact keys carry the section name, for example "Anode.Phi".
    const std::wstring prefix = anode ? L"Anode." : L"Cathode.";
    if (!begin(anode ? L"Anode" : L"Cathode")) {
        return false;
    }
    if (contact == nullptr) {
        return true;
    }
    auto key = [&](const wchar_t* name) { return prefix + name; };
    addText(key(L"Type").c_str(), contact->isSchottky() ? L"Schottky" : L"Ohmic");
    addNumber(key(L"Phi").c_str(), contact->getPhi());
    // Velocities act on a Schottky contact only, and the reader warns
    // about them on an ohmic one: there they are written only when the
    // device file gave them, so the saved file says what its source said.
    const bool schottky = contact->isSchottky();
    // Compared exactly with the default, so any velocity that differs from it is kept on an ohmic
    // contact.
    if (schottky || contact->getRn() != ekContact::DEFAULT_VELOCITY) {
        addNumber(key(L"Rn").c_str(), contact->getRn());
    }
    if (schottky || contact->getRp() != ekContact::DEFAULT_VELOCITY) {
        addNumber(key(L"Rp").c_str(), contact->getRp());
    }
    if (contact->isTunnel()) {
        addText(key(L"Tunnel").c_str(), L"Yes");
    }
    addNumber(key(L"Thickness").c_str(), contact->getThickness());
    const bool metal = ekContact::isStandardMaterial(contact->getMaterial(), nullptr);
    if (metal) {
        addText(key(L"Material").c_str(), contact->getMaterial());
    }
    // A file takes precedence over a script, and only one of the two is written.
    if (contact->getIndexFile() != nullptr) {
        addText(key(L"Index.File").c_str(), contact->getIndexFile());
    } else if (contact->getIndexScript() != nullptr) {
        addText(key(L"Index.Model").c_str(), contact->getIndexScript());
    }
    // A metal brings its own index; any other contact keeps its constant
    // pair, which it falls back to without a usable file or script.
    if (!metal) {
        addNumber(key(L"Index.n").c_str(), contact->getIndexn());
        addNumber(key(L"Index.k").c_str(), contact->getIndexk());
    }
    // Boundary is written only when it was set, so a contact that was left unset reloads with its
    // default.
    if (contact->isBoundarySet()) {
        addText(key(L"Boundary").c_str(), contact->getBoundary() == ekContact::BOUNDARY_DIRICHLET
                                              ? L"Dirichlet"
                                              : L"Neumann");
    }
    return true;
}

void ekInputWriter::addVoltage()
{
    if (!begin(L"Voltage")) {
        return;
    }
    const uint8_t type = excitation->biasType;
    // When both bits are set, the sweep wins and the file name is not written.
    if (type & ekExcitation::BIAS_SWEEP) {
        addText(L"Voltage.Source", L"Sweep");
    } else if (type & ekExcitation::BIAS_FILE) {
        addText(L"Voltage.Source", excitation->biasFilename);
    } else {
        addText(L"Voltage.Source", L"None");
    }
    // A bias file gives the voltages: sweep values written beside it would
    // only be warned about as unused at every load of the copy.
    if (!(type & ekExcitation::BIAS_FILE) || (type & ekExcitation::BIAS_SWEEP)) {
        addNumber(L"Voltage.Start", excitation->Vstart);
        addNumber(L"Voltage.End", excitation->Vend);
        addNumber(L"Voltage.Step", excitation->Vstep);
    }
    // The current limits are written whatever the source is.
    addNumber(L"Voltage.Jinf", excitation->Jinf);
    addNumber(L"Voltage.Jsup", excitation->Jsup);
}

void ekInputWriter::addLight()
{
    if (!begin(L"Light")) {
        return;
    }
    const uint8_t type = excitation->lightType;
    // The source is chosen in this order: AM1.5, then file, then sweep, then mono, then none. The
    // first match wins.
    if (type & ekExcitation::LIGHT_AM15) {
        addText(L"Light.Source", L"AM1.5");
    } else if (type & ekExcitation::LIGHT_FILE) {
        addText(L"Light.Source", excitation->lightFilename);
    } else if (ekExcitation::isLightSweep(type)) {
        addText(L"Light.Source", L"Sweep");
    } else if (type & ekExcitation::LIGHT_MONO) {
        addText(L"Light.Source", L"Mono");
    } else {
        addText(L"Light.Source", L"None");
    }
    // The wavelength range and flux are written for every source, None included.
    addNumber(L"Light.Start", excitation->Wstart);
    addNumber(L"Light.End", excitation->Wend);
    addNumber(L"Light.Step", excitation->Wstep);
    addNumber(L"Light.Flux", excitation->flux[2]);
}

void ekInputWriter::addNumeric()
{
    if (!begin(L"Numeric")) {
        return;
    }
    // Verbose output and the log file share the output type: "No" switches
    // both off, so it is written only for a channel that has neither.
    if (sigma->isVerbose()) {
        addText(L"Numeric.Verbose", L"Yes");
    } else if (sigma->outputType == 0) {
        addText(L"Numeric.Verbose", L"No");
    }
    addText(L"Numeric.SaveFull", sigma->saveFull ? L"Yes" : L"No");
    addText(L"Numeric.Method", param->method == nuParam::METHOD_NEWTON ? L"Newton" : L"Gummel");
    // The point count is written only under these conditions; for example, 40 points is left out,
    // and the reader then applies its own default.
    if (param->mesh < 128 && param->points >= 50 && param->points <= 20000) {
        addInteger(L"Numeric.Points", param->points);
    }
    // A mesh file name from the simulator wins over the layer or uniform choice. Without a
    // simulator, only the mesh flag decides.
    const wchar_t* meshFile = simulator != nullptr ? simulator->getMeshFilename() : nullptr;
    if (meshFile != nullptr && meshFile[0] != L'\0') {
        addText(L"Numeric.Mesh", meshFile);
    } else if (param->mesh & nuParam::MESH_LAYER) {
        addText(L"Numeric.Mesh", L"Layer");
    } else {
        addText(L"Numeric.Mesh", L"Uniform");
    }
    const wchar_t* guess = simulator != nullptr ? simulator->getInitialGuessFilename() : nullptr;
    if (guess != nullptr && guess[0] != L'\0') {
        addText(L"Numeric.Guess", guess);
    }
    addNumber(L"Numeric.Tol", param->reltol);
    addNumber(L"Numeric.Damp", param->damp);
    // The direct solver has no name in a device file.
    if (const wchar_t* solver =
            nuParam::iterativeSolverName(param->solver & nuParam::SOLVER_MASK)) {
        addText(L"Numeric.InnermostSolver", solver);
    }
}

void ekInputWriter::addCommand()
{
    if (!begin(L"Command")) {
        return;
    }
    // The output folder is written when it is "." or a non-empty folder that exists at save time;
    // otherwise the key is left out.
    const wchar_t* outDir = param->outDir;
    if (std::wcscmp(outDir, L".") == 0 || (outDir[0] != L'\0' && kov_dirExistsW(outDir))) {
        addText(L"Command.OutDir", outDir);
    }
    addText(L"Command.OutDirDate", param->outDirDate ? L"Yes" : L"No");
    addText(L"Command.Plot", param->plot ? L"Yes" : L"No");
}
