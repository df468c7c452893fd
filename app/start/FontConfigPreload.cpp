#include "app/start/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

// FcInit sets fontconfig's current configuration atomically: Qt, calling it
// later or at the same time, gets the same one and loads nothing again.
TFontConfigPreload::TFontConfigPreload() : FThread([] { FcInit(); }) {}

TFontConfigPreload::~TFontConfigPreload()
{
    Wait();
}

void TFontConfigPreload::Wait()
{
    if (FThread.joinable())
        FThread.join();
}
