#include "app/start/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

// FcInit sets fontconfig's current configuration atomically: Qt, calling it
// later or at the same time, gets the same one and loads nothing again.
FontConfigPreload::FontConfigPreload() : FThread([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (FThread.joinable())
        FThread.join();
}
