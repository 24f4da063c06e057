// The warnings a run started with "-nowarn" leaves out, and no others. The
// editor starts every run with it, so a warning that catches a mistake of
// the file (a unit, a changed or unused value) must print whatever the
// switch says; only these notes about a valid choice may go.
#pragma once

#include "nuSigma.h"

enum class ekQuietWarning {
    AlmostNoMonochromaticFlux,  // the light that reaches the device is almost nothing
    InconsistentMobility,       // holes faster than electrons beside an interface
    FullSaving,                 // Numeric.SaveFull="Yes" writes a file per point
};

inline constexpr ekQuietWarning EK_QUIET_WARNINGS[] = {
    ekQuietWarning::AlmostNoMonochromaticFlux,
    ekQuietWarning::InconsistentMobility,
    ekQuietWarning::FullSaving,
};

// True when the run leaves this warning out; the one place that reads the
// switch.
inline bool ek_quietWarningDropped(const nuSigma* sigma, ekQuietWarning)
{
    return sigma->isNoWarn();
}
