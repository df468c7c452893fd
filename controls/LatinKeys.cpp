/*
 * Gives letter keys of non-Latin layouts a Latin letter code. LatinKeyCode first rules out keys
 * that need no change, then judges the active group, and only then searches the other groups and
 * the US table.
 */
#include "controls/LatinKeys.h"

#include <QChar>

#include "controls/KeyCodes.h"

namespace {

// The letters of a US keyboard by X key code (evdev code + 8).
constexpr char UsLetterAt(std::uint32_t XKeyCode)
{
    constexpr const char* Top = "QWERTYUIOP"; // 24..33
    constexpr const char* Home = "ASDFGHJKL"; // 38..46
    constexpr const char* Bottom = "ZXCVBNM"; // 52..58
    // Key code 25 gives Top[1], which is W.
    if (XKeyCode >= 24 && XKeyCode <= 33)
        return Top[XKeyCode - 24];
    if (XKeyCode >= 38 && XKeyCode <= 46)
        return Home[XKeyCode - 38];
    if (XKeyCode >= 52 && XKeyCode <= 58)
        return Bottom[XKeyCode - 52];
    return 0;
}

// Key symbols of the Latin letters are their ASCII codes.
std::uint16_t LatinLetterCode(std::uint32_t Symbol)
{
    if (Symbol >= 'a' && Symbol <= 'z')
        return static_cast<std::uint16_t>(Symbol - 'a' + 'A');
    if (Symbol >= 'A' && Symbol <= 'Z')
        return static_cast<std::uint16_t>(Symbol);
    return 0;
}

} // namespace

bool MayBeLetterKeyOfAnotherLayout(std::uint16_t Code)
{
    // The range spans the punctuation codes of VirtualKeyCode, since another layout may have a
    // letter there.
    return Code == NoVirtualKey || (Code >= 0xBA && Code <= 0xDF);
}

bool IsLatinGroup(const TGroupSymbols& Symbols)
{
    int latin = 0, keys = 0;
    for (std::uint32_t keyCode = 0; keyCode < Symbols.size(); ++keyCode) {
        if (!UsLetterAt(keyCode))
            continue;
        ++keys;
        latin += LatinLetterCode(Symbols[keyCode]) != 0;
    }
    // The US table has 26 letter positions, so at least 14 must be Latin; 13 is not enough.
    return 2 * latin > keys;
}

std::uint16_t LatinKeyCode(std::uint16_t Code, int QtKey, std::uint32_t XKeyCode, std::uint32_t Group,
                           const TKeyboardGroups& Groups)
{
    // The bound protects the symbols[XKeyCode] lookup in the 256-entry arrays below.
    if (!MayBeLetterKeyOfAnotherLayout(Code) || XKeyCode >= 256)
        return Code;
    // Without a map for the group, a QtKey that is a non-ASCII letter marks it as non-Latin; Qt's
    // special keys lie above 0x10FFFF.
    const bool latinGroup = Group < Groups.size()
                                ? IsLatinGroup(Groups[Group])
                                : !(QtKey > 0x7F && QtKey <= 0x10FFFF && QChar::isLetter(char32_t(QtKey)));
    if (latinGroup)
        return Code;
    for (const TGroupSymbols& symbols : Groups)
        if (const std::uint16_t letter = LatinLetterCode(symbols[XKeyCode]))
            return letter;
    if (const char letter = UsLetterAt(XKeyCode))
        return static_cast<std::uint16_t>(letter);
    return Code;
}
