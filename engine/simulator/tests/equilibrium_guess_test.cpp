// An initial-guess file only starts the equilibrium: from any start, flat,
// sloped either way or far off, the solve reaches the equilibrium it reaches
// from its own start on the same mesh. A whole Newton step from a depleted
// start reaches some 1e6 thermal voltages, past the range of the numbers,
// and was once taken whole.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "caseName.h"
#include "runFixture.h"

namespace {

constexpr int ROWS = 61;
constexpr double LENGTH = 1.5;  // um

double zAt(int i) { return LENGTH * i / (ROWS - 1); }

std::string device(const std::string& numeric)
{
    return "# Kovra <SL>\n[Device]\n    Name=\"guess\"\n"
           "[Layer1]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"P\"\n"
           "    Dopant.N=1e17\n    Mesh.Points=25\n"
           "[Layer2]\n    Material=\"Si\"\n    Thickness=1\n    Dopant.Type=\"N\"\n"
           "    Dopant.N=1e16\n    Mesh.Points=25\n"
           "[Numeric]\n    Numeric.Method=\"Newton\"\n" +
           numeric + "[Command]\n    Command.OutDir=\".\"\n";
}

struct GuessCase {
    const char* name;
    std::function<double(double z)> V;  // volts at z (um)
};

void PrintTo(const GuessCase& c, std::ostream* os) { *os << c.name; }

class EquilibriumGuess : public RunFixture, public ::testing::WithParamInterface<GuessCase> {
protected:
    // The potential of the equilibrium distribution file of the last run.
    std::vector<double> potential()
    {
        std::vector<double> V;
        for (const auto& row : rows(at("simulout_dist_1.txt"))) {
            V.push_back(row[1]);
        }
        return V;
    }
};

TEST_P(EquilibriumGuess, ReachesTheEquilibriumOfItsOwnStart)
{
    std::string mesh = "# z (um)\n", guess = "# z (um)\tV (V)\tFn (eV)\tFp (eV)\n";
    for (int i = 0; i < ROWS; ++i) {
        const std::string z = std::to_string(zAt(i));
        mesh += z + "\n";
        guess += z + "\t" + std::to_string(GetParam().V(zAt(i))) + "\t0\t0\n";
    }
    write("mesh.txt", mesh);
    write("guess.txt", guess);
    ASSERT_TRUE(run(write("own.kovra", device("    Numeric.Mesh=\"mesh.txt\"\n")))) << log;
    const std::vector<double> own = potential();
    ASSERT_EQ(own.size(), static_cast<size_t>(ROWS));
    ASSERT_TRUE(run(write("guessed.kovra", device("    Numeric.Guess=\"guess.txt\"\n")))) << log;
    const std::vector<double> guessed = potential();
    ASSERT_EQ(guessed.size(), own.size());
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_NEAR(guessed[i], own[i], 1e-6) << "at z = " << zAt(static_cast<int>(i)) << " um";
    }
    // The built-in voltage of two silicon bulks, mostly ionised.
    EXPECT_NEAR(own.back() - own.front(), 0.0259 * std::log(1e17 * 1e16 / 1e20), 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, EquilibriumGuess,
    ::testing::Values(GuessCase{"Flat", [](double) { return 0.0; }},
                      GuessCase{"SlopedTheWayOfTheJunction",
                                [](double z) { return -0.4 + 0.8 * z / LENGTH; }},
                      GuessCase{"SlopedAgainstIt", [](double z) { return 0.4 - 0.8 * z / LENGTH; }},
                      GuessCase{"FarAbove", [](double) { return 2.0; }},
                      GuessCase{"FarBelow", [](double) { return -2.0; }}),
    NamedByPrint());

}  // namespace
