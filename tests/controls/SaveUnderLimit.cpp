// Saves a memo of the material file's size while the process may not write
// files larger than a given number of bytes: a full disk, in one process.
//   SaveUnderLimit <file name> <limit in bytes>
// Prints the error message, if any, and exits 1 on an error, 0 otherwise.
#include "tests/controls/SaveMemoChild.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const rlim_t limit = std::strtoull(argv[2], nullptr, 10);
    QApplication app(argc, argv);

    // Past the limit, write() fails with EFBIG instead of the process being
    // killed.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
        return 3;
    return SaveMemoOfLines(23, fileName);
}
