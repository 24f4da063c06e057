// What a run of the CdS/CdTe cell of the examples says about its voltage
// settings and its failures: a step equal to its range is a sweep of two
// points; a step or a voltage beyond what the first layer's bandgap allows
// is refused with its line, key, value and limit; a solve that does not
// converge is reported once, with where it failed, how far it got and what
// usually helps.
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runFixture.h"

namespace {

class SweepMessages : public RunFixture {
protected:
    // The example with its lines from replaced by to, run; the log kept.
    bool runCell(const std::vector<std::pair<std::string, std::string>>& changes)
    {
        std::string cell = read(std::string(KOVRA_SOURCE_DIR) + "/examples/cds-cdte.kovra");
        for (const auto& [from, to] : changes) {
            const size_t at = cell.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) {
                cell.replace(at, from.size(), to);
            }
        }
        return run(write("cell.kovra", cell));
    }

    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(SweepMessages, AStepEqualToItsRangeIsASweepOfTwoPoints)
{
    // -0.4 - -0.5 is 0.09999999999999998 in doubles, below the step.
    ASSERT_TRUE(runCell({{"Voltage.Start=-0.9", "Voltage.Start=-0.5"},
                         {"Voltage.End=0", "Voltage.End=-0.4"},
                         {"Voltage.Step=0.01", "Voltage.Step=0.1"}}))
        << log;
    const auto jv = rows(at("simulout_jv.txt"));
    ASSERT_EQ(jv.size(), 2u);
    EXPECT_DOUBLE_EQ(jv[0][0], -0.5);
    EXPECT_DOUBLE_EQ(jv[1][0], -0.4);
}

struct Limit {
    const char* name;
    const char* from;
    const char* to;
    const char* message;
};

class SweepLimit : public SweepMessages, public ::testing::WithParamInterface<Limit> {};

// Layer1 of the cell is CdS, whose bandgap of 2.42 eV allows voltages within
// 48.4 V and steps up to 0.484 V.
const Limit LIMITS[] = {
    {"StepAboveAFifthOfTheBandgap", "Voltage.Step=0.01", "Voltage.Step=0.5",
     "[ERROR]   invalid value at line 66: Voltage.Step = \"0.5\" (accepted: at most 0.484 V, a "
     "fifth of the bandgap of Layer1, 2.42 eV)\n"},
    {"EndBeyondTwentyBandgaps", "Voltage.End=0", "Voltage.End=60",
     "[ERROR]   invalid value at line 65: Voltage.End = \"60\" (accepted: from -48.4 to 48.4 V, "
     "20 times the bandgap of Layer1, 2.42 eV)\n"},
};

TEST_P(SweepLimit, IsRefusedWithItsLineKeyValueAndLimit)
{
    const Limit& l = GetParam();
    EXPECT_FALSE(runCell({{l.from, l.to}}));
    // Refused before anything else is said about the sweep.
    EXPECT_EQ(log, l.message);
}

INSTANTIATE_TEST_SUITE_P(Voltage, SweepLimit, ::testing::ValuesIn(LIMITS),
                         [](const auto& info) { return std::string(info.param.name); });

struct Failure {
    const char* name;
    const char* temperature;
    const char* where;  // the start of the one failure line
    const char* reached;
    const char* remedy;
    // The error said lies above this: a failure's last update is damped,
    // at most 1 / damping (0.5 after the pass damped by 2), and once was
    // what was said whatever happened; the error the iterations reached is
    // the smallest their convergence test compared.
    double above;
};

class ConvergenceFailure : public SweepMessages, public ::testing::WithParamInterface<Failure> {};

const Failure FAILURES[] = {
    // At 60 K the equilibrium converges, the lit cell at 0 V does not.
    {"BiasPoint", "Temperature=60",
     "[ERROR]   convergence not achieved at V = 0 V with the Newton and the Gummel method: ",
     // The first lit solve comes by no step: a smaller one is no remedy.
     "the smallest relative error it reached was ", "what usually helps: more mesh points", 1e-6},
};

TEST_P(ConvergenceFailure, IsSaidOnceWithWhereHowFarAndWhatHelps)
{
    const Failure& f = GetParam();
    EXPECT_FALSE(runCell({{"Temperature=300", f.temperature}}));
    // One attempt on the layers' mesh and one on a uniform mesh; the
    // failure is said once, by the attempt that ends the run.
    EXPECT_EQ(count(log, "convergence not achieved"), 1u) << log;
    const size_t at = log.find(f.where);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(f.reached), std::string::npos) << line;
    EXPECT_NE(line.find(f.remedy), std::string::npos) << line;
    if (std::string(f.reached).find("relative error") != std::string::npos) {
        EXPECT_NE(line.find("(tolerance 1e-06, Numeric.Tol"), std::string::npos) << line;
        const size_t number = line.find(f.reached);
        ASSERT_NE(number, std::string::npos) << line;
        EXPECT_GT(std::stod(line.substr(number + std::string(f.reached).size())), f.above) << line;
    }
}

// The cell's equilibrium at 20 K and at 40 K, where its passes used to run
// out (a singular system, an error that stalled) and the advice named more
// mesh points: it converges now, from the profile its junction takes.
TEST_F(SweepMessages, TheColdCellsEquilibriumConverges)
{
    for (const char* temperature : {"Temperature=20", "Temperature=40"}) {
        EXPECT_TRUE(runCell({{"Temperature=300", temperature},
                             {"Voltage.Source=\"Sweep\"", "Voltage.Source=\"None\""},
                             {"Light.Source=\"AM1.5\"", "Light.Source=\"None\""}}))
            << temperature << "\n"
            << log;
        EXPECT_EQ(log.find("convergence not achieved"), std::string::npos) << log;
        EXPECT_TRUE(std::filesystem::exists(at("simulout_dist_1.txt"))) << temperature;
    }
}

TEST_F(SweepMessages, AFailureQuotesTheToleranceTheFileSetAndTheOneApplied)
{
    // The lit cell at 60 K does not converge at 0 V; its file asks for
    // 1e-7, which the failure names, with the looser tolerance the
    // relaxation passes tried last.
    EXPECT_FALSE(runCell({{"Temperature=300", "Temperature=60"},
                          {"[Command]", "[Numeric]\n    Numeric.Tol=1e-7\n\n[Command]"}}));
    const size_t at = log.find("convergence not achieved at V = 0 V");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find("(tolerance 1e-07, Numeric.Tol; applied up to 0.01 by the relaxation "
                        "passes)"),
              std::string::npos)
        << line;
}

TEST_F(SweepMessages, AVerboseRunNamesItsNumericalSettings)
{
    verbose = true;
    const std::pair<std::string, std::string> numeric = {
        "[Command]", "[Numeric]\n    Numeric.Method=\"Gummel\"\n    Numeric.InnermostSolver="
                     "\"gmres\"\n    Numeric.Tol=1e-7\n    Numeric.Damp=2\n\n[Command]"};
    // Refused after the load, before any solve: the settings are named.
    runCell({{"Voltage.End=0", "Voltage.End=60"}});
    EXPECT_EQ(log.find("numerical settings"), std::string::npos) << log;
    // The settings the file gives, and the defaults of a file without them.
    runCell({numeric, {"Voltage.Start=-0.9", "Voltage.Start=-0.02"}});
    EXPECT_NE(log.find("[INFO]    numerical settings: Numeric.Method = Gummel, "
                       "Numeric.InnermostSolver = gmres (the linear solver that runs: gmres), "
                       "Numeric.Tol = 1e-07, Numeric.Damp = 2\n"),
              std::string::npos)
        << log;
    runCell({{"Voltage.Start=-0.9", "Voltage.Start=-0.02"}});
    EXPECT_NE(log.find("[INFO]    numerical settings: Numeric.Method = Newton, "
                       "Numeric.InnermostSolver = tfqmr (the linear solver that runs: banded LU), "
                       "Numeric.Tol = 1e-06, Numeric.Damp = 1\n"),
              std::string::npos)
        << log;
}

TEST_F(SweepMessages, ASweepCutShortKeepsItsPointsAndSaysWhereItStopped)
{
    // At 80 K in the dark the equilibrium and the first tenth of a volt of
    // forward bias converge, a point short of -3 V does not (its iteration
    // stalls with currents of 1e-20 A/cm2 that differ from edge to edge): the
    // run keeps the rows it solved and warns (even with the warnings
    // switched off) where and why the sweep ended.
    ASSERT_TRUE(runCell({{"Temperature=300", "Temperature=80"},
                         {"Light.Source=\"AM1.5\"", "Light.Source=\"None\""},
                         {"Voltage.Start=-0.9", "Voltage.Start=-3"}}))
        << log;
    EXPECT_EQ(count(log, "convergence not achieved"), 1u) << log;
    const std::string head = "[WARNING] convergence not achieved at V = ";
    const size_t where = log.find(head);
    ASSERT_NE(where, std::string::npos) << log;
    const std::string line = log.substr(where, log.find('\n', where) - where);
    const double failed = std::stod(line.substr(head.size()));
    const std::string warning = " V with the Newton and the Gummel method: the smallest relative "
                                "error it reached was ";
    const size_t said = line.find(warning);
    ASSERT_NE(said, std::string::npos) << line;
    EXPECT_NE(line.find("(tolerance 1e-06, Numeric.Tol"), std::string::npos) << line;
    EXPECT_NE(line.find("); what usually helps: a smaller Voltage.Step"), std::string::npos)
        << line;
    // The points it cost: from the failed one to the sweep's end.
    EXPECT_NE(line.find("; the sweep has no points from "), std::string::npos) << line;
    EXPECT_NE(line.find(" V to -3 V ("), std::string::npos) << line;
    // The rows from 0 V down to the last point before the failure, each
    // step of 0.01 V.
    const auto jv = rows(at("simulout_jv.txt"));
    ASSERT_GE(jv.size(), 2u);
    EXPECT_GT(failed, -3.0);
    EXPECT_LT(failed, jv.front()[0]);
    EXPECT_GT(failed, jv.front()[0] - 0.01);
    EXPECT_EQ(jv.back()[0], 0.0);

    const double reached = std::stod(line.substr(said + warning.size()));
    EXPECT_GT(reached, 1e-6);

    // The last distribution holds the 0 V state the sweep kept, and is
    // headed with its bias, not with that of the solve that failed.
    std::filesystem::path last;
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("simulout_dist_", 0) == 0 && entry.path() > last) {
            last = entry.path();
        }
    }
    ASSERT_FALSE(last.empty());
    const std::string distribution = read(last.string());
    std::ostringstream kept;
    kept << "# Voltage = " << jv.front()[0] << " V   Current = ";
    EXPECT_NE(distribution.find(kept.str()), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Runs, ConvergenceFailure, ::testing::ValuesIn(FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- the advice names only what applies ----

struct Advice {
    const char* name;
    std::vector<std::pair<std::string, std::string>> changes;  // to the dark 60 K cell
    std::vector<std::string> named;                            // remedies the line names
    std::vector<std::string> left;                             // and those it leaves out
};

const std::string STEP = "a smaller Voltage.Step";
const std::string FILE_STEP = "closer voltages in the bias file";
const std::string MESH = "more mesh points (Mesh.Points of the layers)";
const std::string UNIFORM = "more mesh points (Numeric.Points)";
const std::string GUMMEL = "starting with the Gummel method";

const std::pair<std::string, std::string> COLD = {"Temperature=300", "Temperature=60"};
const std::pair<std::string, std::string> DARK = {"Light.Source=\"AM1.5\"",
                                                  "Light.Source=\"None\""};
// In the dark at 60 K a point short of -3 V fails, one reached by a step
// from the points solved before it.
const std::pair<std::string, std::string> FAR = {"Voltage.Start=-0.9", "Voltage.Start=-3"};

const Advice ADVICE[] = {
    {"NewtonByStep", {COLD, DARK, FAR}, {STEP, MESH, GUMMEL}, {FILE_STEP, UNIFORM}},
    {"BeganWithGummel",
     {COLD, DARK, FAR, {"[Command]", "[Numeric]\n    Numeric.Method=\"Gummel\"\n[Command]"}},
     {STEP, MESH},
     {GUMMEL}},
    {"UniformMesh",
     {COLD,
      DARK,
      FAR,
      {"[Command]", "[Numeric]\n    Numeric.Mesh=\"Uniform\"\n    Numeric.Points=500\n[Command]"}},
     {STEP, UNIFORM, GUMMEL},
     {MESH}},
    // At 80 K the bias file's first voltage reached by a step, -0.5 V,
    // fails at once (at 60 K the ramp creeps on, slowly, for a minute).
    {"BiasFile",
     {{"Temperature=300", "Temperature=80"},
      DARK,
      {"Voltage.Source=\"Sweep\"", "Voltage.Source=\"bias.txt\""}},
     {FILE_STEP, MESH, GUMMEL},
     {STEP}},
    // Under light the first solve switches the light on: it comes by no
    // step, so no step helps.
    {"LightOn", {COLD}, {MESH, GUMMEL}, {STEP, FILE_STEP}},
};

class FailureAdvice : public SweepMessages, public ::testing::WithParamInterface<Advice> {};

TEST_P(FailureAdvice, NamesOnlyTheRemediesThatApply)
{
    const Advice& a = GetParam();
    write("bias.txt", "-3\n-1.5\n-0.5\n0\n");
    runCell(a.changes);
    const size_t at = log.find("convergence not achieved at V = ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    ASSERT_NE(line.find("; what usually helps: "), std::string::npos) << line;
    for (const std::string& remedy : a.named) {
        EXPECT_NE(line.find(remedy), std::string::npos) << remedy << "\n" << line;
    }
    for (const std::string& remedy : a.left) {
        EXPECT_EQ(line.find(remedy), std::string::npos) << remedy << "\n" << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureAdvice, ::testing::ValuesIn(ADVICE),
                         [](const auto& info) { return std::string(info.param.name); });
