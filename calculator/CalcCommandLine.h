// KovraCalc's ways of running, chosen by the command line: the parser's
// self-test ("-test FILE"), batch evaluation ("-run EXPR|FILE [-out FILE]")
// and the window. The two batch modes print to standard output and never
// open a window.
#pragma once

#include <string>

enum class CalcMode { TEST, RUN, VERSION, HELP, WINDOW, WRONG };

// The mode a command line asks for: none opens the window; "-test FILE",
// "-run X" or "-run X -out OUTPUT" with X of 1..255 characters, "--version"
// or "--help" alone. Anything else is WRONG, with what is wrong in
// *problem (a missing file or expression, an option where its argument
// should stand, an unknown option with the one it looks like, an option
// given twice, -run with -test, an argument too many): said, never taken
// for the window.
CalcMode CalcCommandLine_mode(int argc, char** argv, std::string* problem = nullptr);

// "--version": "KovraCalc <version> (build <build>)"; "--help": the
// command lines. Both print to standard output and return 0.
int CalcCommandLine_version();
int CalcCommandLine_help();

// A wrong command line: says what is wrong (and where the right ones are
// listed) and returns 1.
int CalcCommandLine_wrong(const std::string& problem);

// "-test FILE": 0 when the self-test of FILE passed, else 1 (also, said,
// for a file name shorter than 4 or longer than 1023 characters).
int CalcCommandLine_test(const char* fileName);

// "-run EXPR|FILE [-out OUT]": evaluates the expression, or each line of
// the file (at most 32 lines, blank ones skipped, stopping after the first
// that fails), printing ">> line" and the answer indented by three blanks;
// with "-out OUT" the same blocks go to OUT. The file is read whole before
// OUT is opened, and an OUT that is the input file (also through a link) is
// refused, so the user's lines are never emptied. 0 when the last
// evaluation succeeded and every block reached OUT, else 1 with a message.
int CalcCommandLine_run(int argc, char** argv);
