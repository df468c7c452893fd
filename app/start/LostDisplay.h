#pragma once

struct xcb_connection_t;

// When the X server goes away (killed, or the session ends), Qt's xcb
// platform prints a warning and calls exit(1) from wherever it noticed: the
// event loop, a dialog's loop or a GL call. Static destructors would then run
// under a live window and GL driver. While a guard lives, the program instead
// ends at once with the one line "material-settings: lost the connection to
// the display" and exit status 1: nothing is torn down, since nothing of the
// window system can be talked to any more.
class LostDisplayGuard {
public:
    // connection is Qt's own connection to the display (may be null).
    explicit LostDisplayGuard(xcb_connection_t* connection);
    ~LostDisplayGuard();
    LostDisplayGuard(const LostDisplayGuard&) = delete;
    LostDisplayGuard& operator=(const LostDisplayGuard&) = delete;
};
