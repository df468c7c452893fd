#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Another program saving over a file in place, again and again: the file's
// bytes are rewritten alternately with First and Second (of one length),
// each rewrite in two writes Gap apart, then Pause before the next. Between
// the two writes the file holds a mix that was never meant. A loaded machine
// may stall the writer there for longer than Gap: longestMix() tells.
class InPlaceRewriter {
public:
    InPlaceRewriter(const QString& path, QByteArray first, QByteArray second, std::chrono::milliseconds gap,
                    std::chrono::milliseconds pause)
        : fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC)),
          thread([this, first, second, gap, pause] {
              for (int n = 0; !stopping; ++n) {
                  const QByteArray& bytes = n % 2 ? second : first;
                  const qsizetype half = bytes.size() / 2;
                  (void)::pwrite(fd, bytes.constData(), size_t(half), 0);
                  const auto mixed = std::chrono::steady_clock::now();
                  std::this_thread::sleep_for(gap);
                  const auto took = std::chrono::steady_clock::now() - mixed;
                  (void)::pwrite(fd, bytes.constData() + half, size_t(bytes.size() - half), half);
                  if (took.count() > longest)
                      longest = took.count();
                  ++rewrites;
                  const auto whole = std::chrono::steady_clock::now();
                  std::this_thread::sleep_for(pause);
                  const auto still = std::chrono::steady_clock::now() - whole;
                  if (std::max(took, still).count() > longestQuiet)
                      longestQuiet = std::max(took, still).count();
              }
          })
    {
    }

    ~InPlaceRewriter()
    {
        stopping = true;
        thread.join();
        ::close(fd);
    }

    bool isOpen() const { return fd >= 0; }

    std::atomic<int> rewrites{0};
    // The longest time the file held a mix (at least Gap, each time).
    std::chrono::steady_clock::duration longestMix() const { return std::chrono::steady_clock::duration(longest); }
    // The longest time the file went unchanged, mixed or whole.
    std::chrono::steady_clock::duration longestStill() const
    {
        return std::chrono::steady_clock::duration(longestQuiet);
    }

private:
    int fd;
    std::atomic<bool> stopping{false};
    std::atomic<std::chrono::steady_clock::rep> longest{0};
    std::atomic<std::chrono::steady_clock::rep> longestQuiet{0};
    std::thread thread;
};
