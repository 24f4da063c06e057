// Device-file reader: the solver settings ([Numeric]) and where the results
// go ([Command]).
#include <algorithm>
#include <cwchar>

#include "ekLimits.h"
#include "ekMeshPointsRule.h"
#include "ekQuietWarnings.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekInputReader.h"
#include "ekOutputFolder.h"
#include "ekPointLimits.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// The numeric settings' setters and the file's table hold the same ranges.
constexpr bool sameRange(const char* key, double low, double high)
{
    const KovKeyLimit& limit = kov_keyLimit(KovKeySection::NUMERIC, key);
    return limit.minimum == low && limit.maximum == high;
}
static_assert(sameRange("Numeric.Points", ekLimits::DEVICE_POINTS_MIN,
                        ekLimits::DEVICE_POINTS_MAX));

}  // namespace

bool ekInputReader::applyNumeric()
{
    const wchar_t* s = L"Numeric";

    bool verbose = wasVerbose;
    std::wstring word;
    std::string meaning;
    if (!checkWord(s, L"Numeric.Verbose") || !checkWord(s, L"Numeric.SaveFull") ||
        !checkWord(s, L"Numeric.Method")) {
        return false;
    }
    if (wordOf(s, L"Numeric.Verbose", &meaning)) {
        if (meaning == "Yes") {
            sigma->setOutputType(nuSigma::OUTPUT_VERBOSE_LOG);
            verbose = true;
        } else if (meaning == "No") {
            sigma->setOutputType(0);
            verbose = false;
        }
    }
    if (wordOf(s, L"Numeric.SaveFull", &meaning)) {
        if (meaning == "Yes") {
            sigma->setSaveFull(true);
            if (verbose && !ek_quietWarningDropped(sigma, ekQuietWarning::FullSaving)) {
                sigma->update(L"[WARNING] setting Numeric.SaveFull to 'Yes' implies saving full "
                              L"output data for every applied voltage and excitation "
                              L"wavelength\n",
                              2);
                ek_resetSigma(sigma);
            }
        } else if (meaning == "No") {
            sigma->setSaveFull(false);
        }
    }
    if (wordOf(s, L"Numeric.Method", &meaning)) {
        if (meaning == "Newton") {
            param->method = nuParam::METHOD_NEWTON;
        } else if (meaning == "Gummel") {
            param->setSolverTransport(nuParam::METHOD_GUMMEL);
        }
    }
    long points = param->points;
    if (!integerValue(s, L"Numeric.Points", &points)) {
        return false;
    }
    param->points = static_cast<int>(points);
    if (wordOf(s, L"Numeric.Mesh", &meaning)) {
        if (meaning == "Layer") {
            param->mesh = nuParam::MESH_LAYER;
        } else if (meaning == "Uniform") {
            param->setMesh(nuParam::MESH_UNIFORM);
            if (!uniformMeshFits(s)) {
                return false;
            }
        } else {
            // Any other value names a mesh file, which must be there: the
            // per-layer mesh in its place would be a different run.
            std::wstring path;
            if (!existingFile(s, L"Numeric.Mesh", &path)) {
                return false;
            }
            simulator->setMeshFilename(path.c_str());
        }
    }
    if (wordOf(s, L"Numeric.Guess", &meaning) && text(s, L"Numeric.Guess", &word) &&
        kov_namesFile(*kov_findKeyWords(s, L"Numeric.Guess"), word.c_str())) {
        std::wstring path;
        if (!existingFile(s, L"Numeric.Guess", &path)) {
            return false;
        }
        simulator->setInitialGuessFilename(path.c_str());
    }
    double value = 0.0;
    if (!checkRange(s, L"Numeric.Tol") || !checkRange(s, L"Numeric.Damp")) {
        return false;
    }
    if (real(s, L"Numeric.Tol", &value)) {
        param->setReltol(value);
    }
    if (real(s, L"Numeric.Damp", &value)) {
        param->setDamp(value);
    }

    uint8_t solver = nuParam::SOLVER_DEFAULT;
    if (wordOf(s, L"Numeric.InnermostSolver", &meaning)) {
        // An iterative solver by name, with the ILU preconditioner.
        const uint8_t nibble = nuParam::iterativeSolverNibble(kov_toWide(meaning).c_str());
        if (nibble == 0) {
            const int at = keyLine(s, L"Numeric.InnermostSolver");
            return fail(at, ek_format(L"InnermostSolver not valid at line %d: %ls (innermost "
                                      L"solvers: bicgstab bicgstabl bicgsafe gmres fgmres minres "
                                      L"tfqmr bicrstab)",
                                      at + 1, written(s, L"Numeric.InnermostSolver").c_str()));
        }
        solver = static_cast<uint8_t>(nibble | nuParam::PRECONDITIONER_ILU);
    }
    param->solver = solver;
    return true;
}

bool ekInputReader::outputFolder(const std::wstring& name)
{
    // A folder named by the file is where the user will look for the
    // results: it is made when missing, and a folder that cannot be made
    // stops the run rather than the results going elsewhere.
    // '\' separates folders here as in every other file name of the file.
    std::wstring folder = resolvePath(name);
    kov_normalizeSeparatorsW(folder.data());
    const bool relative = !folder.empty() && folder[0] != L'/' && folder[0] != L'\\' &&
                          !(folder.size() >= 2 && folder[1] == L':');
    char current[1024];
    if (relative && kov_getCurrentDir(current, sizeof current)) {
        // A device file given by its bare name lies in the current folder,
        // and so does the folder it names: the rule on a folder's name
        // applies to the folder, not to the few characters written.
        folder = kov_toWide(current) + folder;
    }
    // A folder no run may fill (the root, too long a name) is refused
    // before it is made: nothing is made that the run would then refuse.
    if (!ekOutputFolder::isValidName(folder)) {
        const int at = keyLine(L"Command", L"Command.OutDir");
        return fail(at, ek_format(L"invalid output directory at line %d: %ls (the root folder "
                                  L"and names of more than %d characters are refused)",
                                  at + 1, written(L"Command", L"Command.OutDir").c_str(),
                                  static_cast<int>(ekOutputFolder::LENGTH_MAX)));
    }
    const int at = keyLine(L"Command", L"Command.OutDir");
    if (!kov_dirExistsW(folder.c_str())) {
        const std::wstring why = ekOutputFolder::make(folder);
        if (!why.empty()) {
            return fail(at, ek_format(L"cannot make the output folder at line %d: %ls (%ls: %ls)",
                                      at + 1, written(L"Command", L"Command.OutDir").c_str(),
                                      folder.c_str(), why.c_str()));
        }
        info(ek_format(L"[INFO]    output folder made: %ls\n", folder.c_str()));
    }
    // The results cannot go where no file can be made; said here with the
    // key rather than by the first file the run fails to write.
    const std::wstring why = ekOutputFolder::whyNoFiles(folder);
    if (!why.empty()) {
        return fail(at, ek_format(L"cannot make the output files at line %d: %ls (%ls: %ls)",
                                  at + 1, written(L"Command", L"Command.OutDir").c_str(),
                                  folder.c_str(), why.c_str()));
    }
    param->setOutDir(folder.c_str());
    return true;
}

bool ekInputReader::applyCommand()
{
    const wchar_t* s = L"Command";
    std::wstring word;
    std::string meaning;
    if (!checkWord(s, L"Command.OutDirDate") || !checkWord(s, L"Command.Plot")) {
        return false;
    }
    if (text(s, L"Command.OutDir", &word)) {
        if (word == L".") {
            // The folder of the device file, with its separator; a bare
            // file name lives in the current folder.
            const std::wstring input(fileName);
            const size_t separator = input.find_last_of(L"\\/");
            if (separator != std::wstring::npos) {
                param->setOutDir(input.substr(0, separator + 1).c_str());
            } else {
                char current[1024];
                if (kov_getCurrentDir(current, sizeof current)) {
                    param->setOutDir(kov_toWide(current).c_str());
                }
            }
        } else if (!word.empty() && !outputFolder(word)) {
            return false;  // empty: the run's own folder beside the device file
        }
    }
    if (wordOf(s, L"Command.OutDirDate", &meaning)) {
        if (meaning == "Yes") {
            param->setOutDirDate(true);
        } else if (meaning == "No") {
            param->setOutDirDate(false);
        }
    }
    if (wordOf(s, L"Command.Plot", &meaning)) {
        if (meaning == "Yes") {
            param->setPlot(true);
        } else if (meaning == "No") {
            param->setPlot(false);
        }
    }
    return true;
}

bool ekInputReader::uniformMeshFits(const wchar_t* section)
{
    double thickness = 0.0;
    double thinnest = 0.0;
    ek_layerExtent(device, &thickness, &thinnest);
    constexpr int MOST = ekLimits::DEVICE_POINTS_MAX;
    if (!ek_uniformMeshTooCoarse(thickness, thinnest, MOST)) {
        return true;
    }
    // Blamed on the count when the file gives one, else on the mesh choice.
    const wchar_t* key = has(section, L"Numeric.Points") ? L"Numeric.Points" : L"Numeric.Mesh";
    const int line = keyLine(section, key);
    return fail(line, ek_format(L"invalid value at line %d: %ls: ", line + 1,
                                written(section, key).c_str()) +
                          ek_uniformMeshRefusal(thickness, thinnest, MOST));
}
