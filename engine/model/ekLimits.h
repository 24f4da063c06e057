// Limits and codes the engine's modules share, each named once here so the
// reader, the mesh and the solvers cannot drift apart.
#pragma once

#include <cstddef>

#include "kovKeyRules.h"

namespace ekLimits {

// A bias closer to 0 V than this (in Vt) is the equilibrium.
inline constexpr double EQUILIBRIUM_BIAS = 0.001;

// Largest bias step (in Vt) of one solve along a sweep: a longer step is
// walked in sub-steps of this size.
inline constexpr double BIAS_SUBSTEP = 0.4;

// The rules of a sweep, shared with the editor (kovKeyRules.h).
inline constexpr double BIAS_RANGE_BANDGAPS = KOV_BIAS_RANGE_BANDGAPS;
inline constexpr double BIAS_STEP_BANDGAPS = KOV_BIAS_STEP_BANDGAPS;
inline constexpr double BIAS_STEP_MIN = KOV_BIAS_STEP_MIN;

// Photon flux of a quantum-efficiency sweep (1/cm2/s): the efficiency is
// the response to a small light, which needs enough photons to stand out
// of the dark current and few enough to leave the device in low injection.
inline constexpr double QE_FLUX_MIN = 1e15;
inline constexpr double QE_FLUX_MAX = 1e22;

// A wavelength step fits the range Start..End when it is at most End - Start
// up to the rounding of that difference (0.6 - 0.5 is 0.0999...98 um, and a
// step of 0.1 asks for exactly the two wavelengths).
inline constexpr double WAVELENGTH_RANGE_TOLERANCE = 1e-9;
inline constexpr bool wavelengthStepFits(double start, double end, double step)
{
    const double scale = end > 1.0 ? end : 1.0;
    return step <= (end - start) + WAVELENGTH_RANGE_TOLERANCE * scale;
}

// The smallest wavelength step of a sweep or a spectrum file (um): finer
// steps are no longer told apart in the result files.
inline constexpr double LIGHT_STEP_MIN = 1e-6;

// A photon flux below this (1/cm2/s) counts as no light: the generation it
// gives is lost in the rounding of the dark solution.
inline constexpr double NO_LIGHT_FLUX = 1000.0;

// Smallest residual norm an iteration reports (ten machine epsilons): a
// norm of exactly 0 would make the relative error undefined.
inline constexpr double NORM_FLOOR = 2.220446049250313e-15;

// How a material parameter is averaged onto the edge between two points.
inline constexpr int MEAN_ARITHMETIC = 0x10;
inline constexpr int MEAN_HARMONIC = 0x20;

// The least density (1/cm3) of a level that takes part in a run: a trap
// from it on, a dopant level above it (at it the layer is undoped).
inline constexpr double LEVEL_DENSITY_MIN = 1e6;

// The densest carriers a run takes as physical, 1/cm3: a solution point
// beyond it is warned as unphysical in the result files.
inline constexpr double DENSITY_MAX = 1e24;

// Dopant and trap kinds (0 is no level).
inline constexpr unsigned char KIND_DONOR = 0x10;
inline constexpr unsigned char KIND_ACCEPTOR = 0x20;
inline constexpr bool isLevelKind(unsigned char kind)
{
    return kind == KIND_DONOR || kind == KIND_ACCEPTOR;
}

// Largest files a run reads, in bytes: far above any real one (a spectrum
// of 5000 rows takes some 200 KiB, an initial guess of 20000 points some
// 2 MiB) and small enough that a file named by mistake is refused at once.
// Index tables and model scripts have limits of their own (ekRegion,
// ekLuaModels.h).
inline constexpr size_t DEVICE_FILE_BYTES_MAX = 16 * 1024 * 1024;
inline constexpr size_t SWEEP_FILE_BYTES_MAX = 4 * 1024 * 1024;  // bias and spectrum files
inline constexpr size_t MESH_FILE_BYTES_MAX = 16 * 1024 * 1024;  // mesh and initial-guess files

// A junction zone reaches this many times the depleted width into each
// layer, so that the start of the equilibrium solve covers the tails; the
// structure set-up draws the zone and the starting potential undoes it.
inline constexpr double JUNCTION_ZONE_MARGIN = 1.2;

}  // namespace ekLimits
