/*
 * Holds at most one key release; each call replaces or clears it and returns the one now due.
 */
#include "controls/ReleasePairing.h"

#include <utility>

std::optional<TKeyRelease> TReleasePairing::Release(const TKeyRelease& Release)
{
    return std::exchange(FHeld, Release);
}

std::optional<TKeyRelease> TReleasePairing::Press(std::uint32_t NativeKey, std::uint64_t Time)
{
    std::optional<TKeyRelease> held = std::exchange(FHeld, std::nullopt);
    // The exchange already emptied FHeld, so a matching release is gone.
    if (held && held->NativeKey == NativeKey && held->Time == Time)
        return std::nullopt;
    return held;
}

std::optional<TKeyRelease> TReleasePairing::Flush()
{
    return std::exchange(FHeld, std::nullopt);
}
