// Layer keys an alloy takes from its two end members, weighted by its
// composition: the reader leaves them unused (and says so), the writer
// leaves them out, so that a saved alloy reads back without a warning. The
// list is kovbase's, which the device editor follows too.
#pragma once

#include <cwchar>

#include "kovAlloyKeys.h"

inline constexpr const auto& EK_ALLOY_DERIVED_KEYS = KOV_ALLOY_DERIVED_KEYS_W;

inline bool ek_isAlloyDerivedKey(const wchar_t* key)
{
    for (const wchar_t* derived : EK_ALLOY_DERIVED_KEYS) {
        if (std::wcscmp(derived, key) == 0) {
            return true;
        }
    }
    return false;
}
