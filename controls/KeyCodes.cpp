/*
 * Translates Qt keys and modifiers into the virtual-key codes and shift flags that key handlers
 * receive. Letters, digits and function keys are computed by range; other keys are looked up in a
 * table.
 */
#include "controls/KeyCodes.h"

#include <Qt>

#include <utility>

namespace {

// Several Qt keys may share a code: Return and Enter both give 0x0D, and Backtab, which Qt sends
// for Shift+Tab, gives the code of Tab.
struct TKeyRow {
    int QtKey;
    std::uint16_t Code;
};

// Named keys; letters and digits are handled by range below.
constexpr TKeyRow NamedKeys[] = {
    {Qt::Key_Backspace, 0x08},    {Qt::Key_Tab, 0x09},        {Qt::Key_Backtab, 0x09},     {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},        {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},     {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},        {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},      {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},       {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},         {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},         {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},       {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 0x2C},        {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},      {Qt::Key_Meta, 0x5B},
    {Qt::Key_Menu, 0x5D},         {Qt::Key_NumLock, 0x90},    {Qt::Key_ScrollLock, 0x91},  {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},        {Qt::Key_Comma, 0xBC},      {Qt::Key_Minus, 0xBD},       {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},        {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
};

} // namespace

std::uint16_t VirtualKeyCode(int QtKey)
{
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        return static_cast<std::uint16_t>(QtKey); // Qt keeps letters upper case
    // Qt's digit values are their ASCII codes, so no conversion is needed.
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)
        return static_cast<std::uint16_t>(QtKey);
    // Both ranges are contiguous, so F5 becomes 0x70 + 4 = 0x74.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return static_cast<std::uint16_t>(0x70 + (QtKey - Qt::Key_F1));
    for (const TKeyRow& row : NamedKeys)
        if (row.QtKey == QtKey)
            return row.Code;
    // Reached for keys such as letters of other scripts; LatinKeyCode takes this value as a sign
    // that the key may need remapping.
    return NoVirtualKey;
}

TShiftState ShiftStateFromModifiers(unsigned QtModifiers)
{
    // Other modifiers, such as Meta or the keypad flag, are dropped.
    TShiftState state = 0;
    if (QtModifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (QtModifiers & Qt::AltModifier)
        state |= ssAlt;
    if (QtModifiers & Qt::ControlModifier)
        state |= ssCtrl;
    return state;
}
