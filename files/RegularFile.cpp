#include "files/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool openRegularFile(const QString& path, QFile& file, struct stat& status, QString& reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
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
