// ElecDevice: user variables of the device file and the evaluation of value
// texts ('$name' references expanded, the expression evaluated).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "ElecDevice.h"
#include "kovConstants.h"
#include "kovbase.h"
#include "nucore.h"

namespace {

constexpr size_t CONSTANT_TEXT_SIZE = 64;

bool isAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool isNameChar(wchar_t c) { return isAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'_'; }

// How many characters of the name a '$' reference starts at this text.
size_t referenceLength(const wchar_t* name)
{
    size_t length = 0;
    // Example: for "$ab2*3" the name starts at 'a' and the length is 3. A '$' followed by no name
    // character gives 0, which lookupReference refuses.
    while (isNameChar(name[length])) {
        ++length;
    }
    return length;
}

bool sameName(const wchar_t* stored, const wchar_t* name, size_t length)
{
    // The stored name must have exactly the reference's length, and letters compare without case.
    // So "$VG" finds "vg", but "$vg" does not find "vgs". The name in the text is not terminated
    // at length, so it is never measured with wcslen.
    return wcslen(stored) == length && wcsncasecmp(stored, name, length) == 0;
}

bool sameAsciiName(const char* stored, const wchar_t* name, size_t length)
{
    // Comparing lengths first keeps the constant "pi" from matching a reference "pix". Each
    // character is then folded with towlower, so "$PI" finds "pi".
    if (std::strlen(stored) != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::towlower(static_cast<wchar_t>(stored[i])) != std::towlower(name[i])) {
            return false;
        }
    }
    return true;
}

// The constants are the expression grammar's own, so that "$_k" and a bare
// "_k" in one value are the same number.
const kov_Constant* findConstant(const wchar_t* name, size_t length)
{
    for (const kov_Constant& constant : KOV_CONSTANTS) {
        if (sameAsciiName(constant.name, name, length)) {
            return &constant;
        }
    }
    return nullptr;
}

// A constant put into a value text reads back as the identical double: a
// rounded one would make "$_q / _q" differ from 1.
void constantText(const kov_Constant& constant, wchar_t* out, size_t outSize)
{
    wchar_t text[CONSTANT_TEXT_SIZE];
    // The text is built in a local buffer of CONSTANT_TEXT_SIZE and then copied into out, bounded
    // by outSize.
    nu_reformatAuto(constant.value, text, CONSTANT_TEXT_SIZE, nullptr, nullptr, -1);
    kov_copyW(out, outSize, text);
}

// The part of a definition before its comment: the first '@' wins, then
// '&', '?' and ':'.
std::wstring withoutComment(const wchar_t* value)
{
    std::wstring text = value;
    // Only one mark is cut at, chosen by list order, not by position. For "2*3 ? a @ b" the '@' is
    // found first, leaving "2*3 ? a" before trimming.
    for (wchar_t mark : {L'@', L'&', L'?', L':'}) {
        const size_t at = text.find(mark);
        if (at != std::wstring::npos) {
            text.resize(at);
            break;
        }
    }
    // Blanks as kov_isBlank judges them are trimmed at both ends. An all-blank definition comes
    // back empty, and setVariable refuses it as having no value.
    size_t first = 0;
    while (first < text.size() && kov_isBlank(text[first])) {
        ++first;
    }
    size_t last = text.size();
    while (last > first && kov_isBlank(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

}  // namespace

int ElecDevice::findVariable(const wchar_t* name, size_t length, bool definedOnly) const
{
    // This is a linear scan over the first variableCount slots, skipping null ones; the first
    // match wins. With definedOnly set, only slots whose defined flag is 1 count, so references
    // see only variables already set.
    for (int i = 0; i < variableCount; ++i) {
        const _variable_w_t* variable = variables[i];
        if (variable == nullptr) {
            continue;
        }
        if (definedOnly && variable->defined != 1) {
            continue;
        }
        if (sameName(variable->name, name, length)) {
            return i;
        }
    }
    return -1;
}

bool ElecDevice::lookupReference(const wchar_t* name, size_t length, wchar_t* out,
                                 size_t outSize) const
{
    if (length == 0) {
        return false;
    }
    // Constants are looked up before variables. setVariable refuses constant names, so the two
    // never compete.
    if (const kov_Constant* constant = findConstant(name, length)) {
        // The output is limited to the smaller of outSize and CONSTANT_TEXT_SIZE.
        constantText(*constant, out, outSize < CONSTANT_TEXT_SIZE ? outSize : CONSTANT_TEXT_SIZE);
        return true;
    }
    const int slot = findVariable(name, length, true);
    if (slot < 0) {
        return false;
    }
    // The stored value is already evaluated: a number text, or a quoted text for a text variable.
    kov_copyW(out, outSize, variables[slot]->value);
    return true;
}

bool ElecDevice::expandReferences(const wchar_t* text, wchar_t* out, size_t outSize) const
{
    std::wstring work;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c != L'$') {
            work += *c;
        } else {
            const wchar_t* name = c + 1;
            const size_t length = referenceLength(name);
            wchar_t replacement[VARIABLE_VALUE_SIZE];
            // One unknown reference fails the whole expansion; undefinedReference later names
            // which one it was.
            if (!lookupReference(name, length, replacement, VARIABLE_VALUE_SIZE)) {
                return false;
            }
            work += replacement;
            // c moves to the last name character so that the loop's ++c continues after the name.
            // For "$ab+1", c lands on 'b' and the next step reads '+'.
            c = name + length - 1;
        }
        // The expansion has the room of one value text and no more.
        if (work.size() >= outSize) {
            // The result must stay shorter than outSize so that the terminator fits.
            return false;
        }
    }
    kov_copyW(out, outSize, work.c_str());
    return true;
}

bool ElecDevice::parseValue(wchar_t* text)
{
    if (parser == nullptr || text == nullptr || text[0] == L'\0') {
        return false;
    }
    // The text must end within VARIABLE_VALUE_SIZE characters, or it is refused unread.
    if (wcsnlen(text, VARIABLE_VALUE_SIZE) >= VARIABLE_VALUE_SIZE) {
        return false;
    }

    wchar_t work[VARIABLE_VALUE_SIZE];
    if (!expandReferences(text, work, VARIABLE_VALUE_SIZE)) {
        return false;
    }
    // The expansion is written back before evaluation, so a one-character result such as "7" is
    // kept exactly as expanded.
    kov_copyW(text, VARIABLE_VALUE_SIZE, work);
    if (wcslen(work) < 2) {
        return true;  // a single character is taken as it stands
    }

    // Each value is evaluated on a clean parser: an assignment such as
    // "y = 3" would otherwise leave a hidden variable for later values and
    // hand back the previous value of x as its own.
    parser->release();
    // The result of the assigned expression is read as x. An infinite or NaN value is refused.
    if (parser->assign(work) < 1) {
        return false;
    }
    const double value = parser->eval(L"x");
    if (!std::isfinite(value)) {
        return false;
    }
    // The text is replaced by the formatted number, so a stored variable holds a number, never the
    // expression.
    nu_reformatAuto(value, text, VARIABLE_VALUE_SIZE, nullptr, nullptr, -1);
    return true;
}

std::wstring ElecDevice::undefinedReference(const wchar_t* text) const
{
    // This walks the text like expandReferences but returns the first reference that
    // lookupReference refuses, shown with its '$'. A bare "$" gives "$", since a zero length never
    // resolves. An empty result means every reference resolved.
    for (const wchar_t* c = text; c != nullptr && *c != L'\0'; ++c) {
        if (*c != L'$') {
            continue;
        }
        const wchar_t* name = c + 1;
        const size_t length = referenceLength(name);
        wchar_t replacement[VARIABLE_VALUE_SIZE];
        if (!lookupReference(name, length, replacement, VARIABLE_VALUE_SIZE)) {
            const size_t shown = std::min(length, VARIABLE_NAME_SIZE - 1);
            return L"$" + std::wstring(name, shown) + (shown < length ? L"..." : L"");
        }
        c = name + length - 1;
    }
    return L"";
}

bool ElecDevice::setVariable(const wchar_t* name, wchar_t* value, int line)
{
    // Each call clears the reason first, so a caller reads only this call's refusal; refuse sets
    // it and returns false.
    variableRefusal.clear();
    const std::wstring shownName = L"$" + std::wstring(name != nullptr ? name : L"");
    auto refuse = [&](const std::wstring& why) {
        variableRefusal = why;
        return false;
    };
    const std::wstring notAName =
        shownName.substr(0, VARIABLE_NAME_SIZE) +
        L" is no variable name (a letter, then letters, digits or _, up to 63 characters)";
    if (name == nullptr || value == nullptr) {
        return refuse(L"a name and a value are needed ($name = value)");
    }
    if (!isAsciiLetter(name[0])) {
        return refuse(notAName);
    }
    // A blocked device returns false and leaves variableRefusal empty.
    if (isBlocked()) {
        return false;
    }
    const size_t nameLength = wcslen(name);
    // The report gives line + 1, so line counts from zero.
    if (findConstant(name, nameLength) != nullptr) {
        reportError(L"reserved variable name at line " + std::to_wstring(line + 1) + L": " +
                    shownName +
                    L" is a constant (pi, _q, _m, _k, _h, _c, _e and _n cannot be "
                    L"redefined)");
        return refuse(shownName + L" is a constant");
    }
    // A name that is cut, or that no '$' reference could spell, would
    // silently stand for another variable or for none.
    bool spelled = nameLength < VARIABLE_NAME_SIZE;
    for (size_t i = 0; spelled && i < nameLength; ++i) {
        spelled = isNameChar(name[i]);
    }
    if (!spelled) {
        return refuse(notAName);
    }

    // The comment is stripped before the length check, so only the value itself has to fit.
    const std::wstring text = withoutComment(value);
    if (text.empty()) {
        return refuse(shownName + L" has no value");
    }
    if (text.size() >= VARIABLE_VALUE_SIZE) {
        return refuse(shownName + L": a value holds at most 255 characters");
    }

    wchar_t stored[VARIABLE_VALUE_SIZE];
    kov_copyW(stored, VARIABLE_VALUE_SIZE, text.c_str());
    // A value starting with '"' is stored as text and never evaluated.
    const bool isText = stored[0] == L'"';
    if (!isText && !parseValue(stored)) {
        const std::wstring undefined = undefinedReference(text.c_str());
        if (!undefined.empty()) {
            return refuse(shownName + L" = " + text + L" uses " + undefined +
                          L", which is not defined above it");
        }
        return refuse(shownName + L" = " + text +
                      L" (a number, or an expression of numbers and $variables, is expected)");
    }

    // definedOnly is false here, so a redefinition reuses any slot of that name, defined or not.
    const int slot = findVariable(name, nameLength, false);
    _variable_w_t* variable = slot >= 0 ? variables[slot] : nullptr;
    if (variable == nullptr) {
        if (variableCount >= MAX_VARIABLES) {
            return refuse(shownName + L": a device file holds at most " +
                          std::to_wstring(MAX_VARIABLES) + L" variables");
        }
        variable = channel->mallocVar(true);
        if (variable == nullptr) {
            return refuse(shownName + L": no memory left for it");
        }
        kov_copyW(variable->name, VARIABLE_NAME_SIZE, name);
        // A new variable is appended at variableCount, so slots below it stay dense.
        variables[variableCount++] = variable;
    }
    kov_copyW(variable->value, VARIABLE_VALUE_SIZE, stored);
    variable->defined = 1;
    variable->isText = isText ? 1 : 0;
    // The caller's value buffer receives the evaluated text and must hold VARIABLE_VALUE_SIZE
    // characters.
    kov_copyW(value, VARIABLE_VALUE_SIZE, stored);
    return true;
}

bool ElecDevice::getVariable(const wchar_t* name, wchar_t* out) const
{
    if (name == nullptr || out == nullptr || name[0] == L'\0') {
        return false;
    }
    // The leading '$' is optional and the whole rest is taken as the name, so "$pi" returns the
    // constant's text.
    if (name[0] == L'$') {
        ++name;
    }
    const size_t length = wcslen(name);
    return lookupReference(name, length, out, VARIABLE_VALUE_SIZE);
}

bool ElecDevice::deleteVariable(const wchar_t* name)
{
    if (name == nullptr || name[0] == L'\0' || variableCount == 0) {
        return false;
    }
    const int slot = findVariable(name, wcslen(name), false);
    if (slot < 0) {
        return false;
    }
    channel->freeVar(&variables[slot]);
    // Later slots shift down by one to keep the array dense, so indices past the deleted slot
    // change.
    for (int i = slot; i < variableCount - 1; ++i) {
        variables[i] = variables[i + 1];
    }
    variables[variableCount - 1] = nullptr;
    --variableCount;
    return true;
}

const wchar_t* ElecDevice::getVariableName(int index) const
{
    if (index < 0 || index >= variableCount || variables[index] == nullptr) {
        return nullptr;
    }
    return variables[index]->name;
}

const wchar_t* ElecDevice::getVariableValue(int index) const
{
    if (index < 0 || index >= variableCount || variables[index] == nullptr) {
        return nullptr;
    }
    return variables[index]->value;
}

void ElecDevice::freeVariables()
{
    // All MAX_VARIABLES slots are walked, not only variableCount. Without a channel, variables are
    // only forgotten, not freed.
    for (int i = 0; i < MAX_VARIABLES; ++i) {
        if (variables[i] != nullptr && channel != nullptr) {
            channel->freeVar(&variables[i]);
        }
        variables[i] = nullptr;
    }
    variableCount = 0;
}
