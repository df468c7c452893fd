#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Another program saving over a file in place, again and again: the file's
// bytes are rewritten alternately with First and Second (of one length),
// each rewrite in two writes Gap apart, then Pause before the next. Between
// the two writes the file holds a mix that was never meant.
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
                  std::this_thread::sleep_for(gap);
                  (void)::pwrite(fd, bytes.constData() + half, size_t(bytes.size() - half), half);
                  ++rewrites;
                  std::this_thread::sleep_for(pause);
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

private:
    int fd;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
