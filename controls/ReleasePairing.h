#pragma once

#include <cstdint>
#include <optional>

#include "controls/KeyCodes.h"

// A key release as the window's key-up handler gets it, with what tells it
// from the first half of an auto-repeat: the physical key and the time.
struct TKeyRelease {
    std::uint32_t NativeKey;
    std::uint64_t Time;
    std::uint16_t Code;
    TShiftState Shift;
    bool operator==(const TKeyRelease&) const = default;
};

// Where the X server cannot send a held key as presses only, it sends every
// repeat as a release and a press with the same time stamp. A release is held
// back until the next key event (or a short wait) shows which it was; the
// release of such a pair is dropped, a real one is passed on.
class TReleasePairing {
public:
    // A release came: the release held until now is due; this one is held.
    std::optional<TKeyRelease> Release(const TKeyRelease& Release);
    // A press came: the held release is due, unless this press repeats it.
    std::optional<TKeyRelease> Press(std::uint32_t NativeKey, std::uint64_t Time);
    // No pressed repeat came in time: the held release is due.
    std::optional<TKeyRelease> Flush();

private:
    std::optional<TKeyRelease> FHeld;
};
