#pragma once

// xcb's XKB protocol header. It names a field "explicit", which is hidden
// from the C++ keyword while the header is read.

#include <xcb/xcb.h>
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#pragma clang diagnostic pop
