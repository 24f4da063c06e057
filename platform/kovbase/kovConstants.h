// The physical constants an expression may name (pi, _m, _q, _k, _h, _c,
// _e, _n), CODATA 2018 in SI units: the one table the expression grammar,
// the engine's device variables and the editor all read, so that "_k" and
// "$_k" are the same number everywhere.
#pragma once

#include <cstddef>
#include <iterator>

struct kov_Constant {
    const char* name;
    double value;
};

inline constexpr kov_Constant KOV_CONSTANTS[] = {
    {"pi", 3.141592653589793238}, {"_m", 9.1093837015e-31},  // electron mass, kg
    {"_q", 1.602176634e-19},                                 // elementary charge, C
    {"_k", 1.380649e-23},                                    // Boltzmann constant, J/K
    {"_h", 6.62607015e-34},                                  // Planck constant, J s
    {"_c", 299792458.0},                                     // speed of light in vacuum, m/s
    {"_e", 8.8541878128e-12},                                // vacuum permittivity, F/m
    {"_n", 6.02214076e23},                                   // Avogadro constant, 1/mol
};

inline constexpr size_t KOV_CONSTANT_COUNT = std::size(KOV_CONSTANTS);
