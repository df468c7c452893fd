#pragma once

#include <cstdint>

// Shift, Alt and Ctrl as the key handlers receive them.
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
};
using TShiftState = unsigned;

// Code passed for keys that have no virtual-key code; above the 0..255 range
// of the key-state table, so it changes nothing there.
constexpr std::uint16_t NoVirtualKey = 0xFFFF;

// The codes of the letter keys that turn the scene.
constexpr std::uint16_t VK_W = 'W';
constexpr std::uint16_t VK_S = 'S';
constexpr std::uint16_t VK_A = 'A';
constexpr std::uint16_t VK_D = 'D';
// The arrow key that moves a focused slider down by its line step.
constexpr std::uint16_t VK_DOWN = 0x28;

// The virtual-key code of a Qt key: letters as their upper-case ASCII code
// whatever Shift or Caps Lock, digits as ASCII, the common named keys as
// their usual codes.
std::uint16_t VirtualKeyCode(int QtKey);

// Shift state from Qt's keyboard modifiers.
TShiftState ShiftStateFromModifiers(unsigned QtModifiers);
