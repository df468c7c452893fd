#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The keyboard as the window system maps it: for each layout group, the
// unshifted key symbol of every X key code (0 where a key has none).
using TGroupSymbols = std::array<std::uint32_t, 256>;
using TKeyboardGroups = std::vector<TGroupSymbols>;

// Whether a group is a Latin layout: most letter keys carry Latin letters
// (QWERTY, AZERTY, QWERTZ, Dvorak do; Russian, Greek, Hebrew do not).
bool IsLatinGroup(const TGroupSymbols& Symbols);

// Whether a key with this code may be a letter key of a non-Latin layout
// (a symbol without a code of its own, or punctuation); letters, digits and
// named keys never are. Checked first, so most keys need no keyboard map.
bool MayBeLetterKeyOfAnotherLayout(std::uint16_t Code);

// The key code of a key event, so that W, S, A and D work on every layout.
// Code is what the key's own symbol gives (VirtualKeyCode). In a Latin group
// it stands. In another group a key without a letter code gets the Latin
// letter of the same physical key: from the first group that has one there,
// else from the key's place on a US keyboard. QtKey decides the group when
// the window system gives no keyboard map (Groups empty): a letter of
// another script.
std::uint16_t LatinKeyCode(std::uint16_t Code, int QtKey, std::uint32_t XKeyCode, std::uint32_t Group,
                           const TKeyboardGroups& Groups);
