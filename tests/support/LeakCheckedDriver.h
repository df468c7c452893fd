#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS_LEAK_CHECKED 1
#endif
#endif
#ifdef MS_LEAK_CHECKED
#include <dlfcn.h>
#endif

// Mesa unloads its software driver at exit, before LeakSanitizer looks; what
// the driver still holds then shows up as leaks of an unknown module, which
// no suppression can name. Keeping it mapped leaves those blocks reachable
// from the driver, as they really are. Does nothing outside the sanitizer
// build.
inline void keepGlDriverForLeakCheck()
{
#ifdef MS_LEAK_CHECKED
    for (const char* driver : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (dlopen(driver, RTLD_LAZY | RTLD_NODELETE))
            break;
#endif
}
