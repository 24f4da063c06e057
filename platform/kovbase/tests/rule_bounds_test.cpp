// A bound a rule works out from other values is printed so that the
// number shown is itself accepted: a lowest accepted value rounded up, a
// highest rounded down. A refused value then never reads as beyond the
// bound it broke.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kovKeyRules.h"

namespace {

// The number after the first occurrence of word in text.
double numberAfter(const std::string& text, const std::string& word)
{
    const size_t at = text.find(word);
    EXPECT_NE(at, std::string::npos) << word << " in " << text;
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + word.size(), nullptr);
}

TEST(RuleBounds, TheLowestBarrierShownIsABarrier)
{
    // Just below kT at 100 K, in the digits a user types.
    for (const double phi : {0.008617333, 0.0086173, 0.00861, 0.0}) {
        SCOPED_TRACE(phi);
        const auto broken = kov_checkContactBarrier(true, true, phi);
        ASSERT_TRUE(broken.has_value());
        const double shown = numberAfter(broken->accepted, "from ");
        EXPECT_GE(shown, KOV_CONTACT_BARRIER_MIN);
        EXPECT_GT(shown, phi);
        EXPECT_FALSE(kov_checkContactBarrier(true, true, shown).has_value());
    }
    const auto ohmic = kov_checkContactBarrier(false, false, 0.5);
    ASSERT_TRUE(ohmic.has_value());
    EXPECT_LE(numberAfter(ohmic->accepted, "below "), KOV_CONTACT_BARRIER_MIN);
    EXPECT_GE(numberAfter(ohmic->accepted, "at least "), KOV_CONTACT_BARRIER_MIN);
}

TEST(RuleBounds, TheSmallestBiasStepShownIsAStep)
{
    for (const double temperature : {1.0, 77.0, 100.0, 300.0, 333.3, 450.0, 2000.0}) {
        SCOPED_TRACE(temperature);
        const double least = KOV_BIAS_STEP_MIN * kov_thermalVoltage(temperature);
        const auto broken = kov_checkBiasSweep(0.0, 1.0, least * 0.999, 1.12, temperature);
        ASSERT_TRUE(broken.has_value());
        const double shown = numberAfter(broken->accepted, "from ");
        EXPECT_GE(shown, least);
        EXPECT_FALSE(kov_checkBiasSweep(0.0, 1.0, shown, 1.12, temperature).has_value());
    }
}

TEST(RuleBounds, TheDeepestLevelShownLiesInTheGap)
{
    for (const double bandgap : {0.3333331, 1.12, 1.4242427, 3.39, 6.0000007}) {
        SCOPED_TRACE(bandgap);
        const auto broken = kov_checkLevelEnergy("Dopant.E", "Layer1", false, bandgap, bandgap);
        ASSERT_TRUE(broken.has_value());
        const double shown = numberAfter(broken->accepted, "at most ");
        EXPECT_LE(shown, bandgap / 2.0);
        EXPECT_FALSE(kov_checkLevelEnergy("Dopant.E", "Layer1", false, shown, bandgap).has_value());
    }
}

}  // namespace
