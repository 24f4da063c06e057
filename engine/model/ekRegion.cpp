// ekRegion: life cycle, material names, index sources and getIndex. The
// index table parser lives in ekRegionIndexData.cpp.
#include "ekRegion.h"

#include <cwchar>
#include <string>

#include "ekHelpers.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// One ternary alloy and its two binary end members, looked up by updateAlloy.
struct AlloyPair {
    const wchar_t* alloy;
    const wchar_t* memberAC;
    const wchar_t* memberBC;
};

// The ternary alloys the engine interpolates, with their end members.
constexpr AlloyPair ALLOYS[] = {
    {L"AlGaN", L"AlN", L"GaN"},    {L"InGaN", L"InN", L"GaN"}, {L"AlGaAs", L"AlAs", L"GaAs"},
    {L"InGaAs", L"InAs", L"GaAs"}, {L"InGaP", L"InP", L"GaP"}, {L"SiGe", L"Si", L"Ge"},
};

// Upper bound for one message line including the error tag that the sigma adds, so boundedLine
// leaves room for that tag.
constexpr size_t MESSAGE_LINE_MAX = 255;

// Messages that carry a user text are cut like the fixed message buffers.
std::wstring boundedLine(const wchar_t* prefix, const wchar_t* text)
{
    // A null text counts as empty, so only the prefix is kept.
    std::wstring line = prefix;
    line += text ? text : L"";
    // The cut keeps room for the tag: a 20-character prefix plus a 300-character path gives 320
    // characters, cut to 255 minus the tag length.
    if (line.size() > MESSAGE_LINE_MAX - nuSigma::ERROR_TAG.size()) {
        line.resize(MESSAGE_LINE_MAX - nuSigma::ERROR_TAG.size());
    }
    return line;
}

}  // namespace

ekRegion::ekRegion(nuSigma* s) : sigma(s)
{
    // reset leaves the script and file names alone, so the constructor is what starts them empty.
    indexScript[0] = L'\0';
    indexFile[0] = L'\0';
    indexScriptGraded = true;
    luaEngine = nullptr;
    // reset sets every other member, including the constant index and INDEX_CONSTANT as the model.
    reset();
}

ekRegion::~ekRegion() { releaseResources(); }

void ekRegion::reset()
{
    kov_copyW(name, NAME_SIZE, DEFAULT_NAME);
    group = GROUP_DEFAULT;
    pos = 0;
    thickness = 0.0;
    indexN = 1.0;
    indexK = 0.0;
    kov_copyW(material, MATERIAL_SIZE, L"Mx");
    materialAC[0] = L'\0';
    materialBC[0] = L'\0';
    indexModel = INDEX_CONSTANT;
    // The engine belongs to the device; reset only forgets the pointer.
    luaEngine = nullptr;
}

void ekRegion::releaseResources()
{
    // Frees both the spectrum arrays and the index table with its text.
    releaseSpectrum();
    releaseDataIndex();
}

// Without a sigma, or with an error already pending, updates and lookups stop at once.
bool ekRegion::isBlocked() const { return sigma == nullptr || sigma->err != 0; }

void ekRegion::reportError(const std::wstring& what) const
{
    if (sigma) {
        sigma->error(what);
    }
}

void ekRegion::reportInfo(const wchar_t* text) const
{
    if (sigma) {
        sigma->update(text, 0);
    }
}

// ---- spectrum ---------------------------------------------------------------

bool ekRegion::assignSpectrum(int count)
{
    // Accepts 1 to SPECTRUM_MAX values; any earlier spectrum is dropped first, even when the new
    // allocation then fails.
    if (sigma == nullptr || count < 1 || count > SPECTRUM_MAX) {
        return false;
    }
    releaseSpectrum();
    spectrumWavelength = sigma->mallocDbl(static_cast<size_t>(count));
    spectrumValue = sigma->mallocDbl(static_cast<size_t>(count));
    // If only one of the two allocations succeeded, both are released and the count stays 0.
    if (spectrumWavelength == nullptr || spectrumValue == nullptr) {
        releaseSpectrum();
        return false;
    }
    spectrumCount = count;
    // The acquired count starts again, so isIndexSpectrumAcquired is false until the new spectrum
    // has been filled.
    spectrumAcquired = 0;
    return true;
}

void ekRegion::releaseSpectrum()
{
    if (sigma) {
        if (spectrumWavelength) {
            sigma->freeDbl(&spectrumWavelength);
        }
        if (spectrumValue) {
            sigma->freeDbl(&spectrumValue);
        }
    }
    // The pointers and counts are cleared whether or not a sigma was there to free them.
    spectrumWavelength = nullptr;
    spectrumValue = nullptr;
    spectrumCount = 0;
    spectrumAcquired = 0;
}

bool ekRegion::setIndexFromSpectrum(int i, double wavelength, double value)
{
    // Each accepted call adds one to the acquired count, whatever index it writes, so after count
    // accepted calls further calls are refused until assignSpectrum.
    if (spectrumWavelength == nullptr || spectrumValue == nullptr || i < 0 || i >= spectrumCount ||
        spectrumAcquired >= spectrumCount) {
        return false;
    }
    spectrumWavelength[i] = wavelength;
    spectrumValue[i] = value;
    ++spectrumAcquired;
    return true;
}

bool ekRegion::getIndexFromSpectrum(int i, double* wavelength, double* value) const
{
    if (spectrumWavelength == nullptr || spectrumValue == nullptr || i < 0 || i >= spectrumCount ||
        wavelength == nullptr || value == nullptr) {
        return false;
    }
    *wavelength = spectrumWavelength[i];
    *value = spectrumValue[i];
    return true;
}

bool ekRegion::isIndexSpectrumAcquired() const
{
    // True once as many values were set as were allocated; a spectrum never assigned is never
    // acquired.
    return spectrumCount >= 1 && spectrumAcquired >= spectrumCount;
}

// ---- index sources ------------------------------------------------------------

bool ekRegion::updateIndexnk(double n, double k)
{
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    // A refused pair would otherwise silently leave the previous index in
    // place while the run goes on with it.
    if (!(n > 0.0 && n < 100.0) || !(k >= 0.0 && k < 100.0)) {
        // The earlier n and k stay, and the error stops later updates through isBlocked.
        reportError(L"invalid optical index (n, k)");
        return false;
    }
    indexN = n;
    indexK = k;
    return true;
}

bool ekRegion::updateIndexSource(const wchar_t* newName, bool report, wchar_t* target,
                                 const wchar_t* suffix, size_t minLength, uint8_t model,
                                 const wchar_t* invalidFormat)
{
    // Passing the stored buffer itself leaves the source and model unchanged.
    if (newName == target) {
        return true;
    }
    if (isBlocked()) {
        return false;
    }
    ek_resetSigma(sigma);
    // Before any check, the target is cleared and the model falls back to constant, so a refused
    // name leaves no half-set source.
    target[0] = L'\0';
    indexModel = INDEX_CONSTANT;
    // An empty or null name clears this source and succeeds.
    if (newName == nullptr || newName[0] == L'\0') {
        return true;
    }
    const size_t length = wcslen(newName);
    if (length >= PATH_SIZE) {
        reportError(L"invalid index filename");
        return false;
    }
    // minLength counts the suffix: with 5, "ab.nk" and "x.lua" are accepted, but "a.nk" is not.
    if (length >= minLength && kov_endsWith(newName, suffix)) {
        kov_copyW(target, PATH_SIZE, newName);
        indexModel = model;
    } else if (report) {
        reportError(boundedLine(invalidFormat, newName));
    }
    // With report false, an unsuitable name returns false without an error line.
    return indexModel == model;
}

bool ekRegion::updateIndexFile(const wchar_t* newName, bool report)
{
    // Shares the model byte with updateIndexScript, so choosing a file resets a script model to
    // constant and the reverse.
    return updateIndexSource(newName, report, indexFile, L".nk", 5, INDEX_FILE,
                             L"invalid index file: ");
}

bool ekRegion::updateIndexScript(const wchar_t* newName, bool report)
{
    return updateIndexSource(newName, report, indexScript, L".lua", 5, INDEX_LUA,
                             L"invalid index model: ");
}

void ekRegion::setIndexScript(const wchar_t* newName)
{
    if (newName == indexScript) {
        return;
    }
    // A plain copy, with no suffix check and no change of the index model.
    kov_copyW(indexScript, PATH_SIZE, newName);
}

void ekRegion::copyIndexSource(const ekRegion* source)
{
    if (source == nullptr || source == this || isBlocked()) {
        return;
    }
    kov_copyW(indexFile, PATH_SIZE, source->indexFile);
    kov_copyW(indexScript, PATH_SIZE, source->indexScript);
    indexModel = source->indexModel;
    // The table is parsed again from the other region's text, not copied as columns; if parsing
    // fails, the index model falls back to constant.
    if (source->indexText != nullptr && source->indexTextSize > 0) {
        if (!takeDataIndex(source->indexText, source->indexTextSize, L"index data")) {
            indexModel = INDEX_CONSTANT;
        }
    } else {
        // Without source text, this region's own table is dropped so it matches the source.
        releaseDataIndex();
    }
}

bool ekRegion::getIndex(double z, double layerThickness, double bandgap, double wavelength,
                        double* n, double* k, bool report)
{
    if (isBlocked() || n == nullptr || k == nullptr) {
        return false;
    }
    if (indexModel == INDEX_LUA) {
        return getIndexLua(z, layerThickness, bandgap, wavelength, n, k, report);
    }
    // The constant model, a zero model and any combined bits all give the constant n and k.
    if (indexModel != INDEX_FILE && indexModel != INDEX_DATABASE) {
        *n = indexN;
        *k = indexK;
        return true;
    }
    // A file or database model with no valid parsed table quietly gives the constant index.
    if (indexWavelength == nullptr || indexDataN == nullptr || indexDataK == nullptr ||
        indexCount < INDEX_POINTS_MIN || indexCount > INDEX_POINTS_MAX) {
        *n = indexN;
        *k = indexK;
        return true;
    }
    interpolateDataIndex(wavelength, n, k);
    // The script's first-call flag is shared with the Lua path, so only the first table lookup is
    // reported.
    if (report && !indexScriptFirstCall && sigma->isVerbose()) {
        std::wstring line = indexModel == INDEX_DATABASE ? L"[INFO]    index from database (z = "
                                                         : L"[INFO]    index from file (z = ";
        line += nu_numberText(z) + L" um): (wl   n   k) = (" + nu_numberText(wavelength) + L"   " +
                nu_numberText(*n) + L"   " + nu_numberText(*k) + L")\n";
        reportInfo(line.c_str());
    }
    indexScriptFirstCall = true;
    return true;
}

void ekRegion::interpolateDataIndex(double wavelength, double* n, double* k)
{
    const int last = indexCount - 1;
    // Outside the table, the nearest end point is returned instead of extrapolating.
    if (wavelength <= indexWavelength[0]) {
        *n = indexDataN[0];
        *k = indexDataK[0];
        return;
    }
    if (wavelength >= indexWavelength[last]) {
        *n = indexDataN[last];
        *k = indexDataK[last];
        return;
    }
    // Optics asks wavelength after wavelength, so the bracket of the last
    // call is usually the answer or next to it.
    int i = indexCachePos;
    // A cache left from a table that was longer before is brought back to the start.
    if (i < 0 || i >= last) {
        i = 0;
    }
    // The forward walk stops at last - 1, so i + 1 always stays inside the table.
    while (i < last - 1 && wavelength >= indexWavelength[i + 1]) {
        ++i;
    }
    while (i > 0 && wavelength < indexWavelength[i]) {
        --i;
    }
    // Worked case: wavelengths 0.4, 0.5, 0.6, 0.7, 0.8 and a request for 0.65 leave i = 2 and t =
    // 0.5, so n and k come out halfway between rows 2 and 3.
    indexCachePos = i;
    // The divisor is never zero because the table's wavelengths strictly increase.
    const double t =
        (wavelength - indexWavelength[i]) / (indexWavelength[i + 1] - indexWavelength[i]);
    *n = indexDataN[i] + t * (indexDataN[i + 1] - indexDataN[i]);
    *k = indexDataK[i] + t * (indexDataK[i + 1] - indexDataK[i]);
}

// ---- material, thickness, names ------------------------------------------------

void ekRegion::updateMaterial(const wchar_t* newMaterial)
{
    // A null name is ignored, and the material's own buffer needs no copy.
    if (newMaterial == nullptr || newMaterial == material) {
        return;
    }
    kov_copyW(material, MATERIAL_SIZE, newMaterial);
    updateAlloy();
}

void ekRegion::updateAlloy()
{
    for (const AlloyPair& pair : ALLOYS) {
        // The match ignores case, so "algan" finds AlGaN, while the material keeps the spelling it
        // was given.
        if (wcscasecmp(material, pair.alloy) == 0) {
            kov_copyW(materialAC, MATERIAL_SIZE, pair.memberAC);
            kov_copyW(materialBC, MATERIAL_SIZE, pair.memberBC);
            // The whole group byte is replaced, including the low nibble an owner may use.
            group = GROUP_ALLOY;
            return;
        }
    }
}

void ekRegion::getMaterial(wchar_t* materialOut, wchar_t* acOut, wchar_t* bcOut) const
{
    if (materialOut) {
        kov_copyW(materialOut, NAME_SIZE, material);
    }
    if (acOut) {
        kov_copyW(acOut, NAME_SIZE, materialAC);
    }
    if (bcOut) {
        kov_copyW(bcOut, NAME_SIZE, materialBC);
    }
}

void ekRegion::updateThickness(double t)
{
    // Values outside 0 to 10000 um, and NaN, are ignored without an error.
    if (t >= 0.0 && t < 10000.0) {
        thickness = t;
    }
}

void ekRegion::getName(wchar_t* buffer) const
{
    if (buffer) {
        kov_copyW(buffer, NAME_SIZE, name);
    }
}

void ekRegion::setName(const wchar_t* newName)
{
    // A null name, or the name buffer itself, leaves the name unchanged.
    if (newName && newName != name) {
        kov_copyW(name, NAME_SIZE, newName);
    }
}
