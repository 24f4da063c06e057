// The parser's self-test: a file of cases, each an expression and the
// answer it must give, run through one parser in order.
#include "kovbase.h"
#include "kovParser.h"
#include "kovText.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The number an answer shows ("x = 2.5" shows 2.5). A number written
// beyond the doubles ("1e999", "-1e-999") is none: it would read as inf or
// 0 and compare as a value nobody wrote.
bool answerValue(const std::string& answer, double* value)
{
    const size_t eq = answer.find(" = ");
    const std::string number = eq == std::string::npos ? answer : answer.substr(eq + 3);
    char* end = nullptr;
    errno = 0;
    *value = kov_strtod(number.c_str(), &end);
    const bool outOfRange = errno == ERANGE && (std::isinf(*value) || *value == 0.0);
    return !number.empty() && *end == '\0' && !outOfRange;
}

// Whether got matches want to 1e-12 relative, at every size of want: a
// non-finite value (an expected nan, inf or -inf) only the same one, so
// that a case can always fail (nan compares false with everything, and
// passed every answer). An expected 0 is matched by an exact 0 alone, as
// no part of 0 is left to allow; a value among the subnormals is held to
// the same 1e-12 of itself (an allowance of 1e-300 on top passed every
// answer below it: 0 ==> ~1e-305).
bool sameValue(double got, double want)
{
    if (std::isnan(want) || std::isnan(got)) {
        return std::isnan(want) && std::isnan(got);
    }
    if (std::isinf(want) || std::isinf(got)) {
        return got == want;
    }
    return std::fabs(got - want) <= 1e-12 * std::fabs(want);
}

// Empty when the case passed, else what went wrong.
std::string check(int r, const std::string& answer, const std::string& expected)
{
    if (!expected.empty() && expected[0] == '!') {
        const std::string words = kov_trimmed(expected.substr(1));
        if (r == 1) {
            return "answered " + answer + " where a refusal was expected";
        }
        if (!words.empty() && words != answer) {
            return "refused with \"" + answer + "\"";
        }
        return "";
    }
    if (r != 1) {
        return "refused: " + answer;
    }
    if (!expected.empty() && expected[0] == '~') {
        double want = 0.0, got = 0.0;
        if (!answerValue(kov_trimmed(expected.substr(1)), &want)) {
            return "bad expected number";
        }
        if (!answerValue(answer, &got)) {
            return "answer " + answer + " is no number";
        }
        return sameValue(got, want) ? "" : "answered " + answer;
    }
    return answer == expected ? "" : "answered " + answer;
}

// An expression and its answer fit in well under this; a longer line is
// refused after this many bytes, without reading the rest of it.
constexpr size_t SELF_TEST_LINE_LIMIT = 4096;
// The shipped file holds a few KiB: a larger one is read this far, no
// further (a flood of blank lines would otherwise be read to its end).
constexpr size_t SELF_TEST_SIZE_LIMIT = 1024 * 1024;

// One line without its end; stops one byte past the limit, and at the
// size limit (*read counts the bytes taken). False at the end of the file.
// LF, CR LF and a lone CR each end a line, as in every other file the
// calculator reads: a CR alone never joins two cases into one.
bool readBoundedLine(std::istream& in, std::string* line, size_t* read)
{
    line->clear();
    char c = 0;
    bool any = false;
    while (*read < SELF_TEST_SIZE_LIMIT && in.get(c)) {
        ++*read;
        any = true;
        if (c == '\n') {
            break;
        }
        if (c == '\r') {
            if (*read < SELF_TEST_SIZE_LIMIT && in.peek() == '\n') {
                in.get(c);
                ++*read;
            }
            break;
        }
        line->push_back(c);
        if (line->size() > SELF_TEST_LINE_LIMIT) {
            break;
        }
    }
    return any;
}

}  // namespace

int kov_ParserTest(const char* fileName)
{
    std::ifstream file(fileName != nullptr ? fileName : "");
    if (!file) {
        kov_printf("Cannot open the self-test file '%s'\n", fileName != nullptr ? fileName : "");
        return 0;
    }
    kov_Parser* parser = kov_ParserCreate();
    if (parser == nullptr) {
        kov_printf("Cannot create the parser\n");
        return 0;
    }
    int cases = 0;
    int failed = 0;
    int lineNumber = 0;
    size_t read = 0;
    std::string line;
    while (readBoundedLine(file, &line, &read)) {
        ++lineNumber;
        if (lineNumber == 1) {
            line = kov_withoutByteOrderMark(line);
        }
        if (line.find('\0') != std::string::npos) {
            // The parser would take the expression only up to the NUL byte
            // and pass a case the line does not state.
            ++cases;
            ++failed;
            kov_printf("line %d: holds a NUL byte; the rest of the file is not read\n", lineNumber);
            break;
        }
        if (line.size() > SELF_TEST_LINE_LIMIT) {
            // Never held whole: a file of one huge line would fill memory.
            ++cases;
            ++failed;
            kov_printf("line %d: longer than %zu characters; the rest of the file is not read\n",
                       lineNumber, SELF_TEST_LINE_LIMIT);
            break;
        }
        const std::string text = kov_trimmed(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        ++cases;
        const size_t arrow = text.find("==>");
        if (arrow == std::string::npos) {
            ++failed;
            kov_printf("line %d: no '==>' between expression and answer\n", lineNumber);
            continue;
        }
        const std::string expression = kov_trimmed(text.substr(0, arrow));
        const std::string expected = kov_trimmed(text.substr(arrow + 3));
        // The line goes through the same steps as a typed one; a long line
        // is handed over whole, so that the parser's own refusal is tested.
        std::string work = expression;
        kov_ParserRemSpace(work.data(), 0);
        work.resize(std::strlen(work.c_str()));
        char answer[KOV_PARSER_LINE];
        const int r = kov_ParserRun(work.c_str(), answer, parser);
        const std::string problem = check(r, answer, expected);
        if (!problem.empty()) {
            ++failed;
            kov_printf("line %d: %s ==> %s: %s\n", lineNumber, expression.c_str(), expected.c_str(),
                       problem.c_str());
        }
    }
    if (read == SELF_TEST_SIZE_LIMIT && file.peek() != std::char_traits<char>::eof()) {
        ++cases;  // the unread rest counts as one case that failed
        ++failed;
        kov_printf("the file is larger than %zu KiB, the most a self-test file may hold; the rest "
                   "is not read\n",
                   SELF_TEST_SIZE_LIMIT / 1024);
    } else if (cases == 0) {
        kov_printf("%s\n",
                   read == 0 ? "the self-test file is empty" : "the self-test file holds no case");
    }
    kov_ParserDelete(&parser);
    kov_printf("%d cases, %d passed, %d failed\n", cases, cases - failed, failed);
    return cases > 0 && failed == 0 ? 1 : 0;
}
