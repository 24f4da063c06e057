// A flat initial-guess file at any temperature from 40 K to 600 K: the
// equilibrium reaches, from every flat start between -3 V and 3 V, the one
// it reaches from its own start on the same mesh. At low temperature the
// densities of a flat start lie tens of decades from those of the
// equilibrium, and the linear systems of the first steps once could not be
// solved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runFixture.h"

namespace {

constexpr int ROWS = 61;

struct Stack {
    const char* name;
    double length;  // um
    std::string layers;
};

const Stack STACKS[] = {
    {"SiPN", 1.0,
     "[Layer1]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"N\"\n"
     "    Dopant.N=1e18\n    Mesh.Points=25\n"
     "[Layer2]\n    Material=\"Si\"\n    Thickness=0.5\n    Dopant.Type=\"P\"\n"
     "    Dopant.N=1e16\n    Mesh.Points=25\n"},
    {"CdSCdTe", 2.1,
     "[Layer1]\n    Material=\"CdS\"\n    Thickness=0.1\n    Dopant.Type=\"N\"\n"
     "    Dopant.N=1e17\n    Mesh.Points=25\n"
     "[Layer2]\n    Material=\"CdTe\"\n    Thickness=2\n    Dopant.Type=\"P\"\n"
     "    Dopant.N=2e14\n    Mesh.Points=50\n"},
    // Read as given, Layer3's step is above a fifth of the thinnest layer,
    // so the run raises it to 100 points: a fine layer between coarser ones,
    // whose cold flat starts once met a Newton system that could not be
    // solved, and whose searched steps crawled.
    {"FiveLayerHeterostack", 1.0,
     "[Layer1]\n    Material=\"AlGaAs\"\n    Thickness=0.05\n    Composition.x=0.3\n"
     "    Dopant.Type=\"P\"\n    Dopant.N=2e18\n    Mesh.Points=10\n"
     "[Layer2]\n    Material=\"GaAs\"\n    Thickness=0.3\n    Dopant.Type=\"P\"\n"
     "    Dopant.N=1e17\n    Mesh.Points=20\n"
     "[Layer3]\n    Material=\"GaAs\"\n    Thickness=0.45\n    Dopant.Type=\"N\"\n"
     "    Dopant.N=2e16\n    Mesh.Points=20\n"
     "[Layer4]\n    Material=\"AlGaAs\"\n    Thickness=0.05\n    Composition.x=0.3\n"
     "    Dopant.Type=\"N\"\n    Dopant.N=1e18\n    Mesh.Points=10\n"
     "[Layer5]\n    Material=\"GaAs\"\n    Thickness=0.15\n    Dopant.Type=\"N\"\n"
     "    Dopant.N=1e18\n    Mesh.Points=10\n"},
};

const double TEMPERATURES[] = {40, 50, 60, 77, 100, 200, 300, 600};  // K

// Flat starts from -3 V to 3 V in 25 steps.
constexpr int START_COUNT = 25;
double startAt(int k) { return -3.0 + 6.0 * k / (START_COUNT - 1); }

struct ColdCase {
    const Stack* stack;
    double T;
};

class ColdGuess : public RunFixture, public ::testing::WithParamInterface<ColdCase> {
protected:
    std::string device(const std::string& numeric) const
    {
        const ColdCase& c = GetParam();
        return "# Kovra <SL>\n[Device]\n    Name=\"cold\"\n    Temperature=" + std::to_string(c.T) +
               "\n" + c.stack->layers + "[Numeric]\n    Numeric.Method=\"Newton\"\n" + numeric +
               "[Command]\n    Command.OutDir=\".\"\n";
    }

    double zAt(int i) const { return GetParam().stack->length * i / (ROWS - 1); }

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

TEST_P(ColdGuess, EveryFlatStartReachesTheEquilibriumOfItsOwnStart)
{
    std::string mesh = "# z (um)\n";
    for (int i = 0; i < ROWS; ++i) {
        mesh += std::to_string(zAt(i)) + "\n";
    }
    write("mesh.txt", mesh);
    ASSERT_TRUE(run(write("own.kovra", device("    Numeric.Mesh=\"mesh.txt\"\n")))) << log;
    const std::vector<double> own = potential();
    ASSERT_EQ(own.size(), static_cast<size_t>(ROWS));
    // Far below the Fermi levels' separation, a mostly frozen-out junction
    // still holds nearly the bandgap across it.
    EXPECT_GT(std::fabs(own.back() - own.front()), 0.3);

    for (int k = 0; k < START_COUNT; ++k) {
        const double start = startAt(k);
        std::string guess = "# z (um)\tV (V)\tFn (eV)\tFp (eV)\n";
        for (int i = 0; i < ROWS; ++i) {
            guess += std::to_string(zAt(i)) + "\t" + std::to_string(start) + "\t0\t0\n";
        }
        write("guess.txt", guess);
        const bool ran = run(write("guessed.kovra", device("    Numeric.Guess=\"guess.txt\"\n")));
        EXPECT_TRUE(ran) << "flat start at " << start << " V\n" << log;
        const std::vector<double> guessed = potential();
        if (!ran || guessed.size() != own.size()) {
            continue;
        }
        double largest = 0.0;
        for (size_t i = 0; i < own.size(); ++i) {
            largest = std::max(largest, std::fabs(guessed[i] - own[i]));
        }
        EXPECT_LT(largest, 1e-6) << "flat start at " << start << " V";
    }
}

std::vector<ColdCase> coldCases()
{
    std::vector<ColdCase> cases;
    for (const Stack& s : STACKS) {
        for (const double T : TEMPERATURES) {
            cases.push_back({&s, T});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Temperatures, ColdGuess, ::testing::ValuesIn(coldCases()),
                         [](const auto& info) {
                             return std::string(info.param.stack->name) + "At" +
                                    std::to_string(static_cast<int>(info.param.T)) + "K";
                         });

}  // namespace
