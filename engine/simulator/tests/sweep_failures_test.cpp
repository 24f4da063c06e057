// The failed points of a bias sweep, placed at will: every system solved at
// a chosen bias is taken as singular, so neither method solves the point.
// Whatever branch fails, and however many, the run keeps every point it
// solved before the failures and names each failed point with its bias,
// its reason and the points it left unsolved; a sweep that kept nothing
// says each failure as an error.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "biasFixture.h"
#include "ekFormat.h"
#include "ekSweepFailures.h"

namespace {

// A dark sweep of the junction from -0.2 V to 0.2 V by 0.02 V: steps below
// a thermal voltage, so every solve is at a sweep point and a failure falls
// on the point the case names.
constexpr double START = -0.2;
constexpr double END = 0.2;
constexpr double STEP = 0.02;

double biasOf(int i) { return START + STEP * i; }

struct FailureCase {
    const char* name;
    double start, end;  // V, the sweep's range (by STEP)
    // Indices (of the -0.2..0.2 V grid) of the points that fail.
    std::set<int> failing;
};

// Index 10 is 0 V, the dark sweep's equilibrium row.
const FailureCase CASES[] = {
    {"NegativeBranchOnly", START, END, {3}},
    {"PositiveBranchOnly", START, END, {16}},
    {"BothBranches", START, END, {4, 17}},
    {"FirstPointOfEachBranch", START, END, {9, 11}},
    {"FirstPointOfTheNegativeBranch", START, END, {9}},
    {"LastPointOfTheSweep", START, END, {20}},
    {"FirstPointOfTheSweep", START, END, {0}},
    {"SeveralInOneBranch", START, END, {2, 5, 7}},
    {"ForwardOnlySweep", 0.04, END, {14}},
    {"ReverseOnlySweep", START, -0.04, {6}},
    {"EveryPointOfAForwardSweep", 0.04, END, {12, 13, 14, 15, 16, 17, 18, 19, 20}},
};

class SweepFailuresRun : public BiasFixture {
protected:
    void SetUp() override
    {
        BiasFixture::SetUp();
        buildJunction(1e17, 1e16, 0.5, 0.5, 100, 100);
        ASSERT_EQ(sigma.err, 0) << lastMessage();
        sigma.outputType |= nuSigma::OUTPUT_LOGFILE;
        const std::wstring log = path("simulog.txt");
        kov_copyW(sigma.logFilename, nuSigma::PATH_SIZE, log.c_str());
    }

    std::string log() const { return readFile(path("simulog.txt")); }
};

class SweepFailures : public SweepFailuresRun, public ::testing::WithParamInterface<FailureCase> {};

// What the case must give, worked out from the sweep's order alone: each
// branch runs outwards from 0 V and ends at its first failing point.
struct Expected {
    std::set<int> stored;
    // The failing point of each branch that met one, with the points from
    // it to the branch's end.
    struct Branch {
        int failed;
        int end;
    };
    std::vector<Branch> failures;
};

Expected expectedOf(const FailureCase& c)
{
    const int first = static_cast<int>(std::lround((c.start - START) / STEP));
    const int last = static_cast<int>(std::lround((c.end - START) / STEP));
    Expected e;
    auto walk = [&](int from, int to, int direction) {
        for (int i = from; i != to + direction; i += direction) {
            if (c.failing.count(i) != 0) {
                e.failures.push_back({i, to});
                return;
            }
            e.stored.insert(i);
        }
    };
    const int zero = 10;
    if (first < zero && last > zero) {
        walk(zero - 1, first, -1);
        e.stored.insert(zero);  // the equilibrium row
        walk(zero + 1, last, 1);
    } else if (last < zero) {
        walk(last, first, -1);
    } else {
        walk(first, last, 1);
    }
    return e;
}

// A bias as the run writes it (the texts are ASCII).
std::string volts(double v)
{
    const std::wstring text = ek_voltageText(v);
    return std::string(text.begin(), text.end());
}

TEST_P(SweepFailures, EveryFailedPointIsNamedAndEverySolvedPointKept)
{
    const FailureCase& c = GetParam();
    const Expected expected = expectedOf(c);
    sim.setSingularBias([&](double v) {
        for (int i : c.failing) {
            if (std::fabs(v - biasOf(i)) < 1e-6) {
                return true;
            }
        }
        return false;
    });
    const int result = sweep(c.start, c.end, STEP, nuParam::METHOD_NEWTON);
    const std::string text = log();

    // The rows kept are those solved before each branch's failure.
    std::set<int> stored;
    const ElecSweep* record = sim.getSweepBias();
    for (int i = 0; i < record->getPoints(); ++i) {
        if (record->getMask(i) & ElecSweep::MASK_COMPUTED) {
            stored.insert(
                static_cast<int>(std::lround((record->getData(0, i) * Vt() - START) / STEP)));
        }
    }
    EXPECT_EQ(stored, expected.stored) << text;
    if (expected.stored.empty()) {
        EXPECT_EQ(result, -1) << text;
    } else {
        EXPECT_GT(result, 0) << text;
    }

    // One line per failed point: its bias, why, and the points it cost.
    const std::string level = expected.stored.empty() ? "[ERROR]   " : "[WARNING] ";
    const std::string head = level + "convergence not achieved at V = ";
    size_t lines = 0;
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, expected.failures.size()) << text;
    for (const Expected::Branch& b : expected.failures) {
        const size_t at = text.find(head + volts(biasOf(b.failed)) + " V ");
        ASSERT_NE(at, std::string::npos) << volts(biasOf(b.failed)) << "\n" << text;
        const std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_NE(line.find("its linear system could not be solved"), std::string::npos) << line;
        const int count = std::abs(b.end - b.failed) + 1;
        const std::string cost =
            count == 1 ? "; the sweep has no point at " + volts(biasOf(b.failed)) + " V"
                       : "; the sweep has no points from " + volts(biasOf(b.failed)) + " V to " +
                             volts(biasOf(b.end)) + " V (" + std::to_string(count) + " points)";
        EXPECT_NE(line.find(cost), std::string::npos) << line;
    }
    // A failed point is marked as such; the points beyond it are not.
    for (const Expected::Branch& b : expected.failures) {
        const int index = b.failed - static_cast<int>(std::lround((c.start - START) / STEP));
        EXPECT_EQ(record->getMask(index) & ElecSweep::MASK_FAILED, ElecSweep::MASK_FAILED);
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, SweepFailures, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A point that fails on its iteration limit quotes how close it came in the
// measure its convergence test compared with the tolerance: never a figure
// below the tolerance (which would have converged), whatever method: not
// one Gummel equation's update, not an undamped size.
struct LimitCase {
    const char* name;
    uint8_t method;
    int iterations;
};

const LimitCase LIMIT_CASES[] = {
    {"NewtonOneIteration", nuParam::METHOD_NEWTON, 1},
    {"NewtonTwoIterations", nuParam::METHOD_NEWTON, 2},
    {"GummelTwoIterations", nuParam::METHOD_GUMMEL, 2},
};

class IterationLimit : public SweepFailuresRun, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(IterationLimit, QuotesTheMeasureItsTestComparedNeverBelowTheTolerance)
{
    const LimitCase& c = GetParam();
    param.maxiter = c.iterations;
    const double tolerance = param.reltol;
    sweep(0.3, 0.9, 0.1, c.method);
    const std::string text = log();
    const std::string reached = "the smallest relative error it reached was ";
    size_t quoted = 0;
    for (size_t at = text.find(reached); at != std::string::npos; at = text.find(reached, at + 1)) {
        ++quoted;
        const double error = std::stod(text.substr(at + reached.size()));
        EXPECT_GE(error, tolerance) << text.substr(at, text.find('\n', at) - at);
    }
    // The iteration limit is far too small for this sweep: it fails.
    EXPECT_GE(quoted, 1u) << text;
}

INSTANTIATE_TEST_SUITE_P(Methods, IterationLimit, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The failure lines themselves, for a bias sweep (volts as the run writes
// a bias) and a wavelength sweep: one line per failed point, each range it
// cost, and a point that begins two branches named once with both.
struct LinesCase {
    const char* name;
    const wchar_t* unit;
    // Failures in the order they are met: value, first and last of the
    // points it cost, and their count.
    std::vector<std::vector<double>> failures;
    std::vector<std::string> expected;
};

const LinesCase LINES_CASES[] = {
    {"OnePointOfABiasSweep",
     L"V",
     {{-0.30000000000000004, -0.30000000000000004, -0.30000000000000004, 1}},
     {"[WARNING] why; the sweep has no point at -0.3 V\n"}},
    {"ARangeOfABiasSweep",
     L"V",
     {{0.12, 0.12, 0.2, 5}},
     {"[WARNING] why; the sweep has no points from 0.12 V to 0.2 V (5 points)\n"}},
    {"BothBranchesOfABiasSweep",
     L"V",
     {{-0.12, -0.12, -0.2, 5}, {0.14, 0.14, 0.2, 4}},
     {"[WARNING] why; the sweep has no points from -0.12 V to -0.2 V (5 points)\n",
      "[WARNING] why; the sweep has no points from 0.14 V to 0.2 V (4 points)\n"}},
    {"APointBeginningBothBranches",
     L"V",
     {{0.0, 0.0, -0.1, 6}, {0.0, 0.0, 0.1, 6}},
     {"[WARNING] why; the sweep has no points from 0 V to -0.1 V (6 points) and no points from 0 "
      "V to 0.1 V (6 points)\n"}},
    {"WavelengthsOfAQuantumEfficiencySweep",
     L"um",
     {{0.45, 0.45, 0.45, 1}, {0.8, 0.8, 0.9, 11}},
     {"[WARNING] why; the sweep has no point at 0.45 um\n",
      "[WARNING] why; the sweep has no points from 0.8 um to 0.9 um (11 points)\n"}},
};

class FailureLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(FailureLines, NameEachFailedPointOnceWithWhatItCost)
{
    const LinesCase& c = GetParam();
    ekSweepFailures failures(c.unit);
    EXPECT_TRUE(failures.empty());
    for (const auto& f : c.failures) {
        failures.add(f[0], L"why", {f[1], f[2], static_cast<int>(f[3])});
    }
    const std::vector<std::wstring> lines = failures.lines(L"[WARNING] ");
    ASSERT_EQ(lines.size(), c.expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(std::string(lines[i].begin(), lines[i].end()), c.expected[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, FailureLines, ::testing::ValuesIn(LINES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
