#include "app/start/KeepGLDriverLoaded.h"

// Mesa's driver keeps a few small blocks to the end of the process, and the
// GLX library unloads the driver when Qt closes the display, before
// LeakSanitizer looks at the heap. With the driver's data gone, nothing points
// at those blocks any more; the report names an unknown module, which no
// suppression by library name can match, and every clean run would end with
// exit status 1. Held loaded, the driver still points at its blocks, so they
// are no leak, and a real leak still fails the run.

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

void keepGlDriverLoaded()
{
    dl_iterate_phdr(Pin, nullptr);
}

#else

void keepGlDriverLoaded() {}

#endif
