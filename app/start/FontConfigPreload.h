#pragma once

#include <thread>

// Reads fontconfig's configuration and font caches on a thread of its own.
// The window's first label needs them (about 5 ms of reading), and the
// application object's connection to the display can take that long too, so
// the two overlap. Made before the application object, waited for after it.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the configuration is loaded.
    void wait();

private:
    std::thread FThread;
};
