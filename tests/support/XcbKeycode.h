#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The first key code the X server maps to Keysym, or 0: what a test presses
// through XTest to type that key.
inline xcb_keycode_t keycodeOf(xcb_connection_t* Connection, xcb_keysym_t Keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(Connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> map(
        xcb_get_keyboard_mapping_reply(Connection, xcb_get_keyboard_mapping(Connection, setup->min_keycode, count),
                                       nullptr),
        free);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int k = 0; k < count; ++k)
        for (int s = 0; s < map->keysyms_per_keycode; ++s)
            if (syms[k * map->keysyms_per_keycode + s] == Keysym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
}
