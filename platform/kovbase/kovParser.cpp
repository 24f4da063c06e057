// The GUI programs' expression parser: lines, commands, variables, history,
// the parse cache and solve(), over the suite's grammar (kovGrammar.h).
#include "kovbase.h"
#include "kovraVersion.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "kovGrammar.h"
#include "kovParser.h"
#include "kovRootFinder.h"

namespace {

// Ordered as the "format:" command tries them. REAL is the default, DEC shows plain digits, INT
// shows the rounded whole number, and BIN, OCT and HEX show whole numbers only, with a prefix.
enum class Format { REAL, INT, DEC, BIN, OCT, HEX };
enum class Unit { RADIAN, DEGREE, GRAD };

// The text returned here is also what "format:" compares its word against, so renaming a case
// changes the command's spelling. The return after the switch only serves a value outside the six
// cases.
const char* formatName(Format f)
{
    switch (f) {
    case Format::REAL: return "real";
    case Format::INT: return "int";
    case Format::DEC: return "dec";
    case Format::BIN: return "bin";
    case Format::OCT: return "oct";
    case Format::HEX: return "hex";
    }
    return "real";
}

// Any value other than DEGREE or GRAD reads as "radian".
const char* unitName(Unit u)
{
    return u == Unit::DEGREE ? "degree" : (u == Unit::GRAD ? "grad" : "radian");
}

// Both defaults are restored by kov_ParserReset and passed to kov_findRoot by solve(); the
// commands "iter:" and "tol:" change them for the session.
constexpr int DEFAULT_ITERATIONS = 100;
constexpr double DEFAULT_TOLERANCE = 1e-12;
// Distinct texts whose parse is kept; a longer session starts the cache over.
constexpr size_t CACHE_LIMIT = 256;

// Held through unique_ptr in kov_ParserImpl::variables, so value keeps its address while the
// vector grows or other variables are erased; muparser is handed that address by DefineVar.
struct Variable {
    std::string name;       // as first defined
    std::string valueText;  // as given
    double value = 0.0;     // muparser reads it at this address
};

// The value in plain digits with no more significant digits than a double
// holds: the shortest digits that read back to it, then zeros ("1e21/7" is
// 142857142857142860000 in format dec, where format int spells out the
// 142857142857142861824 the binary value holds exactly).
std::string fixedDigits(double value)
{
    // Negative zero compares equal to 0.0 and also yields "0".
    if (value == 0.0) {
        return "0";
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back to the same double,
    // here always in exponent form.
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, r.ptr);  // "-1.4285714285714286e+20"
    const size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    // Sign and point are skipped: "-1.4285714285714286e+20" gives digits "14285714285714286" (17
    // of them) and exponent 20.
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
        if (scientific[i] != '.') {
            digits.push_back(scientific[i]);
        }
    }
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string text;
    // With exponent e, e + 1 digits stand before the point. In the example, 21 places for 17
    // digits gives 4 padding zeros: 142857142857142860000.
    if (exponent >= 0) {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            text = digits + std::string(whole - digits.size(), '0');
        } else {
            // More digits than places: a point is put in, so 1.25e+01 gives digits "125", 2
            // places, "12.5".
            text = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        // Exponent -3 with digits "25" gives "0." + "00" + "25" = "0.0025".
        text = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return (negative ? "-" : "") + text;
}

// The shortest text that reads back to the same double, in plain digits
// or in exponent form, whichever is shorter; plain digits never show more
// significant digits than the exponent form (fixedDigits).
std::string shortest(double value)
{
    if (value == 0.0) {
        return "0";  // also -0
    }
    char buffer[64];
    // Without a format, to_chars picks plain or exponent form by length. When it chose the
    // exponent form, that form is returned as is.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string plain(buffer, r.ptr);
    if (plain.find('e') != std::string::npos) {
        return plain;
    }
    const auto s =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, s.ptr);
    // The plain candidate is rebuilt by fixedDigits and compared with the exponent form. A tie
    // keeps the plain digits.
    const std::string fixed = fixedDigits(value);
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

// The result buffer is taken to hold KOV_PARSER_LINE characters; a null result is ignored.
void copyOut(char* result, const std::string& text)
{
    if (result != nullptr) {
        kov_copyA(result, KOV_PARSER_LINE, text.c_str());
    }
}

// A bare '=' (assignment), as opposed to "==", "<=", ">=" and "!=".
size_t findAssignment(const std::string& text)
{
    // Worked cases: "a==b" skips the pair and finds nothing. In "x<=1" the '=' follows '<' and is
    // skipped. "y=2" returns 1.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            continue;
        }
        const bool paired = (i + 1 < text.size() && text[i + 1] == '=');
        const bool compared = i > 0 && std::strchr("<>!=", text[i - 1]) != nullptr;
        if (paired) {
            ++i;
            continue;
        }
        if (!compared) {
            return i;
        }
    }
    return std::string::npos;
}

// The cast to unsigned char keeps isalnum from receiving a negative value for bytes above 127.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// State of one parser session: a muparser instance with the grammar defined on context, the
// variables it reads, a cache of compiled copies, and the format, unit and root-finder settings.
// kov_ParserCreate allocates it behind kov_Parser::impl.
struct kov_ParserImpl {
    kov_GrammarContext context;
    mu::Parser parser;
    std::vector<std::unique_ptr<Variable>> variables;
    // Parses kept per normalised text: muparser's copy keeps the compiled
    // form, so a text seen before is evaluated without parsing it again.
    std::unordered_map<std::string, std::unique_ptr<mu::Parser>> cache;
    Format format = Format::REAL;
    Unit unit = Unit::RADIAN;
    int iterations = DEFAULT_ITERATIONS;
    double tolerance = DEFAULT_TOLERANCE;
    char info[64] = {};
    // Why the last kov_ParserParseValue refused its text.
    std::string lastError;
    // Put before a variable's name in muparser for a device's parser
    // (kov_ParserUseReferences): "$max" is then "__max", apart from max().
    std::string referencePrefix;

    // The grammar is given the address of context, so the radiansPerUnit that setUnit writes later
    // is the value this parser's grammar was defined with.
    kov_ParserImpl() { kov_grammarDefine(parser, &context); }

    void setUnit(Unit u)
    {
        unit = u;
        // Degree is π/180, grad π/200, radian 1.
        context.radiansPerUnit =
            u == Unit::DEGREE ? M_PI / 180.0 : (u == Unit::GRAD ? M_PI / 200.0 : 1.0);
        cache.clear();  // cached parses may hold folded angles
    }

    // Names compare by ASCII lower case, so "X" and "x" are one variable. The first match in
    // definition order is returned.
    Variable* find(const std::string& name)
    {
        const std::string key = kov_toLowerAscii(name);
        for (auto& v : variables) {
            if (kov_toLowerAscii(v->name) == key) {
                return v.get();
            }
        }
        return nullptr;
    }

    // An existing variable keeps its address, so only its value and text change and muparser needs
    // no new definition. A new one is registered as referencePrefix plus its lower-case name.
    bool define(const std::string& name, const std::string& valueText, double value,
                std::string* error)
    {
        if (Variable* v = find(name)) {
            v->value = value;
            v->valueText = valueText;
            return true;
        }
        auto v = std::make_unique<Variable>();
        v->name = name;
        v->valueText = valueText;
        v->value = value;
        try {
            parser.DefineVar(referencePrefix + kov_toLowerAscii(name), &v->value);
        } catch (const mu::Parser::exception_type& e) {
            *error = "cannot define variable: " + name;
            return false;
        }
        // Stored only after DefineVar succeeded, so a refused name leaves no entry behind.
        variables.push_back(std::move(v));
        return true;
    }

    bool remove(const std::string& name)
    {
        const std::string key = kov_toLowerAscii(name);
        for (size_t i = 0; i < variables.size(); ++i) {
            if (kov_toLowerAscii(variables[i]->name) == key) {
                // Removed under the same prefixed lower-case name that define registered.
                parser.RemoveVar(referencePrefix + key);
                variables.erase(variables.begin() + static_cast<long>(i));
                cache.clear();  // cached parses point at the freed value
                return true;
            }
        }
        return false;
    }

    void removeAll()
    {
        // Drops every variable muparser knows before the Variable blocks it points at are freed.
        parser.ClearVar();
        variables.clear();
        cache.clear();
    }

    // Evaluates a normalised expression; false with the words in error,
    // where a device's variable is named as it is written, "$name".
    bool evaluate(const std::string& text, double* value, std::string* error)
    {
        // With a device prefix, each "__" in the error words becomes "$", so "__max" reads "$max".
        // The search restarts one past each replacement.
        const bool done = evaluateNormalized(text, value, error);
        for (size_t at = 0; !done && !referencePrefix.empty() &&
                            (at = error->find(referencePrefix, at)) != std::string::npos;) {
            error->replace(at, referencePrefix.size(), "$");
            ++at;
        }
        return done;
    }

    bool evaluateNormalized(std::string text, double* value, std::string* error)
    {
        // Order of steps: refuse empty text or a stray assignment, replace solve calls, try the
        // cache, parse afresh, refuse a non-finite value, then keep the compiled copy.
        if (text.empty()) {
            *error = "empty expression";
            return false;
        }
        // run() strips a leading "name=" before calling here, so any bare '=' that is left stands
        // elsewhere in the text.
        if (findAssignment(text) != std::string::npos) {
            *error = "an assignment stands only at the start: name=expression";
            return false;
        }
        bool cacheable = true;
        if (!resolveSolve(&text, error, &cacheable)) {
            return false;
        }
        if (cacheable) {
            // Keyed by the text after solve replacement; texts holding solve never reach the
            // cache.
            const auto hit = cache.find(text);
            if (hit != cache.end()) {
                // The grammar's per-evaluation start is called before every Eval, cached or fresh.
                kov_grammarBeginEvaluation();
                try {
                    *value = hit->second->Eval();
                    // A non-finite or throwing cached result is not reported from the copy. The
                    // fresh parse below repeats it, so the error words are built from the text.
                    if (std::isfinite(*value)) {
                        return true;
                    }
                } catch (...) {
                }
                // A fault: evaluate afresh below so that its words are found.
            }
        }
        try {
            kov_grammarBeginEvaluation();
            parser.SetExpr(text);
            *value = parser.Eval();
            // "1,2" evaluates to two results and is refused here.
            if (parser.GetNumResults() != 1) {
                *error = "several values where one is expected (',' separates arguments only)";
                return false;
            }
        } catch (const mu::Parser::exception_type& e) {
            *error = kov_grammarErrorText(e, text);
            return false;
        } catch (const std::exception&) {
            *error = "expression not evaluated";
            return false;
        }
        // For instance, the NaN of kov_beta at a pole of Γ becomes the grammar's fault words.
        if (!std::isfinite(*value)) {
            *error = kov_grammarFaultText(*value);
            return false;
        }
        if (cacheable) {
            // At the limit, the whole cache is emptied rather than single entries.
            if (cache.size() >= CACHE_LIMIT) {
                cache.clear();
            }
            try {
                // The copy is taken after SetExpr and Eval, so it holds this text's compiled form.
                cache.emplace(text, std::make_unique<mu::Parser>(parser));
            } catch (...) {
                // Only speed is lost.
            }
        }
        return true;
    }

    // Replaces every solve(f,x,x0) in text by its root (in parentheses).
    bool resolveSolve(std::string* text, std::string* error, bool* cacheable)
    {
        // Each pass replaces the first "solve(" that is not the tail of a longer name (so
        // "mysolve(" is skipped), then searches again until none is left.
        for (;;) {
            size_t at = text->find("solve(");
            while (at != std::string::npos && at > 0 && isNameChar((*text)[at - 1])) {
                at = text->find("solve(", at + 1);
            }
            if (at == std::string::npos) {
                return true;
            }
            *cacheable = false;  // the root depends on the settings of the moment
            std::vector<std::string> args;
            int depth = 0;
            // Skips the six characters of "solve(".
            size_t start = at + 6;
            size_t end = std::string::npos;
            // Arguments split at commas at depth 0, so "solve(max(x,1)-2,x,0)" yields three
            // arguments. A ')' at depth 0 closes the call.
            for (size_t i = start; i < text->size(); ++i) {
                const char c = (*text)[i];
                if (c == '(') {
                    ++depth;
                }
                if (c == ')') {
                    if (depth == 0) {
                        args.push_back(text->substr(start, i - start));
                        end = i;
                        break;
                    }
                    --depth;
                }
                if (c == ',' && depth == 0) {
                    args.push_back(text->substr(start, i - start));
                    start = i + 1;
                }
            }
            if (end == std::string::npos) {
                *error = "missing closing parenthesis";
                return false;
            }
            if (args.size() != 3) {
                *error = "solve takes three arguments: solve(f,x,x0)";
                return false;
            }
            double root = 0.0;
            if (!solve(args[0], args[1], args[2], &root, error)) {
                return false;
            }
            std::string bracketed = "(";
            bracketed += shortest(root);
            bracketed += ')';
            // Replaced from "solve" through its ')'. The parentheses keep a negative root one
            // operand: "2^solve(...)" becomes "2^(-1.5)", not "2^-1.5".
            text->replace(at, end + 1 - at, bracketed);
        }
    }

    bool solve(const std::string& f, const std::string& x, const std::string& x0Text, double* root,
               std::string* error)
    {
        // The unknown must be a plain, non-reserved name.
        if (!kov_grammarIsName(x) || kov_grammarIsReserved(x)) {
            *error = "solve: the second argument must be a variable name";
            return false;
        }
        if (f.find("solve(") != std::string::npos) {
            *error = "solve: the function cannot hold another solve";
            return false;
        }
        double xv = 0.0;
        // The start value is any expression of the session and is evaluated before the copy is
        // made.
        if (!evaluate(x0Text, &xv, error)) {
            *error = "solve: start value: " + *error;
            return false;
        }
        // A copy of the parser in which x is the unknown; the variable x of
        // the session, if any, is left as it is.
        mu::Parser local(parser);
        // Each root-finder probe writes the point here and evaluates the copy. local and unknown
        // live only through this call.
        double unknown = xv;
        auto at = [&](double point, double* fx) -> bool {
            unknown = point;
            kov_grammarBeginEvaluation();
            *fx = local.Eval();
            return std::isfinite(*fx);
        };
        try {
            local.DefineVar(x, &unknown);
            local.SetExpr(f);
            // Bounded by the session's "iter:" count and "tol:" tolerance.
            return kov_findRoot(at, xv, iterations, tolerance, x, root, error);
        } catch (const mu::Parser::exception_type& e) {
            *error = "solve: " + kov_grammarErrorText(e, f);
            return false;
        }
    }

    // A value as format real shows it.
    static std::string realText(double v)
    {
        // Up to 2^53 a double holds every whole number: its plain digits
        // are all true. Beyond, it holds only some, and plain digits would
        // pad the significant ones with zeros that are no digits of the
        // value (2^64 is not 18446744073709552000): the exponent form shows
        // the significant digits alone.
        constexpr double EXACT_WHOLE = 9007199254740992.0;  // 2^53
        // Whole values up to 2^53 print every digit with %.0f; -0 is turned into 0 first so that
        // no "-0" appears.
        if (v == std::floor(v) && std::fabs(v) <= EXACT_WHOLE) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.0f", v == 0.0 ? 0.0 : v);
            return buffer;
        }
        // 2^64 shows as 1.8446744073709552e+19 rather than padded plain digits.
        if (std::isfinite(v) && std::fabs(v) > EXACT_WHOLE) {
            char buffer[64];
            const auto r =
                std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
            return std::string(buffer, r.ptr);
        }
        // Values with a fraction get the shortest round-trip text.
        return shortest(v);
    }

    // The answer text of a value in the current format; false, with why in
    // error, when the format cannot show it.
    bool formatValue(double v, std::string* out, std::string* error) const
    {
        if (format == Format::REAL) {
            *out = realText(v);
            return true;
        }
        if (format == Format::DEC) {
            const std::string text = fixedDigits(v);
            // DEC of 1e300 has 301 digits, which can exceed the line.
            if (text.size() > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
                *error = "the value is too long to show in format dec";
                return false;
            }
            *out = text;
            return true;
        }
        // round() takes halves away from zero, so INT shows 2.5 as 3 and -2.5 as -3.
        const double rounded = std::round(v);
        if (format == Format::INT) {
            // The whole number the double holds, every digit exact (2^62 is
            // 4611686018427387904): a whole number has no digits to spare.
            char buffer[400];
            // 400 characters hold %.0f of the largest double, which has 309 digits.
            std::snprintf(buffer, sizeof buffer, "%.0f", rounded == 0.0 ? 0.0 : rounded);
            if (std::strlen(buffer) > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
                *error = "the value is too long to show in format int";
                return false;
            }
            *out = buffer;
            return true;
        }
        // Binary, octal and hexadecimal digits are those of whole numbers: a
        // fraction rounded away would show 0.3 as 0x0 and 7/2 as 0x4.
        if (!std::isfinite(v) || v != rounded) {
            *error = std::string("format ") + formatName(format) + " shows whole numbers only";
            return false;
        }
        // Keeps the conversion to long long inside its range, whose limit is about 9.22e18.
        if (std::fabs(rounded) >= 9.2e18) {
            *error = std::string("the value is too large for format ") + formatName(format);
            return false;
        }
        long long n = static_cast<long long>(rounded);
        const int base = format == Format::BIN ? 2 : (format == Format::OCT ? 8 : 16);
        const char* prefix = format == Format::BIN ? "0b" : (format == Format::OCT ? "0o" : "0x");
        // The magnitude is negated in unsigned arithmetic, which wraps instead of overflowing.
        unsigned long long magnitude =
            n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
        std::string digits;
        do {
            // Digits come least significant first and are put in front: 10 in base 2 yields
            // 0,1,0,1, giving "0b1010". -255 in HEX gives "-0xFF".
            digits.insert(digits.begin(), "0123456789ABCDEF"[magnitude % base]);
            magnitude /= base;
        } while (magnitude != 0);
        // Appended piece by piece: g++ 12 at -O3 mistakes the text put in
        // front of a temporary for an overlapping copy (-Wrestrict).
        out->clear();
        if (n < 0) {
            out->push_back('-');
        }
        *out += prefix;
        *out += digits;
        return true;
    }

    void updateInfo()
    {
        // For example "real | radian" after creation or reset.
        std::snprintf(info, sizeof info, "%s | %s", formatName(format), unitName(unit));
    }

    // Commands and information words; false when text is none of them.
    bool command(const std::string& text, int* r, std::string* answer);
    int run(const std::string& text, std::string* answer);
};

bool kov_ParserImpl::command(const std::string& line, int* r, std::string* answer)
{
    // Matched on the lower-cased line. fail and done both return true, meaning the line was a
    // command; r tells success.
    const std::string text = kov_toLowerAscii(line);
    auto fail = [&](const std::string& words) {
        *answer = words;
        *r = 0;
        return true;
    };
    auto done = [&](const std::string& words) {
        *answer = words;
        *r = 1;
        return true;
    };
    if (kov_startsWith(text, "format:")) {
        const std::string word = text.substr(7);
        const Format formats[] = {Format::REAL, Format::INT, Format::DEC,
                                  Format::BIN,  Format::OCT, Format::HEX};
        for (Format f : formats) {
            // The word after the colon must equal one of the format names exactly.
            if (word == formatName(f)) {
                format = f;
                updateInfo();
                return done(std::string("format: ") + formatName(f));
            }
        }
        return fail("unknown format: " + word + " (real, int, dec, bin, oct or hex)");
    }
    if (kov_startsWith(text, "unit:")) {
        const std::string word = text.substr(5);
        // Short aliases are accepted; the answer always uses unitName's word.
        if (word == "degree" || word == "deg") {
            setUnit(Unit::DEGREE);
        } else if (word == "grad" || word == "gon") {
            setUnit(Unit::GRAD);
        } else if (word == "radian" || word == "rad") {
            setUnit(Unit::RADIAN);
        } else {
            return fail("unknown angle unit: " + word + " (degree, grad or radian)");
        }
        updateInfo();
        return done(std::string("unit: ") + unitName(unit));
    }
    if (kov_startsWith(text, "iter:")) {
        const std::string word = text.substr(5);
        char* end = nullptr;
        // "10x" leaves end on 'x' and is refused, as is anything outside 1..100000.
        const long n = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0' || n < 1 || n > 100000) {
            return fail("iter: give a whole number from 1 to 100000");
        }
        iterations = static_cast<int>(n);
        return done("iter: " + std::to_string(n));
    }
    if (kov_startsWith(text, "tol:")) {
        const std::string word = text.substr(4);
        char* end = nullptr;
        const double t = kov_strtod(word.c_str(), &end);
        // NaN fails the negated range test as well, so only 1e-300 ≤ t < 1 passes.
        if (word.empty() || *end != '\0' || !(t >= 1e-300 && t < 1.0)) {
            return fail("tol: give a number above 0 and below 1");
        }
        tolerance = t;
        return done("tol: " + shortest(t));
    }
    if (kov_startsWith(text, "unset:")) {
        // Taken from the original line, so the answer echoes the name as the user spelled it.
        const std::string name = kov_trimmed(line.substr(6));
        if (kov_toLowerAscii(name) == "all") {
            removeAll();
            return done("unset: all");
        }
        if (name.empty()) {
            return fail("unset: the variable name is missing (unset:NAME or unset:all)");
        }
        if (!remove(name)) {
            if (kov_grammarIsReserved(name)) {
                // A constant's value is fixed, and functions and command
                // words are no variables at all.
                const bool constant = parser.GetConst().count(kov_toLowerAscii(name)) != 0;
                return fail(
                    name +
                    (constant ? " is a constant" : " is a name of the calculator, not a variable") +
                    ": it cannot be unset");
            }
            return fail("unknown variable: " + name);
        }
        return done("unset: " + name);
    }
    // Information words answer with fixed texts and change no state.
    if (text == "author") {
        return done("the Kovra authors");
    }
    if (text == "copyright") {
        return done("Copyright (c) 2024-2026 the Kovra authors");
    }
    if (text == "name") {
        return done("Kovra expression parser");
    }
    if (text == "version") {
        return done("3.0");
    }
    if (text == "release") {
        return done(KOVRA_VERSION " build " KOVRA_BUILD KOVRA_RELEASE);
    }
    return false;
}

int kov_ParserImpl::run(const std::string& given, std::string* answer)
{
    std::string line = given;
    // Trailing ';' and blanks are dropped: "x=2; " becomes "x=2".
    while (!line.empty() && (line.back() == ';' || line.back() == ' ')) {
        line.pop_back();
    }
    if (line.empty()) {
        *answer = "empty expression";
        return 0;
    }
    int r = 0;
    // Commands are tried before the ';' check and normalisation, on the trimmed line.
    if (command(line, &r, answer)) {
        return r;
    }
    // A ';' ends a line (and hides its answer); one in the middle would end
    // an assignment early and leave a second expression that is not one.
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos) {
        *answer = "';' at position " + std::to_string(semicolon + 1) +
                  " may only end a line: one expression a line (a final ';' hides the answer)";
        return 0;
    }

    std::string normalized;
    std::string error;
    // Normalised with the flag true, as opposed to the false that value parsing and variable
    // setting pass.
    if (!kov_grammarNormalize(line, &normalized, &error, true)) {
        *answer = error;
        return 0;
    }
    // name=expression defines or changes a variable.
    const size_t eq = findAssignment(normalized);
    std::string name;
    std::string expression = normalized;
    if (eq != std::string::npos) {
        // The name is cut from the original line up to its first '=', keeping its spelling; the
        // expression comes from the normalised text after its bare '='. A leading '$' is dropped.
        std::string shown = kov_trimmed(line.substr(0, line.find('=')));
        if (!shown.empty() && shown[0] == '$') {
            shown.erase(0, 1);
        }
        if (!kov_grammarIsName(shown)) {
            *answer = "not a variable name: " + shown;
            return 0;
        }
        if (kov_grammarIsReserved(shown)) {
            *answer = "reserved name: " + shown;
            return 0;
        }
        name = shown;
        expression = normalized.substr(eq + 1);
    }
    double value = 0.0;
    if (!evaluate(expression, &value, &error)) {
        *answer = error;
        return 0;
    }
    // A value the format cannot show (1e300 in format hex) is still a
    // value: it is kept (an assignment stores it, a session goes on past
    // it) and shown as a real, with the reason beside it.
    std::string shownValue;
    // The value is still stored and answered, with the reason beside a real text.
    if (!formatValue(value, &shownValue, &error)) {
        shownValue = realText(value) + " (" + error + ")";
    }
    if (!name.empty()) {
        // The variable keeps shortest(value), not the expression: "y=2*3" stores "6".
        if (!define(name, shortest(value), value, &error)) {
            *answer = error;
            return 0;
        }
        *answer = name + " = " + shownValue;
        return 1;
    }
    *answer = shownValue;
    return 1;
}

kov_Parser* kov_ParserCreate()
{
    // The block is zeroed, so history, count and busy start empty. A failure of either allocation
    // returns null with nothing left allocated.
    auto* parser = static_cast<kov_Parser*>(kov_MemoryAlloc(sizeof(kov_Parser)));
    if (parser == nullptr) {
        return nullptr;
    }
    std::memset(parser, 0, sizeof *parser);
    parser->impl = new (std::nothrow) kov_ParserImpl;
    if (parser->impl == nullptr) {
        kov_MemoryFree(reinterpret_cast<void**>(&parser));
        return nullptr;
    }
    parser->impl->updateInfo();
    return parser;
}

void kov_ParserUseReferences(kov_Parser* parser)
{
    // Only while no variable exists, since those already defined are registered without the
    // prefix. The cache is cleared because compiled copies hold the old names.
    if (parser != nullptr && parser->impl != nullptr && parser->impl->variables.empty()) {
        parser->impl->referencePrefix = "__";
        parser->impl->cache.clear();
    }
}

void kov_ParserDelete(kov_Parser** parser)
{
    if (parser == nullptr || *parser == nullptr) {
        return;
    }
    // The impl goes first, because its muparser owns pointers into Variable blocks that it also
    // frees.
    delete (*parser)->impl;
    kov_MemoryFreeT(parser);
}

int kov_ParserRun(const char* text, char* result, kov_Parser* parser)
{
    // Emptied first, so every return leaves a terminated text.
    if (result != nullptr) {
        result[0] = '\0';
    }
    if (parser == nullptr || parser->impl == nullptr) {
        copyOut(result, "parser not loaded");
        return 0;
    }
    if (text == nullptr) {
        copyOut(result, "empty expression");
        return 0;
    }
    if (std::strlen(text) > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
        copyOut(result, "line too long: at most 255 characters");
        return 0;
    }
    // busy is set only around run(); every exception is caught, so it is always cleared again.
    parser->busy = 1;
    std::string answer;
    int r = 0;
    try {
        r = parser->impl->run(text, &answer);
    } catch (...) {
        answer = "expression not evaluated";
        r = 0;
    }
    parser->busy = 0;
    copyOut(result, answer);
    return r;
}

// Compacts in place; out never passes i, so writes never overtake unread characters. "a + b"
// becomes "a+b", "2   3" becomes "2 3".
size_t kov_ParserRemSpace(char* text, int flags)
{
    (void)flags;
    if (text == nullptr) {
        return 0;
    }
    auto operand = [](char c) { return isNameChar(c) || c == '.' || c == '$'; };
    size_t out = 0;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const char c = text[i];
        if (kov_isBlank(c)) {
            // Keep one blank between two operands so that the parser refuses
            // "2 3" rather than reading 23.
            size_t next = i + 1;
            while (kov_isBlank(text[next])) {
                ++next;
            }
            // A blank is kept only between two operand characters and never at the start or end.
            if (out > 0 && operand(text[out - 1]) && text[next] != '\0' && operand(text[next])) {
                text[out++] = ' ';
            }
            // The loop's ++i then lands on the first non-blank.
            i = next - 1;
            continue;
        }
        text[out++] = c;
    }
    text[out] = '\0';
    return out;
}

// Replaces text in place with the shortest text of its value ("2*3" becomes "6"), returning 1.
// Otherwise returns 0 with the reason in lastError.
int kov_ParserParseValue(kov_Parser* parser, char* text)
{
    if (parser == nullptr || parser->impl == nullptr || text == nullptr) {
        return 0;
    }
    std::string& error = parser->impl->lastError;
    error.clear();
    if (std::strlen(text) > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
        error = "expression too long";
        return 0;
    }
    // A command ("unit:degree") is no value; a condition a?b:c is.
    const std::string given = text;
    // A ':' without a '?' is taken as a command, since a condition a?b:c always has both.
    if (given.find(':') != std::string::npos && given.find('?') == std::string::npos) {
        error = "a command is no value";
        return 0;
    }
    std::string normalized;
    // Normalised with the session's reference prefix, so a device parser's "$name" texts are read
    // the way its variables were defined.
    if (!kov_grammarNormalize(text, &normalized, &error, false,
                              parser->impl->referencePrefix.c_str())) {
        return 0;
    }
    double value = 0.0;
    try {
        if (!parser->impl->evaluate(normalized, &value, &error)) {
            return 0;
        }
    } catch (...) {
        error = "expression not evaluated";
        return 0;
    }
    error.clear();
    // text must hold KOV_PARSER_LINE characters.
    kov_copyA(text, KOV_PARSER_LINE, shortest(value).c_str());
    return 1;
}

const char* kov_ParserLastError(const kov_Parser* parser)
{
    if (parser == nullptr || parser->impl == nullptr) {
        return "";
    }
    // Points into the session; the next kov_ParserParseValue changes it.
    return parser->impl->lastError.c_str();
}

namespace {

// A name of the device file: an ASCII letter, then ASCII letters, digits
// or '_', at most 63 characters; not the constant pi.
bool isDeviceName(const std::string& name)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // "pi" is refused in any letter case, and so is a leading digit or '_'.
    if (name.empty() || name.size() > 63 || !letter(name[0]) || kov_toLowerAscii(name) == "pi") {
        return false;
    }
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

std::string variableName(const char* name)
{
    // " $a " becomes "a"; a null name becomes empty.
    std::string n = kov_trimmed(name != nullptr ? name : "");
    if (!n.empty() && n[0] == '$') {
        n.erase(0, 1);
    }
    return n;
}

}  // namespace

const char* kov_ParserGetVariable(kov_Parser* parser, const char* name, int flags)
{
    (void)flags;
    if (parser == nullptr || parser->impl == nullptr) {
        return nullptr;
    }
    const Variable* v = parser->impl->find(variableName(name));
    // Points into the Variable, valid until it is redefined or removed.
    return v != nullptr ? v->valueText.c_str() : nullptr;
}

int kov_ParserSetVariable(kov_Parser* parser, const char* name, const char* value)
{
    if (parser == nullptr || parser->impl == nullptr || value == nullptr) {
        return 0;
    }
    const std::string n = variableName(name);
    const std::string valueText = kov_trimmed(value);
    const bool device = !parser->impl->referencePrefix.empty();
    // A device parser accepts only device-file names; otherwise the grammar's names that are not
    // reserved.
    const bool named = device ? isDeviceName(n) : kov_grammarIsName(n) && !kov_grammarIsReserved(n);
    if (!named || valueText.empty() || valueText.size() > static_cast<size_t>(KOV_PARSER_MAXLINE)) {
        return 0;
    }
    std::string normalized;
    std::string error;
    double number = 0.0;
    try {
        if (!kov_grammarNormalize(valueText, &normalized, &error, false,
                                  parser->impl->referencePrefix.c_str()) ||
            !parser->impl->evaluate(normalized, &number, &error)) {
            return 0;
        }
        // Unlike run(), the text is kept as given (trimmed), with its evaluated value beside it.
        return parser->impl->define(n, valueText, number, &error) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int kov_ParserDeleteVariable(kov_Parser* parser, const char* name, int flags)
{
    (void)flags;
    if (parser == nullptr || parser->impl == nullptr) {
        return 0;
    }
    return parser->impl->remove(variableName(name)) ? 1 : 0;
}

int kov_ParserVariableCount(const kov_Parser* parser)
{
    return parser == nullptr || parser->impl == nullptr
               ? 0
               : static_cast<int>(parser->impl->variables.size());
}

const char* kov_ParserVariableName(const kov_Parser* parser, int index)
{
    // The count check also covers a null parser or impl.
    if (index < 0 || index >= kov_ParserVariableCount(parser)) {
        return nullptr;
    }
    return parser->impl->variables[static_cast<size_t>(index)]->name.c_str();
}

const char* kov_ParserVariableValue(const kov_Parser* parser, int index)
{
    if (index < 0 || index >= kov_ParserVariableCount(parser)) {
        return nullptr;
    }
    return parser->impl->variables[static_cast<size_t>(index)]->valueText.c_str();
}

void kov_ParserHistory(kov_Parser* parser, const char* line)
{
    if (parser == nullptr || line == nullptr) {
        return;
    }
    // When full, every line moves up one row and the oldest is lost; the new line takes the last
    // row.
    if (parser->count >= KOV_PARSER_HISTORY) {
        std::memmove(parser->history[0], parser->history[1],
                     sizeof(parser->history[0]) * (KOV_PARSER_HISTORY - 1));
        parser->count = KOV_PARSER_HISTORY - 1;
    }
    if (parser->count < 0) {
        // A negative count from the caller's struct starts over at row 0.
        parser->count = 0;
    }
    kov_copyA(parser->history[parser->count], KOV_PARSER_LINE, line);
    // current points at the line just added.
    parser->current = parser->count;
    ++parser->count;
}

void kov_ParserReset(kov_Parser* parser)
{
    if (parser == nullptr || parser->impl == nullptr) {
        return;
    }
    kov_ParserImpl& p = *parser->impl;
    p.removeAll();
    p.format = Format::REAL;
    // setUnit also empties the cache, whose parses may hold angles folded in the old unit.
    p.setUnit(Unit::RADIAN);
    p.iterations = DEFAULT_ITERATIONS;
    p.tolerance = DEFAULT_TOLERANCE;
    p.updateInfo();
    std::memset(parser->history, 0, sizeof parser->history);
    parser->count = 0;
    parser->current = 0;
}

const char* kov_ParserGetInfo(kov_Parser* parser)
{
    if (parser == nullptr || parser->impl == nullptr) {
        return "";
    }
    // The text that updateInfo keeps current after each format or unit change.
    return parser->impl->info;
}
