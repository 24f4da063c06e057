// Device-file reader, first half: the file name, the mandatory first line,
// header comments, directives, variables, section headers and key lines,
// stored in the configuration store that ekInput inherits. The stored
// values are applied afterwards (ekInputApply*.cpp).
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekHelpers.h"
#include "ekInputReader.h"
#include "ekLimits.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

// readFirstLine compares the trimmed first line with this text exactly, letter case included. When
// it matches, the line also becomes the first line of the device header, and every header error
// message quotes it.
constexpr const wchar_t* FIRST_LINE = L"# Kovra <SL>";

// A variable's value ends at its first '@', or else '&', '?' or ':'.
void cutVariableValue(wchar_t* value)
{
    // The marks are tried in this order over the whole value, not by where they stand. For "2 & 3
    // @ x" the cut falls at '@' and leaves "2 & 3 ", even though '&' comes first; the caller trims
    // the trailing blank.
    for (wchar_t mark : {L'@', L'&', L'?', L':'}) {
        if (wchar_t* at = std::wcschr(value, mark)) {
            *at = L'\0';
            return;
        }
    }
}

// A key's value ends at its first '@' outside double quotes, so that a
// quoted name or path may hold one.
void cutKeyValue(wchar_t* value)
{
    // Each double quote flips the state. In "\"a@b\" @ note" only the second '@' cuts, which
    // leaves "\"a@b\" ". After an unmatched quote no '@' is cut, and handleKey then refuses the
    // odd quote count.
    bool quoted = false;
    for (wchar_t* c = value; *c != L'\0'; ++c) {
        if (*c == L'"') {
            quoted = !quoted;
        } else if (*c == L'@' && !quoted) {
            *c = L'\0';
            return;
        }
    }
}

// Keys whose values are words or names although their table types some of
// them as real numbers.
bool takesWords(const wchar_t* key, bool isText)
{
    if (isText) {
        return true;
    }
    // These keys are matched whole and without regard to case.
    for (const wchar_t* word : {L"Anode.Material", L"Cathode.Material", L"Cathode.Type",
                                L"Anode.Tunnel", L"Cathode.Tunnel", L"Dopant.Type"}) {
        if (kov_equalsNoCase(key, word)) {
            return true;
        }
    }
    // Accepts only ten-character keys of the form "TrapN.Type", such as "Trap3.Type". The fifth
    // character is not checked, and "Trap10.Type", having eleven characters, does not match here.
    return std::wcslen(key) == 10 && wcsncasecmp(key, L"Trap", 4) == 0 &&
           wcscasecmp(key + 5, L".Type") == 0;
}

// Letters two spellings differ by (case ignored): insertions, deletions
// and substitutions.
size_t editDistance(const wchar_t* a, const wchar_t* b)
{
    // Works as a one-row Levenshtein distance. For example, "Thikness" against "Thickness" gives
    // 1, one insertion.
    const size_t m = std::wcslen(a), n = std::wcslen(b);
    std::vector<size_t> row(n + 1);
    for (size_t j = 0; j <= n; ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= m; ++i) {
        // diagonal carries the previous row's value at j-1, which is the substitution cost. above
        // saves row[j] before it is overwritten so the next column can use it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= n; ++j) {
            const size_t above = row[j];
            const bool same = std::towlower(a[i - 1]) == std::towlower(b[j - 1]);
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[n];
}

// " (did you mean 'Key'?)" for a key of the section close to the one
// written, else a pointer to the reference of the keys.
std::wstring keyHint(int section, const wchar_t* key)
{
    // A position outside the table leaves records null, so the loop never runs and the reference
    // pointer is returned.
    const _ekRecord* records = section >= 0 && section < ekInput::SECTIONCOUNT
                                   ? ekInput::SECTION[section].records
                                   : nullptr;
    const wchar_t* best = nullptr;
    size_t bestDistance = 3;  // a typing slip, not another word
    // The record table of a section ends at the first entry with a null key.
    for (const _ekRecord* record = records; record != nullptr && record->key != nullptr; ++record) {
        const size_t distance = editDistance(key, record->key);
        // The strict comparison keeps only distances 0 to 2. On a tie, the first record in table
        // order wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = record->key;
        }
    }
    if (best != nullptr) {
        return std::wstring(L" (did you mean '") + best + L"'?)";
    }
    return L" (the keys of every section are listed in the device-file reference, "
           L"docs/device-file.md)";
}

// Listed in the unknown-section messages of handleSection.
constexpr const wchar_t* SECTION_NAMES =
    L"Device, Layer1 to Layer9, Anode, Cathode, Voltage, Light, Numeric, Command";

}  // namespace

// Each call builds a fresh reader, so no state is carried between loads except what the store and
// the passed objects keep. lineOut receives the failing line index for the caller.
bool ekInput::load(const wchar_t* fileName, ekSimulator* simulator, ElecDevice* device,
                   ekExcitation* excitation, nuSigma* sigma, nuParam* param, int* line)
{
    ekInputReader reader(*this, fileName, simulator, device, excitation, sigma, param, line);
    return reader.run();
}

ekInputReader::ekInputReader(ekInput& store, const wchar_t* fileName, ekSimulator* simulator,
                             ElecDevice* device, ekExcitation* excitation, nuSigma* sigma,
                             nuParam* param, int* lineOut)
    : store(store),
      fileName(fileName),
      simulator(simulator),
      device(device),
      excitation(excitation),
      sigma(sigma),
      param(param),
      lineOut(lineOut)
{
    // -1 marks a section position whose header has not appeared yet. handleSection fills in the
    // first line only.
    for (int& line : headerLines) {
        line = -1;
    }
}

bool ekInputReader::run()
{
    // A channel already holding an error refuses the load before sigma->reset() runs, so that
    // earlier error stays visible.
    if (sigma == nullptr || param == nullptr || sigma->err != 0) {
        return false;
    }
    sigma->reset();
    if (!checkArguments()) {
        return false;
    }

    // Read whole at once: a folder, a FIFO, a device or a kernel file under
    // the name is refused before a line is read.
    std::wstring why;
    // The reason for a refusal comes back in why and is put into the message after "it".
    FILE* stream = kov_FileOpenWholeW(fileName, ekLimits::DEVICE_FILE_BYTES_MAX, &why);
    if (stream == nullptr) {
        sigma->error(ek_format(L"cannot open input filename %ls (it %ls)", fileName, why.c_str()));
        return false;
    }
    // Captured before any line is read, because a line of the file may turn verbose output off;
    // finishMessage relies on this value.
    wasVerbose = sigma->isVerbose();
    bool ok = readFirstLine(stream) && readBody(stream);
    kov_FileClose(&stream);
    if (!ok) {
        return false;
    }

    // These checks run after the whole file is read. The line is set to 0 because no single line
    // is at fault.
    const int sections = store.getSectionCount();
    if (sections < 1) {
        setLineOut(0);
        sigma->error(L"input file not loaded: no section found");
        return false;
    }
    // handleSection already refuses the header that passes the capacity, so this catches only a
    // count reached some other way.
    if (sections > store.getCapacity()) {
        setLineOut(0);
        sigma->error(L"input file not loaded: too many sections");
        return false;
    }
    // apply (ekInputApply*.cpp) turns the stored values into the device, excitation, simulator and
    // settings. The closing message is shown only after it succeeds.
    if (!apply()) {
        return false;
    }
    finishMessage();
    return true;
}

bool ekInputReader::checkArguments()
{
    // One message covers all three objects the stored values are applied to.
    if (simulator == nullptr || device == nullptr || excitation == nullptr) {
        sigma->error(L"invalid semiconductor device");
        return false;
    }
    const size_t length = fileName != nullptr ? std::wcslen(fileName) : 0;
    // A null name counts as length 0 and is refused here with an empty one.
    if (length == 0 || length > 1016) {
        sigma->error(L"invalid input filename");
        return false;
    }
    // Used as the length of the suffix found, 0 when the name ends in neither extension.
    const size_t extension =
        std::max(ek_endsWithW(fileName, L".kovra"), ek_endsWithW(fileName, L".xml"));
    if (extension == 0) {
        sigma->error(ek_format(L"invalid input filename extension: %ls (valid "
                               L"extension: kovra)",
                               fileName));
        return false;
    }
    // Any name of at least one character before the extension will do,
    // "a.kovra" included.
    const size_t folderEnd = std::wstring(fileName).find_last_of(L"\\/");
    const size_t nameLength = folderEnd == std::wstring::npos ? length : length - folderEnd - 1;
    if (nameLength <= extension) {
        sigma->error(ek_format(L"invalid input filename: %ls (a name is needed before "
                               L"the extension)",
                               fileName));
        return false;
    }
    return true;
}

bool ekInputReader::readFirstLine(FILE* stream)
{
    std::vector<wchar_t> line(FIRST_LINE_SIZE, L'\0');
    bool nul = false;
    // A failed first read means the file holds no line at all.
    if (!kov_FileReadLineW(stream, line.data(), FIRST_LINE_SIZE, nullptr, &nul)) {
        setLineOut(0);
        sigma->error(L"invalid input file: it is empty (the first line of a device file is "
                     L"exactly \"" +
                     std::wstring(FIRST_LINE) + L"\")");
        return false;
    }
    if (nul) {
        setLineOut(0);
        // ASCII text saved as UTF-16 has a NUL beside each character, so such files get advice on
        // the encoding instead of the generic NUL message.
        if (kov_isUtf16FileW(fileName)) {
            sigma->error(L"invalid input file: " + std::wstring(fileName) + L" " +
                         KOV_UTF16_ADVICE);
            return false;
        }
        sigma->error(L"invalid input file: line 1 holds a NUL byte, which no text holds (a "
                     L"device file is text)");
        return false;
    }
    const int length = foConfig::trim(line.data());
    // trim returns the length after trimming, so blanks around the header line are allowed. The
    // text between them must match exactly.
    if (length < 3 || length > 1022 || std::wcscmp(line.data(), FIRST_LINE) != 0) {
        setLineOut(0);
        // A file starting with an XML declaration gets its own message, matching the .xml
        // extension that checkArguments lets through.
        if (std::wcsncmp(line.data(), L"<?xml", 5) == 0) {
            sigma->error(L"XML input file format not yet supported");
        } else {
            // The line found, cut short, beside the one expected.
            std::wstring found(line.data(), std::min<size_t>(std::wcslen(line.data()), 40));
            // The "..." marks a line longer than the 40 characters shown.
            if (std::wcslen(line.data()) > found.size()) {
                found += L"...";
            }
            sigma->error(ek_format(L"invalid input file header at line 1: \"%ls\" (the first "
                                   L"line of a device file is exactly \"%ls\")",
                                   found.c_str(), FIRST_LINE));
        }
        return false;
    }
    device->initHeader();
    device->addtoHeader(line.data());
    if (wasVerbose) {
        sigma->update((L"[INPUT]   loading... " + std::wstring(50, L'=') + L"\n").c_str(), 0);
    }

    store.removeAll();
    keyLines.clear();
    device->removeAllLayers();
    for (int& header : headerLines) {
        header = -1;
    }
    pending.clear();
    // -1 says no line is at fault yet.
    setLineOut(-1);
    headerBlock = true;
    return true;
}

bool ekInputReader::readBody(FILE* stream)
{
    std::vector<wchar_t> line(LINE_SIZE, L'\0');
    bool cut = false;
    bool nul = false;
    // currentLine is a 0-based index: index 1 is the second line of the file, which is why
    // messages print currentLine + 1. Lines past LAST_LINE_INDEX are never read, and no error is
    // given for them.
    for (currentLine = 1; currentLine <= LAST_LINE_INDEX; ++currentLine) {
        if (!kov_FileReadLineW(stream, line.data(), LINE_SIZE, &cut, &nul)) {
            break;
        }
        // The status carries the 0-based index of the line now being handled.
        sigma->status = currentLine;
        if (nul) {
            return fail(currentLine, ek_format(L"invalid syntax at line %d: a NUL byte, which no "
                                               L"text holds (a device file is text)",
                                               currentLine + 1));
        }
        if (cut) {
            // A comment may be cut harmlessly; any other line would lose
            // part of its value or be misread.
            const wchar_t* first = line.data();
            // Leading blanks are skipped so that an indented comment is still recognised when it
            // is cut.
            while (kov_isBlank(*first)) {
                ++first;
            }
            if (*first != L'#' && *first != L';') {
                return fail(currentLine,
                            ek_format(L"invalid syntax at line %d: line too long (a "
                                      L"line holds at most %d characters)",
                                      currentLine + 1, static_cast<int>(LINE_SIZE - 1)));
            }
        }
        if (!handleLine(line.data())) {
            return false;
        }
    }
    return true;
}

bool ekInputReader::handleLine(wchar_t* line)
{
    // Blank lines are skipped before the header-block test, so they neither end the block nor
    // count as content.
    if (foConfig::trim(line) == 0) {
        return true;
    }
    if (headerBlock) {
        if (line[0] == L'#' || line[0] == L';') {
            if (!device->addtoHeader(line)) {
                headerBlock = false;
            }
            return true;
        }
        headerBlock = false;
    }

    wchar_t* comment = nullptr;
    if (foConfig::remComment(line, &comment) == 0) {
        return true;
    }
    std::wstring lineComment;
    // The line had content before a trailing comment. A line that trims to nothing after the
    // comment is removed is skipped.
    if (comment != nullptr) {
        if (foConfig::trim(line) == 0) {
            return true;
        }
        // The trailing comment is kept to at most COMMENT_SIZE - 1 (63) characters and then
        // trimmed. It becomes both this line's comment and the pending one.
        std::wstring cutComment(comment, wcsnlen(comment, COMMENT_SIZE - 1));
        std::vector<wchar_t> work(cutComment.begin(), cutComment.end());
        work.push_back(L'\0');
        foConfig::trim(work.data());
        pending = work.data();
        lineComment = pending;
    } else if (lastCommentLine == currentLine - 1 && !pending.empty()) {
        lineComment = pending;
    }

    // The dispatch uses the first character of the trimmed line.
    switch (line[0]) {
    case L'@':
    case L'&':
    case L'?':
    case L'>':
        // Directives of other tools; only clearing the console means
        // something here.
        if (kov_equalsNoCase(line, L"@cls")) {
            ek_clearConsole();
        }
        return true;
    case L'$': return handleVariable(line);
    case L'#':
    case L';':
        // Remembered so that the next line, if it is a key, can take this comment; the leading
        // mark is kept.
        lastCommentLine = currentLine;
        pending.assign(line, wcsnlen(line, COMMENT_SIZE - 1));
        return true;
    case L'[': return handleSection(line);
    default: return handleKey(line, lineComment.empty() ? nullptr : lineComment.c_str());
    }
}

bool ekInputReader::handleVariable(const wchar_t* line)
{
    // The '$' and the blanks after it are skipped, so "$ x = 1" and "$x = 1" define the same name.
    const wchar_t* text = line + 1;
    while (kov_isBlank(*text)) {
        ++text;
    }
    std::vector<wchar_t> name(LINE_SIZE, L'\0');
    std::vector<wchar_t> value(LINE_SIZE, L'\0');
    bool ok = foConfig::getKeyValue(text, name.data(), value.data(), LINE_SIZE, LINE_SIZE);
    if (ok) {
        // The value is cut before trimming, so blanks before the cutting mark go too.
        cutVariableValue(value.data());
        // Short-circuit: setVariable is reached only when both name and value are non-empty after
        // trimming.
        ok = foConfig::trim(name.data()) > 0 && foConfig::trim(value.data()) > 0 &&
             device->setVariable(name.data(), value.data(), currentLine);
    }
    if (!ok) {
        // A non-zero err means the device has already reported the problem; failReported avoids a
        // second message.
        if (sigma->err != 0) {
            return failReported(currentLine);
        }
        // The device says why it refused a definition it was given; the
        // lines it never saw lack their name or their value.
        std::wstring why = device->getVariableRefusal();
        // A refusal reason from the device is used only when both name and value reached it.
        // Otherwise the message names what is missing.
        if (why.empty() || name[0] == L'\0' || value[0] == L'\0') {
            why = name[0] != L'\0' ? L"$" + std::wstring(name.data()) + L" has no value"
                                   : L"a name and a value are needed ($name = value)";
        }
        return fail(currentLine, ek_format(L"invalid variable definition at line %d: %ls",
                                           currentLine + 1, why.c_str()));
    }
    info(ek_format(L"[INFO]    variable defined: $%ls = %ls\n", name.data(), value.data()));
    return true;
}

bool ekInputReader::handleSection(const wchar_t* line)
{
    const size_t length = std::wcslen(line);
    // The line must end in ']'. For "[Layer2]" the length is 8 and the name inside has 6
    // characters.
    if (length < 2 || line[length - 1] != L']') {
        return fail(currentLine, ek_format(L"invalid syntax at line %d", currentLine + 1));
    }
    const size_t nameLength = length - 2;
    // A name too long for the work buffer cannot be any known section, so it is reported as
    // unknown without being copied.
    if (nameLength >= NAME_WORK_SIZE) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: unknown section "
                                           L"(sections: %ls)",
                                           currentLine + 1, SECTION_NAMES));
    }
    wchar_t name[NAME_WORK_SIZE];
    std::wmemcpy(name, line + 1, nameLength);
    name[nameLength] = L'\0';

    if (kov_equalsNoCase(name, L"Signal")) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: harmonic signal "
                                           L"simulation not yet implemented",
                                           currentLine + 1));
    }
    // A bare [Layer] is stored as Layer1. The warning is sent at level 2 and does not stop the
    // load.
    if (kov_equalsNoCase(name, L"Layer")) {
        kov_copyW(name, NAME_WORK_SIZE, L"Layer1");
        sigma->update(ek_format(L"[WARNING] at line %d: defining a non-numbered layer is not "
                                L"advised, even for one-layer device",
                                currentLine + 1)
                          .c_str(),
                      2);
    }
    const int position = ekInput::sectionIndex(name);
    if (position < 0) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: unknown section [%ls] "
                                           L"(sections: %ls)",
                                           currentLine + 1, name, SECTION_NAMES));
    }
    foSection* section = store.addSection(name, ekInput::sectionRecordCount(position));
    if (section == nullptr) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d", currentLine + 1));
    }
    // The count is checked at every header, so the error names the line of the first section
    // beyond the capacity.
    if (store.getSectionCount() > store.getCapacity()) {
        // Tagged like every refusal: a failed run always shows an error line.
        return fail(currentLine, ek_format(L"Maximum number of sections reached at line %d "
                                           L"(a device file holds at most %d sections)",
                                           currentLine + 1, static_cast<int>(store.getCapacity())));
    }
    // Key lines that follow go to this section until the next header.
    currentSection = section;
    sectionPosition = position;
    // Messages about a section name the line of its first header, whatever
    // the letter case or order of the headers.
    if (headerLines[position] < 0) {
        // Only the first header line of a position is kept, and headerLine reports it.
        headerLines[position] = currentLine;
    }
    return true;
}

bool ekInputReader::handleKey(const wchar_t* line, const wchar_t* comment)
{
    // A key line before any section header has nowhere to be stored.
    if (currentSection == nullptr) {
        return fail(currentLine,
                    ek_format(L"invalid syntax at line %d: item outside section", currentLine + 1));
    }
    std::vector<wchar_t> key(LINE_SIZE, L'\0');
    std::vector<wchar_t> value(LINE_SIZE, L'\0');
    // Both key and value must be non-empty after trimming. After cutKeyValue the value is trimmed
    // again, so "Eg = @ note" is refused.
    bool ok = foConfig::getKeyValue(line, key.data(), value.data(), LINE_SIZE, LINE_SIZE) &&
              foConfig::trim(key.data()) > 0 && foConfig::trim(value.data()) > 0;
    if (ok) {
        cutKeyValue(value.data());
        ok = foConfig::trim(value.data()) > 0;
    }
    if (!ok) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d", currentLine + 1));
    }

    // The copy is normalised for the section and used for lookup and storing, while the raw key is
    // kept for the messages about its value.
    std::vector<wchar_t> normalized(key);
    ekInput::normalizeKey(sectionPosition, normalized.data(), normalized.size());
    bool isText = false;
    // keyIndex gives a negative index for an unknown key and says through isText whether the key
    // takes text. The unknown-key refusal waits until the value has been evaluated, so a bad value
    // or an undefined variable is reported first.
    const int keyPosition =
        ekInput::keyIndex(currentSection->getName(), normalized.data(), &isText);

    // A quote left open swallows the rest of the line (a comment too); the
    // value would not be what the user meant.
    if (std::count(value.begin(), value.end(), L'"') % 2 != 0) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: unclosed quote in %ls = "
                                           L"%ls",
                                           currentLine + 1, key.data(), value.data()));
    }
    std::wstring asWritten(value.data());
    // One pair of surrounding quotes is removed from the copy kept for messages: "\"Si\"" is
    // recorded as Si.
    if (asWritten.size() >= 2 && asWritten.front() == L'"' && asWritten.back() == L'"') {
        asWritten = asWritten.substr(1, asWritten.size() - 2);
    }
    // The value is rewritten in place with its evaluated or expanded form before it is stored.
    if (!evaluateValue(key.data(), normalized.data(), isText, value.data())) {
        return false;
    }
    if (keyPosition < 0) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: unknown parameter "
                                           L"'%ls'%ls",
                                           currentLine + 1, normalized.data(),
                                           keyHint(sectionPosition, normalized.data()).c_str()));
    }
    // The second of two values would silently win over the first.
    const std::wstring id = keyId(currentSection->getName(), normalized.data());
    const auto before = keyLines.find(id);
    if (before != keyLines.end()) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: %ls given twice in "
                                           L"[%ls] (first at line %d)",
                                           currentLine + 1, normalized.data(),
                                           currentSection->getName(), before->second.line + 1));
    }
    // A store refusal is reported as an unknown parameter.
    if (!store.setValue(currentSection->getName(), normalized.data(), value.data(), comment,
                        isText)) {
        return fail(currentLine, ek_format(L"invalid syntax at line %d: unknown parameter '%ls'",
                                           currentLine + 1, normalized.data()));
    }
    // The origin is recorded only once the value is stored, so keyLines holds only keys the store
    // accepted.
    keyLines[id] = KeyOrigin{currentLine, asWritten};
    // Clearing pending attaches a comment to at most one key.
    pending.clear();
    // A quoted value is stored as written; one that should be a number and
    // is none would otherwise be read as 0.
    if (!takesWords(normalized.data(), isText) && !checkNumberText(sectionPosition, keyPosition)) {
        return false;
    }
    return true;
}

bool ekInputReader::evaluateValue(const wchar_t* key, const wchar_t* normalized, bool isText,
                                  wchar_t* value)
{
    // Values that start with '$' or hold a quote skip this early length test. The '$' case reaches
    // the length message later through failUndefined.
    const size_t length = std::wcslen(value);
    if (value[0] != L'$' && length >= ElecDevice::VARIABLE_VALUE_SIZE &&
        std::wcschr(value, L'"') == nullptr) {
        return failTooLong(key, value);
    }
    // A value such as "$d" is first looked up as one whole variable and replaced by its text. When
    // the lookup fails, the whole text, such as "$d*2", is evaluated by parseValue as an
    // expression. References at least NAME_WORK_SIZE long are tried neither way.
    if (value[0] == L'$') {
        // A whole reference first, then an expression using references.
        // Neither can be longer than a value text.
        std::wstring reference(value);
        wchar_t result[NAME_WORK_SIZE] = {};
        bool ok = false;
        if (length < NAME_WORK_SIZE) {
            ok = device->getVariable(value, result);
            if (ok) {
                kov_copyW(value, LINE_SIZE, result);
            } else {
                ok = device->parseValue(value);
            }
        }
        if (!ok) {
            if (sigma->err != 0) {
                return failReported(currentLine);
            }
            return failUndefined(key, reference);
        }
        info(ek_format(L"[INFO]    variable used:    %ls = %ls (for %ls)\n", reference.c_str(),
                       value, key));
        return true;
    }
    if (std::wcschr(value, L'"') != nullptr) {
        return true;  // quoted text is taken as written
    }

    // The text is kept as written because parseValue rewrites value in place on success.
    const std::wstring written(value);
    if (device->parseValue(value)) {
        return true;
    }
    if (sigma->err != 0) {
        return failReported(currentLine);
    }
    // An undefined variable is reported by name before the word fallback is considered.
    if (!device->undefinedReference(written.c_str()).empty()) {
        return failUndefined(key, written);
    }
    // An unquoted word ("Donor", "Si", "AM1.5") is no expression, but it is
    // what a word-valued key expects.
    if (takesWords(normalized, isText) && written.find(L'$') == std::wstring::npos) {
        kov_copyW(value, LINE_SIZE, written.c_str());
        return true;
    }
    return fail(currentLine, ek_format(L"invalid expression at line %d: %ls = %ls (a number, "
                                       L"or an expression of numbers and $variables, is expected)",
                                       currentLine + 1, key, written.c_str()));
}

bool ekInputReader::failTooLong(const wchar_t* key, const std::wstring& value)
{
    // The value parser takes at most 255 characters; a longer value would
    // otherwise be refused as if its syntax were wrong.
    return fail(currentLine,
                ek_format(L"invalid expression at line %d: %ls = %ls (a value holds at most %d "
                          L"characters; this one has %d)",
                          currentLine + 1, key, value.c_str(),
                          static_cast<int>(ElecDevice::VARIABLE_VALUE_SIZE - 1),
                          static_cast<int>(value.size())));
}

bool ekInputReader::failUndefined(const wchar_t* key, const std::wstring& value)
{
    const std::wstring undefined = device->undefinedReference(value.c_str());
    // With no undefined name found, a text this long is blamed on its length rather than on its
    // syntax; this is the case of long '$' values, which skip the early test.
    if (undefined.empty() && value.size() >= ElecDevice::VARIABLE_VALUE_SIZE) {
        return failTooLong(key, value);
    }
    if (undefined.empty()) {
        return fail(currentLine, ek_format(L"invalid expression at line %d: %ls = %ls (a number, "
                                           L"or an expression of numbers and $variables, is "
                                           L"expected)",
                                           currentLine + 1, key, value.c_str()));
    }
    // The undefined name appears twice: once as the variable missing and once in the example
    // definition.
    return fail(currentLine, ek_format(L"Variable not defined at line %d: %ls, in %ls (a variable "
                                       L"is defined on a line \"%ls = value\" above its use)",
                                       currentLine + 1, undefined.c_str(), key, undefined.c_str()));
}

void ekInputReader::finishMessage()
{
    // Nothing is shown when the load began quiet or when an error is pending on the channel.
    if (!wasVerbose || sigma->err != 0) {
        return;
    }
    // The closing line is shown even when the file switched verbose output
    // off; the log file stays on afterwards.
    const bool switched = !sigma->isVerbose();
    // The file turned verbose output off during the load, so verbose-plus-log output is switched
    // on for this one line, after which the log-file setting is put in place.
    if (switched) {
        sigma->setOutputType(nuSigma::OUTPUT_VERBOSE_LOG);
    }
    sigma->update((L"[INPUT]   successfully loaded " + std::wstring(41, L'=') + L"\n").c_str(), 0);
    if (switched) {
        sigma->setOutputType(nuSigma::OUTPUT_LOGFILE);
    }
}
