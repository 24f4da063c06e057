// The pattern matcher of the model scripts' string.find, match, gmatch and
// gsub: a backtracking matcher whose every step is counted and charged to
// the running script's budget.
#include "LuaLibrary.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LuaEngineCore.h"

namespace {

constexpr int MAX_CAPTURES = 32;
// Nested pattern items (a quantifier whose rest is tried, a capture) that
// one match may be inside at once; deeper is "pattern too complex".
constexpr int MAX_DEPTH = 200;
constexpr ptrdiff_t CAPTURE_UNFINISHED = -1;
constexpr ptrdiff_t CAPTURE_POSITION = -2;
// Steps are handed to the budget in batches: often enough that an endless
// match ends soon, seldom enough to cost nothing.
constexpr long long CHARGE_EVERY = 4096;
// Bytes that one step stands for where whole runs of bytes are compared.
constexpr long long BYTES_PER_STEP = LuaEngineCore::BYTES_PER_STEP;
// A replacement function or table called for a match: a library function
// given there runs no instruction.
constexpr long long CALL_STEPS = 20;

const char ESCAPE = '%';
// A pattern without these characters is searched for as it stands.
const char SPECIALS[] = "^$*+?.([%-";

struct Capture {
    const char* init;
    ptrdiff_t len;
};

struct MatchState {
    const char* srcInit;  // the subject
    const char* srcEnd;
    const char* patEnd;  // the pattern ends at its first zero byte
    lua_State* L;
    int level;  // captures open or closed so far
    int depth;
    long long steps;  // not yet charged
    Capture capture[MAX_CAPTURES];
};

void charge(MatchState* ms, long long steps)
{
    ms->steps += steps;
    if (ms->steps >= CHARGE_EVERY) {
        const long long due = ms->steps;
        ms->steps = 0;
        LuaEngineCore::charge(ms->L, due);
    }
}

void chargeRest(MatchState* ms)
{
    const long long due = ms->steps;
    ms->steps = 0;
    LuaEngineCore::charge(ms->L, due);
}

// Ready to match p (of lp bytes) in s; reading the pattern through is
// charged.
void prepare(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp)
{
    ms->L = L;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->patEnd = p + std::strlen(p);
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
    charge(ms, 1 + static_cast<long long>(lp) / BYTES_PER_STEP);
}

int32_t optInt(lua_State* L, int arg, int32_t fallback)
{
    return lua_isnoneornil(L, arg) ? fallback : kov_luaInteger(luaL_checknumber(L, arg));
}

// ASCII classes, whatever the locale.
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isAlpha(int c) { return isLower(c) || isUpper(c); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isAlnum(int c) { return isAlpha(c) || isDigit(c); }
bool isControl(int c) { return c < 32 || c == 127; }
bool isGraph(int c) { return c > 32 && c < 127; }
bool isPunct(int c) { return isGraph(c) && !isAlnum(c); }
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int toLower(int c) { return isUpper(c) ? c - 'A' + 'a' : c; }

bool matchClass(int c, int cl)
{
    bool res;
    switch (toLower(cl)) {
    case 'a': res = isAlpha(c); break;
    case 'c': res = isControl(c); break;
    case 'd': res = isDigit(c); break;
    case 'g': res = isGraph(c); break;
    case 'l': res = isLower(c); break;
    case 'p': res = isPunct(c); break;
    case 's': res = isSpace(c); break;
    case 'u': res = isUpper(c); break;
    case 'w': res = isAlnum(c); break;
    case 'x': res = isHex(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
    }
    return isUpper(cl) ? !res : res;
}

// The end of the single-character class that starts at p.
const char* classEnd(MatchState* ms, const char* p)
{
    const char c = *p++;
    if (c == ESCAPE) {
        if (p >= ms->patEnd) {
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        }
        return p + 1;
    }
    if (c == '[') {
        if (*p == '^') {
            ++p;
        }
        // The first character of a set is taken as it stands, even ']'.
        do {
            if (p >= ms->patEnd) {
                luaL_error(ms->L, "malformed pattern (missing ']')");
            }
            if (*(p++) == ESCAPE && p < ms->patEnd) {
                ++p;
            }
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

// Whether c belongs to the set [...] from p (at '[') to close (at ']').
bool matchSet(int c, const char* p, const char* close)
{
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        ++p;
    }
    while (++p < close) {
        if (*p == ESCAPE) {
            ++p;
            if (matchClass(c, static_cast<unsigned char>(*p))) {
                return found;
            }
        } else if (*(p + 1) == '-' && p + 2 < close) {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) {
                return found;
            }
        } else if (static_cast<unsigned char>(*p) == c) {
            return found;
        }
    }
    return !found;
}

bool singleMatch(MatchState* ms, const char* s, const char* p, const char* ep)
{
    charge(ms, 1);
    if (s >= ms->srcEnd) {
        return false;
    }
    const int c = static_cast<unsigned char>(*s);
    switch (*p) {
    case '.': return true;
    case ESCAPE: return matchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return matchSet(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

// %bxy at p (pointing at x): a balanced run from x to its y.
const char* matchBalance(MatchState* ms, const char* s, const char* p)
{
    if (p + 1 >= ms->patEnd) {
        luaL_error(ms->L, "unbalanced pattern");
    }
    if (s >= ms->srcEnd || *s != *p) {
        return nullptr;
    }
    const char open = *p;
    const char close = *(p + 1);
    int pending = 1;
    while (++s < ms->srcEnd) {
        charge(ms, 1);
        if (*s == close) {
            if (--pending == 0) {
                return s + 1;
            }
        } else if (*s == open) {
            ++pending;
        }
    }
    return nullptr;
}

// As many as possible, then fewer until the rest matches.
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (singleMatch(ms, s + i, p, ep)) {
        ++i;
    }
    while (i >= 0) {
        if (const char* res = match(ms, s + i, ep + 1)) {
            return res;
        }
        --i;
    }
    return nullptr;
}

// As few as possible, then more until the rest matches.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        if (const char* res = match(ms, s, ep + 1)) {
            return res;
        }
        if (!singleMatch(ms, s, p, ep)) {
            return nullptr;
        }
        ++s;
    }
}

const char* startCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what)
{
    if (ms->level >= MAX_CAPTURES) {
        luaL_error(ms->L, "too many captures");
    }
    ms->capture[ms->level].init = s;
    ms->capture[ms->level].len = what;
    ms->level++;
    const char* res = match(ms, s, p);
    if (res == nullptr) {
        ms->level--;
    }
    return res;
}

const char* endCapture(MatchState* ms, const char* s, const char* p)
{
    int open = -1;
    for (int l = ms->level - 1; l >= 0; --l) {
        if (ms->capture[l].len == CAPTURE_UNFINISHED) {
            open = l;
            break;
        }
    }
    if (open < 0) {
        luaL_error(ms->L, "invalid pattern capture");
    }
    ms->capture[open].len = s - ms->capture[open].init;
    const char* res = match(ms, s, p);
    if (res == nullptr) {
        ms->capture[open].len = CAPTURE_UNFINISHED;
    }
    return res;
}

// %1 to %9: the text of an earlier capture, again.
const char* matchBackReference(MatchState* ms, const char* s, int digit)
{
    const int l = digit - '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == CAPTURE_UNFINISHED) {
        luaL_error(ms->L, "invalid capture index");
    }
    const ptrdiff_t len = ms->capture[l].len;
    charge(ms, 1 + len / BYTES_PER_STEP);
    if (len >= 0 && ms->srcEnd - s >= len &&
        std::memcmp(ms->capture[l].init, s, static_cast<size_t>(len)) == 0) {
        return s + len;
    }
    return nullptr;
}

const char* matchItems(MatchState* ms, const char* s, const char* p)
{
    for (;;) {
        charge(ms, 1);
        if (p >= ms->patEnd) {
            return s;
        }
        switch (*p) {
        case '(':
            if (*(p + 1) == ')') {
                return startCapture(ms, s, p + 2, CAPTURE_POSITION);
            }
            return startCapture(ms, s, p + 1, CAPTURE_UNFINISHED);
        case ')': return endCapture(ms, s, p + 1);
        case '$':
            if (p + 1 == ms->patEnd) {
                return s == ms->srcEnd ? s : nullptr;
            }
            break;  // a '$' inside the pattern is itself
        case ESCAPE:
            if (*(p + 1) == 'b') {
                s = matchBalance(ms, s, p + 2);
                if (s == nullptr) {
                    return nullptr;
                }
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[') {
                    luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                }
                const char* ep = classEnd(ms, p);
                const int previous = s == ms->srcInit ? 0 : static_cast<unsigned char>(*(s - 1));
                const int current = s < ms->srcEnd ? static_cast<unsigned char>(*s) : 0;
                if (matchSet(previous, p, ep - 1) || !matchSet(current, p, ep - 1)) {
                    return nullptr;
                }
                p = ep;
                continue;
            }
            if (isDigit(static_cast<unsigned char>(*(p + 1)))) {
                s = matchBackReference(ms, s, static_cast<unsigned char>(*(p + 1)));
                if (s == nullptr) {
                    return nullptr;
                }
                p += 2;
                continue;
            }
            break;
        default: break;
        }
        // One character class, possibly with its quantifier.
        const char* ep = classEnd(ms, p);
        const bool matched = singleMatch(ms, s, p, ep);
        switch (*ep) {
        case '?':
            if (matched) {
                if (const char* res = match(ms, s + 1, ep + 1)) {
                    return res;
                }
            }
            p = ep + 1;
            continue;
        case '*': return maxExpand(ms, s, p, ep);
        case '+': return matched ? maxExpand(ms, s + 1, p, ep) : nullptr;
        case '-': return minExpand(ms, s, p, ep);
        default:
            if (!matched) {
                return nullptr;
            }
            ++s;
            p = ep;
            continue;
        }
    }
}

const char* match(MatchState* ms, const char* s, const char* p)
{
    if (++ms->depth > MAX_DEPTH) {
        luaL_error(ms->L, "pattern too complex");
    }
    const char* res = matchItems(ms, s, p);
    --ms->depth;
    return res;
}

// Capture i of the match from s to e; without captures, capture 0 is the
// whole match.
void pushCapture(MatchState* ms, int i, const char* s, const char* e)
{
    if (i >= ms->level) {
        if (i != 0) {
            luaL_error(ms->L, "invalid capture index");
        }
        lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
        return;
    }
    const ptrdiff_t len = ms->capture[i].len;
    if (len == CAPTURE_UNFINISHED) {
        luaL_error(ms->L, "unfinished capture");
    }
    if (len == CAPTURE_POSITION) {
        lua_pushnumber(ms->L, static_cast<lua_Number>(ms->capture[i].init - ms->srcInit + 1));
    } else {
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(len));
    }
}

// The captures, or the whole match when there are none and s is given.
int pushCaptures(MatchState* ms, const char* s, const char* e)
{
    const int count = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
    luaL_checkstack(ms->L, count, "too many captures");
    for (int i = 0; i < count; ++i) {
        pushCapture(ms, i, s, e);
    }
    return count;
}

bool hasSpecials(const char* p, size_t lp)
{
    for (size_t i = 0; i < lp; ++i) {
        if (std::strchr(SPECIALS, p[i]) != nullptr && p[i] != 0) {
            return true;
        }
    }
    return false;
}

// The first place of needle in the subject from s on, or null; the bytes
// compared are charged.
const char* plainFind(MatchState* ms, const char* s, const char* needle, size_t ln)
{
    if (ln == 0) {
        return s;
    }
    if (static_cast<size_t>(ms->srcEnd - s) < ln) {
        return nullptr;
    }
    const char* last = ms->srcEnd - ln;
    while (s <= last) {
        const void* hit = std::memchr(s, *needle, static_cast<size_t>(last - s) + 1);
        charge(ms, 1 + (static_cast<const char*>(hit ? hit : last) - s) / BYTES_PER_STEP);
        if (hit == nullptr) {
            return nullptr;
        }
        s = static_cast<const char*>(hit);
        charge(ms, 1 + static_cast<long long>(ln) / BYTES_PER_STEP);
        if (std::memcmp(s + 1, needle + 1, ln - 1) == 0) {
            return s;
        }
        ++s;
    }
    return nullptr;
}

// The index from which find and match start: init counted from the end when
// negative, kept within the subject.
size_t startIndex(lua_State* L, int arg, size_t ls)
{
    // find and match read their start as a 32-bit integer the way the
    // processor cuts a number: one beyond 32 bits (1e10, 2^31, an infinity,
    // NaN) becomes the smallest integer, so the search starts at the first
    // character, as under LuaJIT.
    long long start = 1;
    if (!lua_isnoneornil(L, arg)) {
        const double value = luaL_checknumber(L, arg);
        start =
            value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : INT32_MIN;
    }
    if (start < 0) {
        start += static_cast<long long>(ls) + 1;
    }
    start -= 1;
    if (start < 0) {
        start = 0;
    }
    if (start > static_cast<long long>(ls)) {
        start = static_cast<long long>(ls);
    }
    return static_cast<size_t>(start);
}

int findOrMatch(lua_State* L, bool find)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const size_t init = startIndex(L, 3, ls);
    MatchState ms;
    prepare(&ms, L, s, ls, p, lp);
    if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
        const char* at = plainFind(&ms, s + init, p, lp);
        chargeRest(&ms);
        if (at == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushnumber(L, static_cast<lua_Number>(at - s + 1));
        lua_pushnumber(L, static_cast<lua_Number>(at - s + static_cast<ptrdiff_t>(lp)));
        return 2;
    }
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
    }
    const char* s1 = s + init;
    do {
        ms.level = 0;
        ms.depth = 0;
        if (const char* e = match(&ms, s1, p)) {
            chargeRest(&ms);
            if (find) {
                lua_pushnumber(L, static_cast<lua_Number>(s1 - s + 1));
                lua_pushnumber(L, static_cast<lua_Number>(e - s));
                return pushCaptures(&ms, nullptr, nullptr) + 2;
            }
            return pushCaptures(&ms, s1, e);
        }
    } while (s1++ < ms.srcEnd && !anchor);
    chargeRest(&ms);
    lua_pushnil(L);
    return 1;
}

int strFind(lua_State* L) { return findOrMatch(L, true); }
int strMatch(lua_State* L) { return findOrMatch(L, false); }

// The iterator of gmatch: subject, pattern and the next start as upvalues.
int gmatchNext(lua_State* L)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    MatchState ms;
    prepare(&ms, L, s, ls, p, lp);
    for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3)));
         src <= ms.srcEnd; ++src) {
        ms.level = 0;
        ms.depth = 0;
        if (const char* e = match(&ms, src, p)) {
            chargeRest(&ms);
            // An empty match moves on by one, or it would be found again.
            lua_Integer next = e - s;
            if (e == src) {
                ++next;
            }
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return pushCaptures(&ms, src, e);
        }
    }
    chargeRest(&ms);
    return 0;
}

int strGmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchNext, 3);
    return 1;
}

// A replacement text: "%0" to "%9" stand for captures, '%' before anything
// else for that character.
void addText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    size_t l = 0;
    const char* news = lua_tolstring(ms->L, 3, &l);
    charge(ms, 1 + static_cast<long long>(l) / BYTES_PER_STEP);
    for (size_t i = 0; i < l; ++i) {
        if (news[i] != ESCAPE) {
            luaL_addchar(b, news[i]);
            continue;
        }
        ++i;  // a '%' at the end stands before the text's terminating zero
        if (!isDigit(static_cast<unsigned char>(news[i]))) {
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else {
            pushCapture(ms, news[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

void addValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: addText(ms, b, s, e); return;
    case LUA_TFUNCTION: {
        charge(ms, CALL_STEPS);
        lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        charge(ms, CALL_STEPS);  // an __index metamethod may answer
        pushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default: break;
    }
    if (!lua_toboolean(L, -1)) {
        // nil or false keeps the text matched
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int strGsub(lua_State* L)
{
    size_t ls = 0;
    size_t lp = 0;
    const char* src = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int replacement = lua_type(L, 3);
    luaL_argcheck(L,
                  replacement == LUA_TNUMBER || replacement == LUA_TSTRING ||
                      replacement == LUA_TFUNCTION || replacement == LUA_TTABLE,
                  3, "string/function/table expected");
    const int32_t limit = optInt(L, 4, static_cast<int32_t>(ls < INT32_MAX ? ls + 1 : INT32_MAX));
    MatchState ms;
    prepare(&ms, L, src, ls, p, lp);
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
    }
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int32_t n = 0;
    while (n < limit) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e != nullptr) {
            ++n;
            addValue(&ms, &b, src, e);
        }
        if (e != nullptr && e > src) {
            src = e;
        } else if (src < ms.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) {
            break;
        }
    }
    charge(&ms, static_cast<long long>(ms.srcEnd - src) / BYTES_PER_STEP);
    chargeRest(&ms);
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

const luaL_Reg FUNCTIONS[] = {{"find", strFind},
                              {"match", strMatch},
                              {"gmatch", strGmatch},
                              {"gsub", strGsub},
                              {nullptr, nullptr}};

}  // namespace

const luaL_Reg* kov_luaPatternFunctions() { return FUNCTIONS; }

int32_t kov_luaInteger(double value)
{
    // LuaJIT cuts the number to a 64-bit integer and keeps its low 32 bits
    // (1e10 gives 1410065408, 2^31 the smallest integer, 2^53 zero); a
    // number beyond 64 bits, an infinity or NaN becomes the 64-bit integer
    // 0x8000000000000000, whose low bits are 0.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) {
        return 0;
    }
    const auto wide = static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int32_t>(static_cast<uint32_t>(wide & 0xFFFFFFFFu));
}
