#include "model/ModelReader.h"

#include "model/ModelAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds PollInterval{50};

#ifdef MS_SANITIZED_BUILD
constexpr bool LimitAddressSpace = false;
#else
constexpr bool LimitAddressSpace = true;
#endif

// The child's environment: the program's own, and in a sanitizer build
// AddressSanitizer's own bounds in place of the address space limit (a
// single allocation, and the resident memory), without which a file that
// claims a billion faces would take the machine's memory.
std::vector<QByteArray> childEnvironment()
{
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (LimitAddressSpace || std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*entry);
    }
    if (!LimitAddressSpace) {
        const QByteArray megabytes = QByteArray::number(qulonglong(ReaderMemoryLimit >> 20));
        QByteArray options = qgetenv("ASAN_OPTIONS");
        if (!options.isEmpty())
            options += ':';
        environment.push_back("ASAN_OPTIONS=" + options + "max_allocation_size_mb=" + megabytes +
                              ":hard_rss_limit_mb=" + megabytes);
    }
    return environment;
}

// Descriptors closed on every path out.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Only async-signal-safe calls between fork and exec: the parent is a
// threaded Qt program. Failures are sent back as an errno on ExecError.
[[noreturn]] void startChild(pid_t parent, const char* program, char* const argv[], char* const envp[], int answerFd,
                             int nullFd, int execError)
{
    // Above the standard three first, so that no dup2 below lands on one
    // still needed (a program started with a standard descriptor closed).
    answerFd = ::fcntl(answerFd, F_DUPFD_CLOEXEC, 3);
    nullFd = ::fcntl(nullFd, F_DUPFD_CLOEXEC, 3);
    execError = ::fcntl(execError, F_DUPFD_CLOEXEC, 3);
    const auto die = [execError] {
        const int error = errno;
        (void)!::write(execError, &error, sizeof error);
        ::_exit(127);
    };
    if (answerFd < 0 || nullFd < 0 || execError < 0 || ::dup2(nullFd, STDIN_FILENO) < 0 ||
        ::dup2(answerFd, STDOUT_FILENO) < 0)
        die();
    // Every other descriptor of the program stays out of the child; ExecError
    // is close-on-exec and goes with the exec.
    ::close_range(STDERR_FILENO + 1, unsigned(execError) - 1, 0);
    ::close_range(unsigned(execError) + 1, ~0u, 0);

    ::setpgid(0, 0);
    // Ended with the thread that waits for it, should the program die; and
    // never given more rights than the program has (no set-user-ID).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127); // gone before the request was made
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    struct rlimit noCore {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (LimitAddressSpace) {
        struct rlimit memory {
            ReaderMemoryLimit, ReaderMemoryLimit
        };
        ::setrlimit(RLIMIT_AS, &memory);
    }
    // A backstop for the wall-clock limit the parent keeps.
    const rlim_t cpuSeconds = rlim_t(std::chrono::duration_cast<std::chrono::seconds>(ReaderTimeLimit).count()) + 10;
    struct rlimit cpu {
        cpuSeconds, cpuSeconds
    };
    ::setrlimit(RLIMIT_CPU, &cpu);
    // The signals the program blocks or ignores are the child's own again.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &byDefault, nullptr);

    ::execve(program, argv, envp);
    die();
    ::_exit(127);
}

void killAndReap(pid_t pid)
{
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

QString exitCause(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("the reader stopped (signal %1)").arg(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return QStringLiteral("the reader ended with status %1").arg(WEXITSTATUS(status));
    return {};
}

QString limitText(std::chrono::milliseconds limit)
{
    if (limit.count() % 1000 == 0)
        return QStringLiteral("%1 s").arg(limit.count() / 1000);
    return QStringLiteral("%1 ms").arg(limit.count());
}

} // namespace

ReaderOutcome runModelReader(const QString& program, const QString& path, const std::function<bool()>& cancelled,
                             std::chrono::milliseconds timeLimit)
{
    const auto fail = [](QString cause) { return ReaderOutcome{std::nullopt, std::move(cause)}; };
    const Clock::time_point deadline = Clock::now() + timeLimit;

    // Everything the child needs is made before the fork.
    QByteArray programBytes = QFile::encodeName(program);
    QByteArray pathBytes = QFile::encodeName(path);
    QByteArray nameBytes(ModelReaderName);
    char* const argv[] = {nameBytes.data(), pathBytes.data(), nullptr};
    std::vector<QByteArray> environment = childEnvironment();
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    Fd answerRead, answerWrite, errorRead, errorWrite, nullFd;
    int answer[2], execError[2];
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return fail(QStringLiteral("the reader cannot be started: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    answerRead.fd = answer[0];
    answerWrite.fd = answer[1];
    if (::pipe2(execError, O_CLOEXEC) != 0)
        return fail(QStringLiteral("the reader cannot be started: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    errorRead.fd = execError[0];
    errorWrite.fd = execError[1];
    nullFd.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullFd.fd < 0)
        return fail(QStringLiteral("the reader cannot be started: %1").arg(QString::fromLocal8Bit(strerror(errno))));

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return fail(QStringLiteral("the reader cannot be started: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    if (pid == 0)
        startChild(parent, programBytes.constData(), argv, envp.data(), answerWrite.fd, nullFd.fd, errorWrite.fd);

    // Also here, so that a kill of the group never comes before the child's
    // own setpgid.
    ::setpgid(pid, pid);
    answerWrite.reset();
    errorWrite.reset();
    nullFd.reset();

    // The error pipe closes at the exec, or brings its errno.
    int execErrno = 0;
    ssize_t got;
    while ((got = ::read(errorRead.fd, &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    if (got == sizeof execErrno) {
        killAndReap(pid);
        return fail(QStringLiteral("the reader %1 cannot be started: %2")
                        .arg(program, QString::fromLocal8Bit(strerror(execErrno))));
    }

    ::fcntl(answerRead.fd, F_SETFL, ::fcntl(answerRead.fd, F_GETFL) | O_NONBLOCK);
    std::string received;
    std::optional<std::uint64_t> expected;
    bool ended = false;
    while (!ended) {
        if (cancelled && cancelled()) {
            killAndReap(pid);
            return fail(CancelledText);
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            killAndReap(pid);
            return fail(QStringLiteral("the reader took longer than %1").arg(limitText(timeLimit)));
        }
        pollfd ready{answerRead.fd, POLLIN, 0};
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(left, PollInterval));
        if (::poll(&ready, 1, int(wait.count())) <= 0)
            continue;
        // Read what is there, straight into the answer, never more than one
        // byte past what the header announces.
        for (;;) {
            std::size_t want = std::size_t(1) << 16;
            if (expected)
                want = std::size_t(
                    std::max<std::uint64_t>(std::min<std::uint64_t>(want, *expected + 1 - received.size()), 1));
            const std::size_t had = received.size();
            received.resize(had + want);
            const ssize_t n = ::read(answerRead.fd, received.data() + had, want);
            received.resize(had + std::size_t(std::max<ssize_t>(n, 0)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break; // EAGAIN: wait for more
            if (n == 0) {
                ended = true;
                break;
            }
            std::string fault;
            if (!expected) {
                expected = answerLength(received, fault);
                if (expected)
                    received.reserve(std::size_t(*expected));
            }
            if (!fault.empty() || (expected && received.size() > *expected)) {
                killAndReap(pid);
                return fail(QString::fromStdString(fault.empty() ? checkAnswer(received).fault : fault));
            }
        }
    }

    // The answer is complete when the pipe closes; the child must end too,
    // within the same limit.
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return fail(QStringLiteral("the reader was lost"));
        if (cancelled && cancelled()) {
            killAndReap(pid);
            return fail(CancelledText);
        }
        if (Clock::now() >= deadline) {
            killAndReap(pid);
            return fail(QStringLiteral("the reader took longer than %1").arg(limitText(timeLimit)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (const QString cause = exitCause(status); !cause.isEmpty())
        return fail(cause);

    CheckedAnswer checked = checkAnswer(received);
    received = {};
    if (checked.mesh)
        return {std::move(checked.mesh), {}};
    return fail(QString::fromStdString(checked.refusal.empty() ? checked.fault : checked.refusal));
}

namespace {
// Set by tests on the GUI thread, read by the workers that start readers.
std::mutex otherReaderLock;
QString& otherReader()
{
    static QString program;
    return program;
}
} // namespace

void setModelReaderProgram(const QString& program)
{
    const std::lock_guard<std::mutex> hold(otherReaderLock);
    otherReader() = program;
}

QString modelReaderProgram()
{
    {
        const std::lock_guard<std::mutex> hold(otherReaderLock);
        if (!otherReader().isEmpty())
            return otherReader();
    }
    // Worked out once: the program's folder does not change while it runs.
    static const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(ModelReaderName));
    return beside;
}
