// Device-file reader: what the user is told about a value. Every stored key
// remembers its line, so a value that is refused, changed or left unused
// can be reported with the line, the key and the text as written; and the
// files a device file names are found from the device file's own folder.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "ekInputReader.h"
#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekLimits.h"
#include "ekLuaModels.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// "/x", "\\x" and "C:x" name their own place; anything else is relative.
bool isAbsolute(const std::wstring& name)
{
    if (!name.empty() && isSeparator(name[0])) {
        return true;
    }
    return name.size() >= 2 && name[1] == L':' && std::iswalpha(name[0]);
}

}  // namespace

std::wstring ekInputReader::keyId(const wchar_t* section, const wchar_t* key)
{
    // Sections and keys match without regard to case.
    std::wstring id = std::wstring(section) + L'\n' + key;
    for (wchar_t& c : id) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return id;
}

int ekInputReader::keyLine(const wchar_t* section, const wchar_t* key) const
{
    const auto found = keyLines.find(keyId(section, key));
    if (found != keyLines.end()) {
        return found->second.line;
    }
    return headerLine(ekInput::sectionIndex(section));
}

std::wstring ekInputReader::written(const wchar_t* section, const wchar_t* key) const
{
    const auto found = keyLines.find(keyId(section, key));
    std::wstring value;
    if (found != keyLines.end()) {
        value = found->second.text;
    } else {
        text(section, key, &value);
    }
    return std::wstring(key) + L" = \"" + value + L"\"";
}

bool ekInputReader::refuseValue(const wchar_t* section, const wchar_t* key,
                                const std::wstring& accepted)
{
    const int line = keyLine(section, key);
    return fail(line, ek_format(L"invalid value at line %d: %ls (accepted: %ls)", line + 1,
                                written(section, key).c_str(), accepted.c_str()));
}

bool ekInputReader::refuseRule(const wchar_t* section, const KovRuleBreach& breach)
{
    const std::wstring key = kov_toWide(breach.key);
    // The other keys the file gives, each "Key" of this section, "Key of
    // Section" or Temperature of [Device], with their lines; one the file
    // leaves out takes its default, which the accepted words already name.
    std::wstring others;
    const std::string list = breach.others;
    size_t from = 0;
    while (from < list.size()) {
        size_t to = list.find(", ", from);
        if (to == std::string::npos) {
            to = list.size();
        }
        const std::string other = list.substr(from, to - from);
        from = to + 2;
        std::wstring otherKey = kov_toWide(other);
        std::wstring otherSection = section;
        const size_t of = other.find(" of ");
        if (of != std::string::npos) {
            otherKey = kov_toWide(other.substr(0, of));
            otherSection = kov_toWide(other.substr(of + 4));
        } else if (other == "Temperature") {
            otherSection = L"Device";
        }
        if (has(otherSection.c_str(), otherKey.c_str())) {
            others += ek_format(L"; %ls at line %d", kov_toWide(other).c_str(),
                                keyLine(otherSection.c_str(), otherKey.c_str()) + 1);
        }
    }
    return refuseValue(section, key.c_str(), kov_toWide(breach.accepted) + others);
}

void ekInputReader::changedValue(const wchar_t* section, const wchar_t* key,
                                 const std::wstring& used, const std::wstring& why) const
{
    const int line = keyLine(section, key);
    sigma->update(ek_format(L"[WARNING] at line %d: %ls changed to %ls (%ls)\n", line + 1,
                            written(section, key).c_str(), used.c_str(), why.c_str())
                      .c_str(),
                  2);
}

void ekInputReader::unusedValue(const wchar_t* section, const wchar_t* key,
                                const std::wstring& why) const
{
    const int line = keyLine(section, key);
    sigma->update(ek_format(L"[WARNING] at line %d: %ls is not used (%ls)\n", line + 1,
                            written(section, key).c_str(), why.c_str())
                      .c_str(),
                  2);
}

std::wstring ekInputReader::resolvePath(const std::wstring& name) const
{
    if (name.empty() || isAbsolute(name)) {
        return name;
    }
    const std::wstring input(fileName);
    const size_t separator = input.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        // The device file lies in the current folder. The path still names
        // that folder, so a side file's path has the same form (and the
        // same checks on its name) whichever way the device was named.
        return L"./" + name;
    }
    return input.substr(0, separator + 1) + name;
}

std::wstring ekInputReader::lookedFor(const std::wstring& path)
{
    if (const wchar_t* kind = kov_otherFileKindW(path.c_str())) {
        return path + L" is " + kind + L", not a regular file";
    }
    return L"looked for " + path;
}

bool ekInputReader::isThere(const std::wstring& path)
{
    return kov_fileExistsW(path.c_str()) != 0 || kov_otherFileKindW(path.c_str()) != nullptr;
}

bool ekInputReader::readableFile(const wchar_t* section, const wchar_t* key,
                                 const std::wstring& path)
{
    std::string bytes;
    std::wstring why;
    if (kov_readWholeFileW(path.c_str(), ekInput::sideFileBytes(key), &bytes, &why)) {
        return true;
    }
    const int line = keyLine(section, key);
    return fail(line, ek_format(L"file refused at line %d: %ls (%ls %ls)", line + 1,
                                written(section, key).c_str(), path.c_str(), why.c_str()));
}

bool ekInputReader::existingFile(const wchar_t* section, const wchar_t* key, std::wstring* path)
{
    std::wstring name;
    if (!text(section, key, &name)) {
        return false;
    }
    *path = resolvePath(name);
    if (!isThere(*path)) {
        const int line = keyLine(section, key);
        return fail(line, ek_format(L"file not found at line %d: %ls (looked for %ls)", line + 1,
                                    written(section, key).c_str(), path->c_str()));
    }
    // Something that is there but cannot be read as a file (a FIFO would
    // block the run, a folder yields nothing) is refused here, with its key.
    return readableFile(section, key, *path);
}

bool ekInputReader::scriptFile(const wchar_t* section, const wchar_t* key, std::wstring* path)
{
    std::wstring name;
    if (!text(section, key, &name)) {
        return false;
    }
    // Beside the device file first, then as written (from the current
    // folder), as the run looks for it.
    const std::wstring beside = resolvePath(name);
    const std::wstring& found = isThere(beside) || !isThere(name) ? beside : name;
    const int line = keyLine(section, key);
    if (!isThere(found)) {
        return fail(line, ek_format(L"model file not found at line %d: %ls (looked for %ls)",
                                    line + 1, written(section, key).c_str(), beside.c_str()));
    }
    if (!readableFile(section, key, found)) {
        return false;
    }
    if (!ek_isLuaScriptUsable(found.c_str())) {
        return fail(line, ek_format(L"not a model script at line %d: %ls (%ls has %lld bytes; a "
                                    L"script has %lld bytes to 64 MiB)",
                                    line + 1, written(section, key).c_str(), found.c_str(),
                                    kov_getFileSizeW(found.c_str()), EK_LUA_SCRIPT_MIN));
    }
    if (kov_isUtf16FileW(found.c_str())) {
        return fail(line,
                    ek_format(L"not a model script at line %d: %ls (%ls %ls)", line + 1,
                              written(section, key).c_str(), found.c_str(), KOV_UTF16_ADVICE));
    }
    *path = found;
    return true;
}

const KovKeyLimit& ekInputReader::limitOf(const wchar_t* section, const wchar_t* key)
{
    const KovKeyLimit* limit = kov_findKeyLimit(section, key);
    if (limit == nullptr) {
        // Only keys of the shared table are checked by range; a key missing
        // there is a fault of this program, not of the file.
        static constexpr KovKeyLimit NONE = {KovKeySection::DEVICE, "", false, 0.0, 0.0, "",
                                             KovOutside::OFFERED};
        return NONE;
    }
    return *limit;
}

bool ekInputReader::checkRange(const wchar_t* section, const wchar_t* key)
{
    const KovKeyLimit& limit = limitOf(section, key);
    double value = 0.0;
    if (limit.outside != KovOutside::REFUSE || !real(section, key, &value) ||
        (value >= limit.minimum && value <= limit.maximum)) {
        return true;
    }
    return refuseValue(section, key, kov_toWide(kov_rangeText(limit)));
}

bool ekInputReader::integerValue(const wchar_t* section, const wchar_t* key, long* out)
{
    std::wstring value;
    if (!text(section, key, &value)) {
        return true;
    }
    const KovKeyLimit& limit = limitOf(section, key);
    const std::wstring range = kov_toWide(kov_rangeText(limit));
    // The value arrives evaluated, so 100000 may read "1e+05": it is read
    // as a number, never by its leading digits.
    double given = 0.0;
    if (!ek_wholeNumber(value.c_str(), &given)) {
        return refuseValue(section, key, L"a whole number, " + range);
    }
    // A count is a whole number; a computed one such as 12.5 is rounded,
    // and the warning below says so.
    const double whole = std::round(given);
    double used = whole;
    if (whole < limit.minimum || whole > limit.maximum) {
        if (limit.outside == KovOutside::REFUSE) {
            return refuseValue(section, key, range);
        }
        used = std::clamp(whole, limit.minimum, limit.maximum);
    }
    *out = static_cast<long>(used);
    if (used != given) {
        changedValue(
            section, key, std::to_wstring(*out),
            (whole != given ? L"a count is a whole number; accepted: " : L"accepted: ") + range);
    }
    return true;
}

bool ekInputReader::checkNumberText(int section, int keyPosition)
{
    const wchar_t* name = currentSection->getName();
    const wchar_t* key = ekInput::SECTION[section].records[keyPosition].key;
    const KovKeyLimit* limit = kov_findKeyLimit(ekInput::SECTION[section].name, key);
    std::wstring value;
    if (limit == nullptr || !text(name, key, &value) || ek_wholeNumber(value.c_str(), nullptr)) {
        return true;
    }
    const std::wstring range = kov_toWide(kov_rangeText(*limit));
    return refuseValue(name, key, (limit->integer ? L"a whole number, " : L"a number, ") + range);
}

bool ekInputReader::checkWord(const wchar_t* section, const wchar_t* key)
{
    const KovKeyWords* words = kov_findKeyWords(section, key);
    std::wstring value;
    if (words == nullptr || words->other != KovOtherValue::REFUSED || !text(section, key, &value) ||
        kov_findWord(*words, value.c_str()) != nullptr) {
        return true;
    }
    std::wstring accepted;
    for (const KovWord& word : words->words) {
        if (word.spelling[0] == '\0') {
            continue;  // an empty value is accepted but not offered
        }
        accepted += (accepted.empty() ? L"" : L", ") + kov_toWide(word.spelling);
    }
    return refuseValue(section, key, accepted);
}

namespace {

// The minority lifetime (s) the dopant level gives a doped layer in low
// injection: the level's SRH rate with n1 = NC exp(-E/kT) / F (a donor; an
// acceptor's p1 from NV) is (p - p0) / (Taup (1 + n1/n)), n about N, with
// E and the lifetimes lowered by 1/(1 + N/Nr) as the run lowers them.
double dopantMinorityLifetime(const ekLayerInput& in, double temperature)
{
    const bool donor = in.dopantType == ekLevel::TYPE_DONOR;
    const double lowering = 1.0 / (1.0 + in.dopantN / in.dopantNr);
    const double band = (donor ? in.NC : in.NV) * std::pow(temperature / 300.0, 1.5);
    const double emission =
        band * std::exp(-in.dopantE * lowering / kov_thermalVoltage(temperature)) / in.dopantF;
    return (donor ? in.dopantTaup : in.dopantTaun) * lowering * (1.0 + emission / in.dopantN);
}

}  // namespace

bool ekInputReader::wordOf(const wchar_t* section, const wchar_t* key, std::string* meaning) const
{
    std::wstring value;
    if (!text(section, key, &value)) {
        return false;
    }
    const KovKeyWords* words = kov_findKeyWords(section, key);
    const char* found = words != nullptr ? kov_wordMeaning(*words, value.c_str()) : nullptr;
    *meaning = found != nullptr ? found : "";
    return true;
}

void ekInputReader::warnUnusedLayerKeys(int number, const ekLayerInput& in) const
{
    // The recombination of a doped layer goes through its dopant level, so
    // the layer's own lifetimes take no part in it.
    const bool model = !in.script[ekLayer::MODEL_DOPING].empty();
    const bool doped =
        in.dopantType != ekLevel::TYPE_NONE && (model || in.dopantN > ekLimits::LEVEL_DENSITY_MIN);
    if (!doped) {
        return;
    }
    const bool donor = in.dopantType == ekLevel::TYPE_DONOR;
    std::wstring level = donor ? L"Dopant.Taup (1 + n1/n), n1 = NC exp(-E/kT) / F"
                               : L"Dopant.Taun (1 + p1/p), p1 = NV exp(-E/kT) / F";
    if (!model) {
        level += L": " + nu_numberText(dopantMinorityLifetime(in, device->getT())) + L" s here";
    }
    const std::wstring why = ek_format(
        L"a doped layer recombines through its dopant level, at the level's energy: its %ls "
        L"lifetime is %ls; for a bulk lifetime give a trap at the intrinsic level (Trap1.E=0 "
        L"with Trap1.Taun and Trap1.Taup) and leave the dopant level out with "
        L"Dopant.Taun=1000 and Dopant.Taup=1000",
        donor ? L"hole" : L"electron", level.c_str());
    const std::wstring section = ek_format(L"Layer%01d", number);
    for (const wchar_t* key : {L"Taun", L"Taup"}) {
        if (has(section.c_str(), key)) {
            unusedValue(section.c_str(), key, why);
        }
    }
}

void ekInputReader::warnUrbachNotKept(int number, const ekLayerInput& in) const
{
    const std::wstring section = ek_format(L"Layer%01d", number);
    const wchar_t* s = section.c_str();
    struct Tail {
        const wchar_t* side;  // A or D
        double E, G;
    };
    for (const Tail& tail : {Tail{L"A", in.EA, in.GA}, Tail{L"D", in.ED, in.GD}}) {
        const std::wstring energyKey = std::wstring(L"Urbach.E") + tail.side;
        const std::wstring densityKey = std::wstring(L"Urbach.G") + tail.side;
        std::wstring key, rule;
        if (tail.E < ekLayer::URBACH_ENERGY_MIN) {
            key = energyKey;
            rule = energyKey + L" below " + nu_numberText(ekLayer::URBACH_ENERGY_MIN) + L" eV";
        } else if (tail.E * 0.5 * tail.G < ekLayer::URBACH_PRODUCT_MIN) {
            key = has(s, densityKey.c_str()) || !has(s, energyKey.c_str()) ? densityKey : energyKey;
            rule = energyKey + L" x " + densityKey + L" / 2 below " +
                   nu_numberText(ekLayer::URBACH_PRODUCT_MIN) + L" 1/cm3";
        } else {
            continue;
        }
        if (!has(s, key.c_str())) {
            return;  // the material's own values, which its table keeps
        }
        rule += L": the layer keeps its material's tail values, Urbach.EA of the absorption "
                L"edge among them";
        if (!in.urbach) {
            unusedValue(s, key.c_str(), rule);
            return;
        }
        sigma->update(
            ek_format(L"[WARNING] at line %d: %ls switches both Urbach tails off (%ls; for the "
                      L"other tail alone, give this one a density too small to matter, such as "
                      L"%ls=0.01, %ls=1e9, Urbach.Taun%ls=1000 and Urbach.Taup%ls=1000)\n",
                      keyLine(s, key.c_str()) + 1, written(s, key.c_str()).c_str(), rule.c_str(),
                      energyKey.c_str(), densityKey.c_str(), tail.side, tail.side)
                .c_str(),
            2);
        return;
    }
}
