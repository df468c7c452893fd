// Loaded with LD_PRELOAD: read() of a file whose path holds
// "slow-read-<ms>-" sleeps that many milliseconds first, as a read from
// a slow network or FUSE mount would ("slow-read-3000-brass.txt": 3 s per
// read). Every other read goes straight through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long slowReadMilliseconds(int fd)
{
    static const char mark[] = "slow-read-";
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    const char* at = strstr(path, mark);
    return at ? strtol(at + sizeof mark - 1, NULL, 10) : 0;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static ssize_t (*next)(int, void*, size_t);
    if (!next)
        next = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    const long milliseconds = slowReadMilliseconds(fd);
    if (milliseconds > 0) {
        struct timespec delay = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
        while (nanosleep(&delay, &delay) != 0) {
        }
    }
    return next(fd, buffer, count);
}
