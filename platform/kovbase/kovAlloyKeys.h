// Layer keys an alloy takes from its two end members, weighted by its
// composition, written once for both sides that read a device file: the
// engine leaves them unused (and says so) and writes none of them; the
// editor neither writes them nor lets them be typed for an alloy layer, so
// that an alloy's file holds only what its run uses.
#pragma once

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>

// The list, expanded once for each spelling: KEY(text) per key. Kept out
// of the formatter, which cannot settle on a layout for a macro of calls.
// clang-format off
#define KOV_ALLOY_DERIVED_KEY_LIST(KEY)                                                   \
    KEY("Bandgap") KEY("Affinity") KEY("NC") KEY("NV") KEY("Permittivity")                \
    KEY("Mobility.N") KEY("Mobility.P") KEY("Beta") KEY("Cn") KEY("Cp") KEY("Taun")       \
    KEY("Taup") KEY("Index.n") KEY("Index.k") KEY("Lattice.a") KEY("Lattice.e31")         \
    KEY("Lattice.e33") KEY("Lattice.c13") KEY("Lattice.c33") KEY("Lattice.Psp")
// clang-format on

#define KOV_ALLOY_KEY_NARROW(key) key,
#define KOV_ALLOY_KEY_WIDE(key) L"" key,
inline constexpr const char* KOV_ALLOY_DERIVED_KEYS[] = {
    KOV_ALLOY_DERIVED_KEY_LIST(KOV_ALLOY_KEY_NARROW)};
inline constexpr const wchar_t* KOV_ALLOY_DERIVED_KEYS_W[] = {
    KOV_ALLOY_DERIVED_KEY_LIST(KOV_ALLOY_KEY_WIDE)};
#undef KOV_ALLOY_KEY_NARROW
#undef KOV_ALLOY_KEY_WIDE

inline constexpr size_t KOV_ALLOY_DERIVED_KEY_COUNT = std::size(KOV_ALLOY_DERIVED_KEYS);

// The position of the key in the list (exact case, as both readers match
// layer keys once read), or -1 when an alloy reads the key itself.
inline int kov_alloyDerivedKeyIndex(const char* key)
{
    for (size_t i = 0; key != nullptr && i < KOV_ALLOY_DERIVED_KEY_COUNT; ++i) {
        if (std::strcmp(KOV_ALLOY_DERIVED_KEYS[i], key) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
inline bool kov_isAlloyDerivedKey(const char* key) { return kov_alloyDerivedKeyIndex(key) >= 0; }
