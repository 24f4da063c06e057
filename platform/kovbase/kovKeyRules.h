// The rules of a device file that tie two or more keys together (a limit
// set by another key or by a layer's bandgap, a product of two keys, an
// order of two keys, a key that needs a companion), written once for both
// sides that read the file: the engine's reader refuses a file that breaks
// one, and the device editor refuses an edit that would break one and a save
// of a device that does. Each check says which key it blames and, in the
// words both sides show, what that key accepts given the others.
//
// The single-key ranges stand in kovKeyLimits.h.
#pragma once

#include <optional>
#include <string>

// Every rule, for tables over all of them.
enum class KovRule {
    BIAS_ENDS_WITHIN_GAP,  // |Voltage.Start|, |Voltage.End| <= 20 x Eg(Layer1)
    BIAS_UPWARDS,          // Voltage.Start <= Voltage.End
    BIAS_SINGLE_POINT,     // Voltage.Start == Voltage.End: Voltage.Step 0
    BIAS_STEP_MIN,         // Voltage.Step >= a thousandth of kT/q at Temperature
    BIAS_STEP_SPAN,        // Voltage.Step <= Voltage.End - Voltage.Start
    BIAS_STEP_GAP,         // Voltage.Step <= Eg(Layer1) / 5
    CURRENT_ORDER,         // Voltage.Jinf < Voltage.Jsup
    URBACH_ACCEPTOR,       // Urbach.EA x Urbach.GA / 2 <= 1e24
    URBACH_DONOR,          // Urbach.ED x Urbach.GD / 2 <= 1e24
    LIGHT_UPWARDS,         // Light.Start <= Light.End (a wavelength sweep)
    LIGHT_STEP_SPAN,       // Light.Step <= Light.End - Light.Start (a wavelength sweep)
    TRAP_COUNT_MODEL,      // Trap.Count 1..5 given exactly when Trap.Model is
    ALLOY_BANDGAP,         // an alloy's bowed bandgap within the range of Bandgap
    ALLOY_AFFINITY,        // an alloy's bowed affinity within the range of Affinity
    CONTACT_BARRIER,       // a Schottky contact's Phi a barrier, an ohmic cathode's none
    LEVEL_IN_GAP,          // Dopant.E, Trap#.E at most half the layer's bandgap
};

inline constexpr KovRule KOV_RULES[] = {
    KovRule::BIAS_ENDS_WITHIN_GAP, KovRule::BIAS_UPWARDS,    KovRule::BIAS_SINGLE_POINT,
    KovRule::BIAS_STEP_MIN,        KovRule::BIAS_STEP_SPAN,  KovRule::BIAS_STEP_GAP,
    KovRule::CURRENT_ORDER,        KovRule::URBACH_ACCEPTOR, KovRule::URBACH_DONOR,
    KovRule::LIGHT_UPWARDS,        KovRule::LIGHT_STEP_SPAN, KovRule::TRAP_COUNT_MODEL,
    KovRule::ALLOY_BANDGAP,        KovRule::ALLOY_AFFINITY,  KovRule::CONTACT_BARRIER,
    KovRule::LEVEL_IN_GAP,
};

// A swept voltage lies within this many bandgaps of the first layer (the
// bandgap in eV read as volts), and a step is at most this fraction of one:
// beyond them the solver's bias steps cannot follow the junction.
inline constexpr double KOV_BIAS_RANGE_BANDGAPS = 20.0;
inline constexpr double KOV_BIAS_STEP_BANDGAPS = 0.2;
// Smallest step of a sweep from one voltage to another, in thermal voltages
// kT/q: below it the points differ by less than the solver's own error.
inline constexpr double KOV_BIAS_STEP_MIN = 0.001;
// Largest Urbach tail density, the product of a tail's energy width and its
// density at the band edge halved (1/cm3).
inline constexpr double KOV_URBACH_PRODUCT_MAX = 1e24;

// Boltzmann's constant over the elementary charge, k/q (V/K), CODATA 2018
// (k = 1.380649e-23 J/K and q = 1.602176634e-19 C exactly, as the
// expression parser's $_k and $_q): the suite's one value of it.
inline constexpr double KOV_K_OVER_Q = 8.617333262e-5;

// The lowest barrier a contact has (eV), kT at 100 K: below it the engine
// takes Phi as 0 and the contact as ohmic.
inline constexpr double KOV_CONTACT_BARRIER_MIN = 100.0 * KOV_K_OVER_Q;

// The thermal voltage kT/q (V) at a temperature (K), as the engine scales
// its equations with it.
constexpr double kov_thermalVoltage(double temperature) { return temperature * KOV_K_OVER_Q; }

// A step fits a sweep when it is at most End - Start; a step equal to the
// span up to rounding of the two ends fits too.
inline bool kov_stepFits(double step, double start, double end)
{
    const double a = start < 0 ? -start : start;
    const double b = end < 0 ? -end : end;
    const double c = step < 0 ? -step : step;
    const double largest = a > b ? (a > c ? a : c) : (b > c ? b : c);
    return step <= end - start + 1e-12 * largest;
}

// A broken rule: the key blamed (as its section writes it: "Voltage.Step",
// "Urbach.GA", "Trap.Model"), the other keys of the rule, and what the
// blamed key accepts given the others ("at most 0.224 V, a fifth of the
// bandgap of Layer1, 1.12 eV").
struct KovRuleBreach {
    KovRule rule;
    std::string key;
    std::string others;
    std::string accepted;
};

// A bias sweep from start to end in steps (V), with the bandgap of the
// first layer (eV; 0 or less when the device has no layer, which skips the
// rules of the bandgap) and the temperature (K).
std::optional<KovRuleBreach> kov_checkBiasSweep(double start, double end, double step,
                                                double bandgap, double temperature);
// The current limits of a bias (A/cm2).
std::optional<KovRuleBreach> kov_checkCurrentLimits(double jinf, double jsup);
// One Urbach tail of a layer: acceptor-like (EA, GA) or donor-like (ED, GD).
std::optional<KovRuleBreach> kov_checkUrbachTail(bool acceptor, double energy, double density);
// A sweep of wavelengths from start to end in steps (um).
std::optional<KovRuleBreach> kov_checkLightSweep(double start, double end, double step);
// A layer's trap model and trap count: count is the Trap.Count the file
// gives (KOV_TRAP_COUNT_ABSENT when it gives none), model whether
// Trap.Model names a script. A count given beside a model but outside
// 1..5 is the count's fault; a model without any count is the model's.
inline constexpr int KOV_TRAP_COUNT_ABSENT = -1;
std::optional<KovRuleBreach> kov_checkTrapModel(int count, bool model);

// An alloy's bandgap or affinity between the values of its two end members
// at composition x (x weighs the first), less x (1 - x) times its bowing.
constexpr double kov_alloyMix(double first, double second, double x, double bowing)
{
    return x * first + (1.0 - x) * second - x * (1.0 - x) * bowing;
}
// An alloy layer's bandgap (energy "Bandgap") or affinity ("Affinity"),
// mixed from its end members' values at composition x and bowed: the run
// takes it as the layer's, so it lies within the range of that key. The
// bowing is blamed; material names the alloy.
std::optional<KovRuleBreach> kov_checkAlloyEnergy(const char* energy, const std::string& material,
                                                  double first, double second, double x,
                                                  double bowing);

// A contact's kind as its Type gives it (schottky) and its barrier Phi (eV)
// agree where the run would change the kind: it makes a Schottky contact
// with a Phi below a barrier ohmic, and an ohmic cathode with a barrier
// Schottky (an ohmic anode only leaves the barrier unused). Phi is blamed;
// anode tells the contacts apart.
std::optional<KovRuleBreach> kov_checkContactBarrier(bool anode, bool schottky, double phi);

// A level's energy (eV) in a layer of a bandgap (eV): a dopant's counted
// from its band edge, a trap's (trap) from the intrinsic level, at most
// half the gap; the run takes a deeper one as half the gap. key is the
// level's energy key ("Dopant.E", "Trap2.E"), section its layer's.
std::optional<KovRuleBreach> kov_checkLevelEnergy(const char* key, const std::string& section,
                                                  bool trap, double energy, double bandgap);

// One line naming a breach for a person: "Voltage.Step = 0.28 breaks a rule
// with Bandgap of Layer1: accepted at most 0.224 V, ...".
std::string kov_ruleBreachText(const KovRuleBreach& breach, const std::string& value);
