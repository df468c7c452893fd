// Loaded with LD_PRELOAD: raises a signal in the process right before its
// Nth call that writes a file under a folder (write, pwrite, ftruncate,
// fdatasync, fsync on a descriptor of such a file; link and rename into the
// folder). SIGKILL shows what a kill at that point leaves; SIGSTOP holds the
// process there for the test to act on it.
//   SAVE_SHIM_FOLDER  absolute folder, without a trailing slash
//   SAVE_SHIM_AT      N, counted from 1
//   SAVE_SHIM_SIGNAL  the signal's number

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

std::atomic<long> calls{0};

bool underFolder(const char* Path)
{
    const char* folder = std::getenv("SAVE_SHIM_FOLDER");
    if (!folder || !Path)
        return false;
    const std::size_t length = std::strlen(folder);
    return std::strncmp(Path, folder, length) == 0 && Path[length] == '/';
}

bool descriptorUnderFolder(int Fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", Fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return underFolder(path);
}

void count(bool Counts)
{
    if (!Counts)
        return;
    const char* at = std::getenv("SAVE_SHIM_AT");
    const char* signal = std::getenv("SAVE_SHIM_SIGNAL");
    if (at && signal && ++calls == std::atol(at))
        ::raise(std::atoi(signal));
}

template <typename Function>
Function next(const char* Name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, Name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    count(descriptorUnderFolder(fd));
    return real(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    count(descriptorUnderFolder(fd));
    return real(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    count(descriptorUnderFolder(fd));
    return real(fd, buffer, size, offset);
}

int ftruncate(int fd, off_t length)
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    count(descriptorUnderFolder(fd));
    return real(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    count(descriptorUnderFolder(fd));
    return real(fd, length);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    count(descriptorUnderFolder(fd));
    return real(fd);
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    count(descriptorUnderFolder(fd));
    return real(fd);
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    count(underFolder(newpath));
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

int rename(const char* oldpath, const char* newpath)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    count(underFolder(newpath));
    return real(oldpath, newpath);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    count(underFolder(newpath));
    return real(olddirfd, oldpath, newdirfd, newpath);
}

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    count(underFolder(newpath));
    return real(olddirfd, oldpath, newdirfd, newpath, flags);
}

} // extern "C"
