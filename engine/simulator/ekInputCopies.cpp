// Copies of the inputs of a run in its output folder: the device file, the
// Lua scripts it names (with the modules they require), the spectrum, bias,
// mesh and guess files, and the device file rewritten to name the copies,
// so the run can be repeated from the output folder alone.
#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "ElecDevice.h"
#include "ekContact.h"
#include "ekExcitation.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekInput.h"
#include "ekLayer.h"
#include "ekResultWriter.h"
#include "ekRunFiles.h"
#include "ekRunInputs.h"
#include "ekSimulator.h"
#include "LuaEngineCore.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

constexpr size_t FOLDER_MAX = 991;
// The largest file a run reads (a model script) is the largest it copies.
constexpr size_t COPY_BYTES_MAX = static_cast<size_t>(LuaEngineCore::SCRIPT_BYTES_MAX);

// The per-layer scripts in the order they are copied; MODEL_COUNT stands
// for the optical index script, which the layer keeps as a region.
struct ScriptCopy {
    int kind;
    const wchar_t* suffix;
};
constexpr ScriptCopy SCRIPT_COPIES[] = {
    {ekLayer::MODEL_MOBILITY, L"_mobility"},
    {ekLayer::MODEL_BANDGAP, L"_bandgap"},
    {ekLayer::MODEL_DOPING, L"_doping"},
    {ekLayer::MODEL_TRAP, L"_trap"},
    {ekLayer::MODEL_PERMITTIVITY, L"_permittivity"},
    {ekLayer::MODEL_RECOMBINATION, L"_recombination"},
    {ekLayer::MODEL_COUNT, L"_index"},
    {ekLayer::MODEL_LATTICE, L"_lattice"},
};

std::wstring folderOf(const wchar_t* path)
{
    const std::wstring text = path != nullptr ? path : L"";
    const size_t separator = text.find_last_of(L"/\\");
    return separator == std::wstring::npos ? std::wstring() : text.substr(0, separator + 1);
}

// Rewriting the copy must never touch the input itself, whatever way the
// two paths are spelled.
bool isSameFile(const wchar_t* a, const std::wstring& b)
{
    std::wstring left = a != nullptr ? a : L"";
    std::wstring right = b;
    for (std::wstring* text : {&left, &right}) {
        std::replace(text->begin(), text->end(), L'\\', L'/');
    }
    if (left == right) {
        return true;
    }
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(kov_toUtf8(left)),
                                                  std::filesystem::path(kov_toUtf8(right)), error);
    return !error && same;
}

bool isNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_';
}

// The module names a Lua text requires, wherever the call stands on its
// line ("local h = require \"helper\"", "require('a.b')", "require [[c]]"):
// each as the file it loads below a module folder, dots read as folder
// separators as the loader does, ".lua" added. A name that is no plain
// module name (a path, "..") is left out: the loader refuses it too.
std::vector<std::wstring> requiredModules(const std::wstring& text)
{
    static const std::wstring WORD = L"require";
    std::vector<std::wstring> names;
    for (size_t at = text.find(WORD); at != std::wstring::npos; at = text.find(WORD, at + 1)) {
        if ((at > 0 &&
             (isNameCharacter(text[at - 1]) || text[at - 1] == L'.' || text[at - 1] == L':')) ||
            (at + WORD.size() < text.size() && isNameCharacter(text[at + WORD.size()]))) {
            continue;
        }
        size_t i = at + WORD.size();
        const auto skipBlanks = [&text, &i] {
            while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) {
                ++i;
            }
        };
        skipBlanks();
        if (i < text.size() && text[i] == L'(') {
            ++i;
            skipBlanks();
        }
        if (i >= text.size()) {
            break;
        }
        std::wstring close;
        if (text[i] == L'"' || text[i] == L'\'') {
            close = std::wstring(1, text[i]);
            ++i;
        } else if (text.compare(i, 2, L"[[") == 0) {
            close = L"]]";
            i += 2;
        } else {
            continue;
        }
        const size_t end = text.find(close, i);
        if (end == std::wstring::npos) {
            continue;
        }
        std::wstring name = text.substr(i, end - i);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".lua") == 0) {
            name.resize(name.size() - 4);
        }
        const bool plain = !name.empty() && name.size() <= 128 && name.front() != L'.' &&
                           name.back() != L'.' && name.find(L"..") == std::wstring::npos &&
                           std::all_of(name.begin(), name.end(), [](wchar_t c) {
                               return isNameCharacter(c) || c == L'-' || c == L'.';
                           });
        if (!plain) {
            continue;
        }
        std::replace(name.begin(), name.end(), L'.', L'/');
        name += L".lua";
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

// The folders the run's Lua loader takes modules from, in its order.
std::vector<std::wstring> moduleFolders(const ElecDevice* device, const wchar_t* inputFile)
{
    std::vector<std::wstring> folders;
    const LuaEngineCore* engine = device != nullptr ? device->getLuaEngine() : nullptr;
    if (engine != nullptr) {
        for (const std::string& folder : engine->moduleFolders()) {
            folders.push_back(kov_toWide(folder));
        }
    }
    if (folders.empty()) {
        folders.push_back(folderOf(inputFile));
    }
    return folders;
}

// A module of the run: where the loader finds it and its name below the
// module folder.
struct Module {
    std::wstring source;
    std::wstring name;
};

// The modules the script loads, and those they load in turn, each found
// where the run's loader finds it (the first module folder that holds
// it), so that the copy is the file the run ran.
std::vector<Module> modulesOf(const wchar_t* script, const std::vector<std::wstring>& folders)
{
    std::vector<Module> modules;
    std::vector<std::wstring> texts = {script != nullptr ? script : L""};
    for (size_t next = 0; next < texts.size(); ++next) {
        std::string bytes;
        if (!kov_readWholeFileW(texts[next].c_str(), COPY_BYTES_MAX, &bytes, nullptr)) {
            continue;
        }
        for (const std::wstring& name : requiredModules(kov_toWide(bytes))) {
            const bool known = std::any_of(modules.begin(), modules.end(),
                                           [&name](const Module& m) { return m.name == name; });
            for (size_t f = 0; !known && f < folders.size(); ++f) {
                const std::wstring source = folders[f] + name;
                if (kov_fileExistsW(source.c_str()) >= 1) {
                    modules.push_back({source, name});
                    texts.push_back(source);
                    break;
                }
            }
        }
    }
    return modules;
}

// Why the copy at target may not be written in this run (empty: it may).
std::wstring whyNoCopy(const std::wstring& target)
{
    const ekRunFiles* run = ekRunFiles::active();
    if (run == nullptr) {
        return {};
    }
    std::string disk = kov_toUtf8(target);
    kov_normalizeSeparatorsA(disk.data());
    return kov_toWide(run->whyNotOurs(disk));
}

// Whether the file at path holds exactly bytes.
bool holdsSame(const std::wstring& path, const std::string& bytes)
{
    std::string there;
    return kov_readWholeFileW(path.c_str(), COPY_BYTES_MAX, &there, nullptr) && there == bytes;
}

// Copies source to target through the safe replace: a planted link under
// the copy's name is replaced, never followed, and a copy cut short by a
// full disk never stands under the final name. The source is read whole
// and at once, as every file of a run, so no FIFO, device or kernel file
// is copied; one that cannot be read is said, and no copy stands for it.
// A copy onto the file itself stands already. A file of the user's under
// the copy's name is kept, with a warning: the copy is not written. The
// device copy then names the input itself; a module, though, is found by
// its name, so a run of the copies loads the user's file in its place,
// which the warning says (a file that holds the module's very text needs
// no word).
bool copyWhole(const wchar_t* source, const std::wstring& target, nuSigma* sigma,
               bool module = false)
{
    if (isSameFile(source, target)) {
        return true;
    }
    const std::wstring notOurs = whyNoCopy(target);
    if (!notOurs.empty()) {
        std::string text;
        if (module && kov_readWholeFileW(source, COPY_BYTES_MAX, &text, nullptr) &&
            holdsSame(target, text)) {
            return true;
        }
        const std::wstring consequence =
            module ? ek_format(L"a run of the copies loads that file, not the module \"%ls\" "
                               L"this run loaded",
                               source)
                   : ek_format(L"the copies name \"%ls\" instead", source);
        sigma->update(ek_format(L"[WARNING] input copy \"%ls\" not written: a file of that name "
                                L"stands there and is kept (%ls); %ls\n",
                                target.c_str(), notOurs.c_str(), consequence.c_str())
                          .c_str(),
                      2);
        ek_resetSigma(sigma);
        return false;
    }
    std::string bytes;
    std::wstring why;
    if (!kov_readWholeFileW(source, COPY_BYTES_MAX, &bytes, &why)) {
        sigma->update(ek_format(L"[WARNING] input copy \"%ls\" not written: %ls %ls\n",
                                target.c_str(), source, why.c_str())
                          .c_str(),
                      2);
        ek_resetSigma(sigma);
        return false;
    }
    FILE* f = ekResult::open(target, &why);
    if (f == nullptr) {
        ekResult::logCannotOpen(sigma, target, why);
        return false;
    }
    // A failed write is said by the close.
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return ekResult::close(f, sigma);
}

// Where the copies of a run go: the output folder, the device file, the
// folders the run's modules come from and the channel that reports a
// failed copy.
struct CopyTarget {
    std::wstring folder;
    const wchar_t* inputFile;
    std::vector<std::wstring> moduleFolders;
    nuSigma* sigma;
};

// Copies an existing file to the output folder as "simulinput" + suffix;
// copyPath (ekSimulator::PATH_SIZE) receives the copy's name. False when
// there is nothing to copy or the copy failed.
bool copyInput(const CopyTarget& to, const wchar_t* source, const wchar_t* suffix,
               wchar_t* copyPath)
{
    if (source == nullptr || source[0] == 0 || kov_fileExistsW(source) < 1) {
        return false;
    }
    std::wstring target = to.folder + L"simulinput";
    target += suffix;
    if (!copyWhole(source, target, to.sigma)) {
        return false;
    }
    // The copy of the device file names its side files by their bare names,
    // which the engine takes from the device file's folder: the output
    // folder can be moved and still repeat the run.
    kov_copyW(copyPath, ekSimulator::PATH_SIZE, (std::wstring(L"simulinput") + suffix).c_str());
    return true;
}

// Copies modules into the output folder under their names below the
// module folder, where a run of the copies finds them.
void copyModules(const CopyTarget& to, const std::vector<Module>& modules)
{
    for (const Module& module : modules) {
        const std::wstring target = to.folder + module.name;
        if (isSameFile(module.source.c_str(), target)) {
            continue;
        }
        // A module in a subfolder keeps its place below the copy.
        std::error_code error;
        const std::filesystem::path copy(kov_toUtf8(target));
        std::filesystem::create_directories(copy.parent_path(), error);
        copyWhole(module.source.c_str(), target, to.sigma, true);
    }
}

// Each input file of the run in the order of its copy, with the suffix of
// its copy ("simulinput" + suffix; empty for the modules, which keep their
// names), whether it is a Lua script, and what points the device copy (or
// the excitation and the simulator) at the copy (null when registering).
struct InputFile {
    const wchar_t* source;
    std::wstring suffix;
    bool script;
    std::function<void(const wchar_t*)> rename;
};

void forEachInput(ekSimulator* sim, const ElecDevice* device, ElecDevice* copy,
                  ekExcitation* excitation, const std::function<void(const InputFile&)>& visit)
{
    for (int i = 0; device != nullptr && i < device->getLayerCount(); ++i) {
        const ekLayer* layer = device->getLayer(i);
        ekLayer* copied = copy != nullptr ? copy->getLayer(i) : nullptr;
        if (layer == nullptr) {
            continue;
        }
        const std::wstring number = L"_layer" + std::to_wstring(i + 1);
        for (const ScriptCopy& entry : SCRIPT_COPIES) {
            const bool index = entry.kind == ekLayer::MODEL_COUNT;
            const wchar_t* script =
                index ? (layer->isIndexScript() ? layer->getIndexScript() : nullptr)
                      : layer->getScript(static_cast<ekLayer::ModelKind>(entry.kind));
            visit({script, entry.suffix + number + L".lua", true,
                   [copied, index, entry](const wchar_t* name) {
                       if (copied == nullptr) {
                           return;
                       }
                       if (index) {
                           copied->updateIndexScript(name, false);
                       } else {
                           copied->updateScript(static_cast<ekLayer::ModelKind>(entry.kind), name,
                                                false);
                       }
                   }});
        }
        // An index table file is an input too: without it the copy could
        // not be run from the output folder alone.
        if (layer->getIndexModel() == ekRegion::INDEX_FILE) {
            visit({layer->getIndexFile(), L"_index" + number + L".nk", false,
                   [copied](const wchar_t* name) {
                       if (copied != nullptr) {
                           copied->updateIndexFile(name, false);
                       }
                   }});
        }
    }
    struct ContactCopy {
        const ekContact* source;
        ekContact* copied;
        const wchar_t* suffix;
    };
    for (const ContactCopy& contact :
         {ContactCopy{device != nullptr ? device->getAnode() : nullptr,
                      copy != nullptr ? copy->getAnode() : nullptr, L"_anodeindex.lua"},
          ContactCopy{device != nullptr ? device->getCathode() : nullptr,
                      copy != nullptr ? copy->getCathode() : nullptr, L"_cathodeindex.lua"}}) {
        if (contact.source == nullptr || !contact.source->isIndexScript()) {
            continue;
        }
        ekContact* copied = contact.copied;
        visit(
            {contact.source->getIndexScript(), contact.suffix, true, [copied](const wchar_t* name) {
                 if (copied != nullptr) {
                     copied->updateIndexScript(name, false);
                 }
             }});
    }
    if (excitation == nullptr) {
        return;
    }
    visit({excitation->getBiasFilename(), L"_bias.txt", false, [excitation](const wchar_t* name) {
               kov_copyW(excitation->biasFilename, ekExcitation::FILENAME_SIZE, name);
           }});
    visit({excitation->getLightFilename(), L"_light.txt", false,
           [excitation](const wchar_t* name) { excitation->setLightFilename(name); }});
    visit({sim->getMeshFilename(), L"_mesh.txt", false,
           [sim](const wchar_t* name) { sim->setMeshFilename(name); }});
    visit({sim->getInitialGuessFilename(), L"_guess.txt", false,
           [sim](const wchar_t* name) { sim->setInitialGuessFilename(name); }});
}

}  // namespace

void ek_registerRunInputs(const wchar_t* inputFile, ekSimulator* sim, const ElecDevice* device,
                          ekExcitation* excitation, ekRunFiles& files)
{
    const auto add = [&files](const wchar_t* path) {
        if (path != nullptr && path[0] != 0) {
            files.addInput(kov_toUtf8(path));
        }
    };
    add(inputFile);
    const std::vector<std::wstring> folders = moduleFolders(device, inputFile);
    forEachInput(sim, device, nullptr, excitation, [&](const InputFile& input) {
        add(input.source);
        if (input.script && input.source != nullptr) {
            for (const Module& module : modulesOf(input.source, folders)) {
                add(module.source.c_str());
            }
        }
    });
}

void ekSimulator::saveFiles(ekExcitation* excitation)
{
    if (isBlocked()) {
        return;
    }
    ek_resetSigma(sigma);
    // The distribution numbers start here; the earlier run's files stay
    // until this run's stand.
    clearOutput();
    const CopyTarget target{
        std::wstring(output.folder, std::min(std::wcslen(output.folder), FOLDER_MAX)),
        output.inputFile, moduleFolders(device, output.inputFile), sigma};
    const std::wstring copyPath = target.folder + L"simulinput.kovra";
    // A run of the copy itself, from its folder, reads the copies: they stay.
    if (isSameFile(output.inputFile, copyPath) || !copyWhole(output.inputFile, copyPath, sigma) ||
        device == nullptr || excitation == nullptr) {
        return;
    }
    std::unique_ptr<ElecDevice> copy(new (std::nothrow) ElecDevice(sigma, param));
    if (copy == nullptr || !copy->copy(device) || !sigma->isOK()) {
        return;
    }
    // The run's own file names are lent to the writer and given back after.
    const std::wstring biasFile = excitation->getBiasFilename();
    const std::wstring lightFile = excitation->getLightFilename();
    const std::wstring meshFile = MeshFilename;
    const std::wstring guessFile = InitialGuessFilename;
    wchar_t name[PATH_SIZE];
    forEachInput(this, device, copy.get(), excitation, [&](const InputFile& input) {
        // The source may be the very name the rename changes.
        const std::wstring source = input.source != nullptr ? input.source : L"";
        if (!copyInput(target, source.c_str(), input.suffix.c_str(), name)) {
            return;
        }
        input.rename(name);
    });
    bool saved = false;
    std::unique_ptr<ekInput> writer(new (std::nothrow) ekInput(ekInput::SECTIONCOUNT));
    if (writer != nullptr) {
        // The copy sends its results to its own folder.
        const std::wstring outDir = param->outDir;
        kov_copyW(param->outDir, sizeof param->outDir / sizeof param->outDir[0], L".");
        std::wstring why;
        FILE* f = ekResult::open(copyPath, &why);
        if (f == nullptr) {
            ekResult::logCannotOpen(sigma, copyPath, why);
        } else if (writer->save(f, this, copy.get(), excitation, sigma, param)) {
            saved = ekResult::close(f, sigma);
        } else {
            // The device could not be written out (said at level 1): the
            // run fails, and no copy stands for it.
            ekResult::discard(f);
        }
        kov_copyW(param->outDir, sizeof param->outDir / sizeof param->outDir[0], outDir.c_str());
    }
    copy.reset();
    kov_copyW(excitation->biasFilename, ekExcitation::FILENAME_SIZE, biasFile.c_str());
    excitation->setLightFilename(lightFile.c_str());
    setMeshFilename(meshFile.c_str());
    setInitialGuessFilename(guessFile.c_str());
    if (saved && sigma->isVerbose()) {
        sigma->update(
            ek_format(L"[INFO]    input file saved to \"%ls\"\n", copyPath.c_str()).c_str(), 0);
    }
}

void ek_copyRunModules(ekSimulator* sim, const ElecDevice* device, ekExcitation* excitation)
{
    const ekRunFiles* run = ekRunFiles::active();
    if (sim == nullptr || run == nullptr) {
        return;
    }
    const wchar_t* inputFile = sim->getInputFile();
    const CopyTarget target{
        std::wstring(sim->getOutputDir(), std::min(std::wcslen(sim->getOutputDir()), FOLDER_MAX)),
        inputFile, moduleFolders(device, inputFile), sim->getSigma()};
    // Only beside copies this run wrote: a run of the copies themselves
    // finds its modules where they are.
    std::string copyPath = kov_toUtf8(target.folder + L"simulinput.kovra");
    kov_normalizeSeparatorsA(copyPath.data());
    if (!run->isHeld(copyPath)) {
        return;
    }
    // First every module file the run's loader read, whatever spelling of
    // require asked for it, from the folder it was found in; then those the
    // scripts name plainly that no call of this run required (a branch not
    // taken), found as the loader would find them.
    std::vector<Module> modules;
    const auto add = [&modules](const std::wstring& source, const std::wstring& name) {
        const bool known = std::any_of(modules.begin(), modules.end(),
                                       [&name](const Module& m) { return m.name == name; });
        if (!known) {
            modules.push_back({source, name});
        }
    };
    const LuaEngineCore* engine = device != nullptr ? device->getLuaEngine() : nullptr;
    if (engine != nullptr) {
        for (const LuaEngineCore::ModuleFile& read : engine->modulesRead()) {
            add(kov_toWide(read.folder + read.file), kov_toWide(read.file));
        }
    }
    forEachInput(sim, device, nullptr, excitation, [&](const InputFile& input) {
        if (input.script && input.source != nullptr && input.source[0] != 0) {
            for (const Module& module : modulesOf(input.source, target.moduleFolders)) {
                add(module.source, module.name);
            }
        }
    });
    copyModules(target, modules);
}
