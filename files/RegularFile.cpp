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

// How long ago the file's bytes were last written, by its modification time
// (the change time also moves with a rename, a new link or a chmod, and
// when a copying tool gives the copy the original's times). A time ahead of
// the clock (a mount whose server runs ahead) gives a negative age.
std::chrono::nanoseconds ageOf(const Stamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return sinceEpoch(now) - sinceEpoch(stamp.modified);
}

using Clock = std::chrono::steady_clock;

// Sleeps Duration, or less when Stop says so first; false when it did.
bool pause(std::chrono::nanoseconds duration, const std::function<bool()>& stop)
{
    const Clock::time_point end = Clock::now() + duration;
    for (;;) {
        if (stop && stop())
            return false;
        const auto left = end - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(left, StopPollTime));
    }
}

enum class Settled { Yes, Stopped, TooLate };

// Waits until the file has been unchanged for FileSettleTime: by its own
// times, or, for times the clock cannot be trusted with, as watched from
// here. Waited tells whether it had to.
Settled waitUntilSettled(int fd, Clock::time_point deadline, const std::function<bool()>& stop, bool& waited)
{
    Stamp seen = stampOf(fd);
    Clock::time_point seenSince = Clock::now();
    for (;;) {
        const auto age = ageOf(seen);
        const auto watched = Clock::now() - seenSince;
        if (age >= FileSettleTime || watched >= FileSettleTime)
            return Settled::Yes;
        if (Clock::now() >= deadline)
            return Settled::TooLate;
        waited = true;
        const auto wait =
            std::min<std::chrono::nanoseconds>(FileSettleTime - std::max(age, watched), deadline - Clock::now());
        if (!pause(std::max<std::chrono::nanoseconds>(wait, std::chrono::milliseconds(1)), stop))
            return Settled::Stopped;
        const Stamp now = stampOf(fd);
        if (!(now == seen)) {
            seen = now;
            seenSince = Clock::now();
        }
    }
}

} // namespace

GuardedRead readWhileUnchanged(QFile& file, const std::function<void()>& read, const std::function<bool()>& stop)
{
    const int fd = file.handle();
    const Clock::time_point deadline = Clock::now() + ChangeLimit;
    bool waited = false;
    for (;;) {
        if (stop && stop())
            return GuardedRead::Stopped;
        switch (waitUntilSettled(fd, deadline, stop, waited)) {
        case Settled::Stopped:
            return GuardedRead::Stopped;
        case Settled::TooLate:
            return GuardedRead::KeptChanging;
        case Settled::Yes:
            break;
        }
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
        // The writer was at work a moment ago: it may pause once more than
        // the settle time before its next write.
        if (unchanged && waited) {
            if (!pause(AfterSettleWatch, stop))
                return GuardedRead::Stopped;
            unchanged = stampOf(fd) == after;
        }
        if (unchanged) {
            if (error)
                std::rethrow_exception(error);
            return GuardedRead::Unchanged;
        }
        waited = true;
        if (Clock::now() >= deadline)
            return GuardedRead::KeptChanging;
    }
}
