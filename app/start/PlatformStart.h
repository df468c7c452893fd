#pragma once

// Qt ends a program whose platform cannot start (most often: no display can
// be reached) with a few lines of warnings and an abort that dumps core.
// While one of these guards lives, Qt's messages are held back; if the start
// fails, one line says why and the program exits with status 1. When the
// guard ends normally, the held messages are passed on as they came.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};
