// Saves a memo of the material file's size while the process may not write
// files larger than a given number of bytes: a full disk, in one process.
//   SaveUnderLimit <file name> <limit in bytes>
// Prints the error message, if any, and exits 1 on an error, 0 otherwise.
#include "controls/TMemo.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
    QApplication app(argc, argv);

    TMemo memo;
    for (int i = 0; i < 23; ++i)
        memo.Append(QStringLiteral("line %1").arg(i));

    // Past the limit, write() fails with EFBIG instead of the process being
    // killed.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return 3;
    try {
        memo.SaveToFile(fileName);
    } catch (const std::runtime_error& error) {
        std::fputs(error.what(), stdout);
        return 1;
    }
    return 0;
}
