// The rules that tie keys of a device file together, and the words that
// name what a blamed key accepts.
#include "kovKeyRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "kovKeyLimits.h"

namespace {

// Every number in a breach's words goes through the shared limit form, so the engine and the
// editor print the same text for the same breach.
std::string number(double value) { return kov_limitNumberText(value); }

// A bound worked out from other values (kT at 100 K, a fifth of a gap),
// printed to the six digits of the other numbers and rounded toward the
// values it accepts: a lowest accepted value up, a highest down. The
// number shown is then itself accepted, and a refused value never reads
// as beyond the bound (0.008617333 refused "from 0.00861733").
double toSixDigits(double value, bool up)
{
    // Zero has no leading digit to scale a step from (the log at 324 would be infinite), and a
    // non-finite value has no digits at all, so both are returned unchanged.
    if (!std::isfinite(value) || value == 0.0) {
        return value;
    }
    char text[40];
    // Scientific form with precision 5 gives six significant digits: one before the point and five
    // after it. The 40-byte buffer holds any double written this way.
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 5);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    // The plain rounding is kept when it already lies on the accepted side. For example,
    // 0.008617333 rounded up is written as 8.61733e-03, which is below the value, so the code goes
    // on to move it.
    if (up ? rounded >= value : rounded <= value) {
        return rounded;
    }
    // The unit is one in the sixth significant digit. For 0.00861733, log10 is about -2.06, the
    // floor is -3, and the unit is 1e-8, so moving up gives 0.00861734. Writing the sum out again
    // drops the binary noise that the addition leaves.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(rounded))) - 5.0);
    const double moved = up ? rounded + unit : rounded - unit;
    const auto again =
        std::to_chars(text, text + sizeof text, moved, std::chars_format::scientific, 5);
    std::from_chars(text, again.ptr, rounded);
    return rounded;
}

// A lowest accepted value is rounded up and a highest one down, so the number shown is itself
// accepted.
std::string lowestText(double value) { return number(toSixDigits(value, true)); }
std::string highestText(double value) { return number(toSixDigits(value, false)); }

// The text always names Layer1, because the bias rules are the only callers and they take the
// first layer's bandgap.
std::string bandgapText(double bandgap)
{
    return "the bandgap of Layer1, " + number(bandgap) + " eV";
}

KovRuleBreach breach(KovRule rule, const char* key, const char* others, std::string accepted)
{
    return KovRuleBreach{rule, key, others, std::move(accepted)};
}

}  // namespace

// The checks run in a fixed order and only the first breach is returned. That order is: the ends
// within the gap, an upward sweep, a single point, the smallest step, the span, and the gap step.
// For example, with a bandgap of 1.12 eV the reach is 22.4 V, so a start of -30 V blames
// Voltage.Start before anything else is looked at.
std::optional<KovRuleBreach> kov_checkBiasSweep(double start, double end, double step,
                                                double bandgap, double temperature)
{
    const bool layered = bandgap > 0.0;
    const double reach = KOV_BIAS_RANGE_BANDGAPS * bandgap;
    if (layered) {
        for (const auto& [key, value] : {std::pair{"Voltage.Start", start}, {"Voltage.End", end}}) {
            // The negated comparison also refuses a NaN end, because any comparison with NaN is
            // false.
            if (!(std::fabs(value) <= reach)) {
                return breach(KovRule::BIAS_ENDS_WITHIN_GAP, key, "Bandgap of Layer1",
                              "from " + number(-reach) + " to " + number(reach) + " V, " +
                                  number(KOV_BIAS_RANGE_BANDGAPS) + " times " +
                                  bandgapText(bandgap));
            }
        }
    }
    // The end is blamed, and the accepted text gives the start it must reach.
    if (start > end) {
        return breach(KovRule::BIAS_UPWARDS, "Voltage.End", "Voltage.Start",
                      "at least Voltage.Start, " + number(start) +
                          " V: a sweep runs upwards from Voltage.Start to Voltage.End");
    }
    // With no span there is nothing to divide. Any positive step is refused, and the step rules
    // below are skipped.
    if (start == end) {
        if (step > 0.0) {
            return breach(KovRule::BIAS_SINGLE_POINT, "Voltage.Step", "Voltage.Start, Voltage.End",
                          "0 when Voltage.Start equals Voltage.End, a sweep of one bias");
        }
        return std::nullopt;
    }
    // At 300 K the thermal voltage is 0.0258520 V, so stepMin is about 2.58520e-5 V. With a
    // bandgap of 1.12 eV, stepMax is 0.224 V. Without a layer, stepMax is not positive and is only
    // used when layered is true.
    const double stepMin = KOV_BIAS_STEP_MIN * kov_thermalVoltage(temperature);
    const double stepMax = KOV_BIAS_STEP_BANDGAPS * bandgap;
    // The smallest step is tested before the span, so a tiny step blames Temperature rather than
    // the span. A NaN step fails here too.
    if (!(step >= stepMin)) {
        std::string accepted = "from " + lowestText(stepMin) +
                               " V, a thousandth of the thermal voltage kT/q at " +
                               number(temperature) + " K, to the smaller of End - Start, " +
                               number(end - start) + " V";
        if (layered) {
            accepted += ", and " + highestText(stepMax) + " V, a fifth of " + bandgapText(bandgap);
        }
        return breach(KovRule::BIAS_STEP_MIN, "Voltage.Step", "Temperature", accepted);
    }
    if (!kov_stepFits(step, start, end)) {
        return breach(KovRule::BIAS_STEP_SPAN, "Voltage.Step", "Voltage.Start, Voltage.End",
                      "at most End - Start, " + number(end - start) + " V");
    }
    // The gap rule applies only to a layered device, since stepMax is meaningless without a
    // bandgap.
    if (layered && !(step <= stepMax)) {
        return breach(KovRule::BIAS_STEP_GAP, "Voltage.Step", "Bandgap of Layer1",
                      "at most " + highestText(stepMax) + " V, a fifth of " + bandgapText(bandgap));
    }
    return std::nullopt;
}

// The order is strict, so equal limits are refused. Jsup is blamed, and the text names Jinf's
// value.
std::optional<KovRuleBreach> kov_checkCurrentLimits(double jinf, double jsup)
{
    if (jinf < jsup) {
        return std::nullopt;
    }
    return breach(KovRule::CURRENT_ORDER, "Voltage.Jsup", "Voltage.Jinf",
                  "above Voltage.Jinf, " + number(jinf) + " A/cm2");
}

// The tail is half the energy width times the density. With EA = 0.1 eV, the largest GA accepted
// is 2 x 1e24 / 0.1 = 2e25 1/cm3.
std::optional<KovRuleBreach> kov_checkUrbachTail(bool acceptor, double energy, double density)
{
    if (energy * 0.5 * density <= KOV_URBACH_PRODUCT_MAX) {
        return std::nullopt;
    }
    const char* energyKey = acceptor ? "Urbach.EA" : "Urbach.ED";
    const char* densityKey = acceptor ? "Urbach.GA" : "Urbach.GD";
    return breach(acceptor ? KovRule::URBACH_ACCEPTOR : KovRule::URBACH_DONOR, densityKey,
                  energyKey,
                  "at most " + number(2.0 * KOV_URBACH_PRODUCT_MAX / energy) + " 1/cm3/eV with " +
                      energyKey + " = " + number(energy) + " eV: " + energyKey + " x " +
                      densityKey + " / 2 is at most " + number(KOV_URBACH_PRODUCT_MAX) + " 1/cm3");
}

std::optional<KovRuleBreach> kov_checkLightSweep(double start, double end, double step)
{
    if (start > end) {
        return breach(KovRule::LIGHT_UPWARDS, "Light.End", "Light.Start",
                      "at least Light.Start, " + number(start) +
                          " um: a sweep runs upwards from Light.Start to Light.End");
    }
    if (!kov_stepFits(step, start, end)) {
        return breach(KovRule::LIGHT_STEP_SPAN, "Light.Step", "Light.Start, Light.End",
                      "at most End - Start, " + number(end - start) + " um");
    }
    return std::nullopt;
}

// The rule holds when a positive count and a model go together. Otherwise: a model with a given
// count of 0 or less blames the count; no model with a positive count also blames the count; a
// model with no count at all blames the model.
std::optional<KovRuleBreach> kov_checkTrapModel(int count, bool model)
{
    if ((count > 0) == model) {
        return std::nullopt;
    }
    if (model && count != KOV_TRAP_COUNT_ABSENT) {
        return breach(KovRule::TRAP_COUNT_MODEL, "Trap.Count", "Trap.Model",
                      "from 1 to 5 with a Trap.Model: a trap model makes Trap.Count traps");
    }
    if (!model) {
        return breach(KovRule::TRAP_COUNT_MODEL, "Trap.Count", "Trap.Model",
                      "0 without a Trap.Model: the count is the number of traps a trap model "
                      "makes");
    }
    return breach(KovRule::TRAP_COUNT_MODEL, "Trap.Model", "Trap.Count",
                  "None without a Trap.Count from 1 to 5: a trap model makes Trap.Count traps");
}

// Any energy name other than "Bandgap" is checked as the affinity. The limits are looked up by
// fixed keys that the table holds.
std::optional<KovRuleBreach> kov_checkAlloyEnergy(const char* energy, const std::string& material,
                                                  double first, double second, double x,
                                                  double bowing)
{
    const bool bandgap = std::string(energy) == "Bandgap";
    const KovKeyLimit& range = kov_keyLimit(KovKeySection::LAYER, bandgap ? "Bandgap" : "Affinity");
    const char* bowingKey = bandgap ? "Bandgap.Bowing" : "Affinity.Bowing";
    const KovKeyLimit& bowings = kov_keyLimit(KovKeySection::LAYER, bowingKey);
    const double value = kov_alloyMix(first, second, x, bowing);
    if (value >= range.minimum && value <= range.maximum) {
        return std::nullopt;
    }
    // Only a composition strictly between the end members bows: there the
    // bowing that keeps the energy in range is an interval.
    const double weight = x * (1.0 - x);
    // The accepted bowing b solves min <= unbowed - w b <= max, clamped to the bowing key's own
    // range. For example, x = 0.5 gives w = 0.25; with unbowed = 1.0 eV and a range of 0.001 to 20
    // eV, low = max(-20, -76) = -20 and high = min(20, 3.996) = 3.996. At x = 0 or 1 the bowing
    // has no effect, so its whole range is named.
    const double unbowed = kov_alloyMix(first, second, x, 0.0);
    const double low = weight > 0.0 ? std::max(bowings.minimum, (unbowed - range.maximum) / weight)
                                    : bowings.minimum;
    const double high = weight > 0.0 ? std::min(bowings.maximum, (unbowed - range.minimum) / weight)
                                     : bowings.maximum;
    const std::string what = bandgap ? "bandgap" : "affinity";
    return breach(bandgap ? KovRule::ALLOY_BANDGAP : KovRule::ALLOY_AFFINITY, bowingKey,
                  "Composition.x, Material",
                  "from " + number(low) + " to " + number(high) + " eV with Composition.x = " +
                      number(x) + ": the " + what + " of " + material + ", " + number(unbowed) +
                      " eV less x (1 - x) times the bowing, lies from " + number(range.minimum) +
                      " to " + number(range.maximum) + " eV");
}

// Four cases pass: a Schottky contact with a barrier, an ohmic contact without one, and an ohmic
// anode either way. What remains blames Phi: a Schottky contact without a barrier, or an ohmic
// cathode with one.
std::optional<KovRuleBreach> kov_checkContactBarrier(bool anode, bool schottky, double phi)
{
    const bool barrier = phi >= KOV_CONTACT_BARRIER_MIN;
    // An ohmic anode leaves a barrier unused and stays ohmic: what runs is
    // what the file says.
    if (barrier == schottky || (anode && !schottky)) {
        return std::nullopt;
    }
    const std::string lowest = lowestText(KOV_CONTACT_BARRIER_MIN);
    const KovKeyLimit& range = kov_keyLimit(KovKeySection::CONTACT, "Phi");
    if (schottky) {
        return breach(KovRule::CONTACT_BARRIER, anode ? "Anode.Phi" : "Cathode.Phi",
                      anode ? "Anode.Type" : "Cathode.Type",
                      "from " + lowest + " to " + number(range.maximum) +
                          " eV for a Schottky contact: a lower barrier, kT at 100 K, is none, "
                          "and the run makes the contact ohmic");
    }
    // "below" is printed rounded down, 0.00861733, which itself lies under the barrier of
    // 0.008617333, so the number shown is accepted.
    return breach(KovRule::CONTACT_BARRIER, "Cathode.Phi", "Cathode.Type",
                  "below " + highestText(KOV_CONTACT_BARRIER_MIN) +
                      " eV for an ohmic cathode: a barrier of at least " + lowest +
                      " eV makes the cathode Schottky");
}

// With no positive bandgap, no cap applies. For example, a bandgap of 1.12 eV caps the energy at
// 0.56 eV, so a Dopant.E of 0.6 is blamed with "at most 0.56 eV".
std::optional<KovRuleBreach> kov_checkLevelEnergy(const char* key, const std::string& section,
                                                  bool trap, double energy, double bandgap)
{
    const double cap = bandgap / 2.0;
    if (bandgap <= 0.0 || energy <= cap) {
        return std::nullopt;
    }
    return breach(KovRule::LEVEL_IN_GAP, key, "Bandgap",
                  "at most " + highestText(cap) + " eV, half the bandgap of " + section + ", " +
                      number(bandgap) + " eV, from " +
                      (trap ? "the intrinsic level" : "its band edge") +
                      ": the run takes a deeper level as " + number(cap) + " eV");
}

// The value comes from the caller already as text and is shown as given, so the caller decides its
// number form.
std::string kov_ruleBreachText(const KovRuleBreach& breach, const std::string& value)
{
    return breach.key + " = " + value + " (accepted: " + breach.accepted + ")";
}
