#include "KeepGLDriverLoaded.h"

// Mesa's driver keeps a few small blocks to the end of the process, and the
// GLX library unloads the driver when Qt closes the display, before
// LeakSanitizer looks at the heap. The report then points into an unknown
// module, the suppression by library name cannot match it, and every clean
// run would end with exit status 1. Holding the driver loaded keeps its frames
// named, so the suppression applies and a real leak still fails the run.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MS_LEAK_CHECKED 1
#endif

#ifdef MS_LEAK_CHECKED

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

bool IsGLDriver(const char* Path)
{
    const std::size_t length = std::strlen(Path);
    constexpr char suffix[] = "_dri.so";
    constexpr std::size_t suffixLength = sizeof suffix - 1;
    return length > suffixLength && std::strcmp(Path + length - suffixLength, suffix) == 0;
}

int Pin(dl_phdr_info* Info, std::size_t, void*)
{
    // NOLOAD takes only what is there already; the handle is never closed.
    if (Info->dlpi_name != nullptr && IsGLDriver(Info->dlpi_name))
        dlopen(Info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

void KeepGLDriverLoaded()
{
    dl_iterate_phdr(Pin, nullptr);
}

#else

void KeepGLDriverLoaded() {}

#endif
