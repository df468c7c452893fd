#pragma once

// Times for the start-up benchmarks, on one clock: now, and the moment the
// kernel started this process.

#include <fstream>
#include <sstream>
#include <string>

#include <time.h>
#include <unistd.h>

inline double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Field 22 of /proc/self/stat, on the boot-time clock; -1 where unknown.
inline double ProcessStartMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(rest >> startTicks))
        return -1.0;
    return startTicks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
