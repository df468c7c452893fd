/*
 * Opens a regular file by descriptor and runs a caller's reader over it so that a change during
 * the read is noticed. The type check, the QFile and the later stamps share one descriptor, so
 * they speak of the same file even if its name is given to another. A guarded run is stamp, read,
 * stamp: equal stamps end the loop, after a short wait if the last write is too recent to trust
 * them, and different ones start another run.
 */
#include "files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

bool openRegularFile(const QString& path, QFile& file, struct stat& status, QString& reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Zeroed so that a failed fstat leaves mode 0, which is neither a folder nor a regular file,
    // and the reason below is still well defined.
    status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason =
            S_ISDIR(status.st_mode) ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

namespace {

// What a write changes: the size and the two times.
struct Stamp {
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool valid = false;

    bool operator==(const Stamp& other) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        // A stamp whose fstat failed equals nothing, not even another failed one, so such a run
        // counts as changed.
        return valid && other.valid && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

Stamp stampOf(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return {};
    return {status.st_size, status.st_mtim, status.st_ctim, true};
}

std::chrono::nanoseconds sinceEpoch(const timespec& t)
{
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Whether the file was written so shortly before Now that its writer may be
// in the middle of a rewrite. A time ahead of the clock (a mount whose server
// runs ahead) counts too: waiting once more tells.
bool recentlyWritten(const Stamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto latest = std::max(sinceEpoch(stamp.modified), sinceEpoch(stamp.changed));
    return sinceEpoch(now) - latest < FileSettleTime;
}

} // namespace

GuardedRead readWhileUnchanged(QFile& file, const std::function<void()>& read, const std::function<bool()>& stop)
{
    const int fd = file.handle();
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        if (stop && stop())
            return GuardedRead::Stopped;
        const Stamp before = stampOf(fd);
        std::exception_ptr error;
        file.seek(0);
        try {
            read();
        } catch (...) {
            error = std::current_exception();
        }
        const Stamp after = stampOf(fd);
        bool unchanged = before == after;
        // With the last write 20 ms ago the stamp is taken again after 50 ms; with one 60 ms ago
        // the run is accepted at once.
        if (unchanged && recentlyWritten(after)) {
            std::this_thread::sleep_for(FileSettleTime);
            unchanged = stampOf(fd) == after;
        }
        if (unchanged) {
            if (error)
                std::rethrow_exception(error);
            return GuardedRead::Unchanged;
        }
    }
    // If the last run threw, its error is dropped here with the run.
    return GuardedRead::KeptChanging;
}
