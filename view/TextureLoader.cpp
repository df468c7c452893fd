#include "view/TextureLoader.h"

#include "image/BmpTexels.h"

#include <GL/glu.h>

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void CannotOpen(const QString& Path)
{
    throw std::runtime_error("Cannot open file " + Path.toStdString());
}

// Opens exactly the file at Path, or says it cannot. The open does not block
// (a FIFO would wait for a writer), and the type is checked on the open
// descriptor itself, so nothing can be swapped in between; only a regular
// file is read. The name is used as given: no other name is ever tried.
TBmpTexels ReadBmpFile(const QString& Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        CannotOpen(Path);
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        CannotOpen(Path);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        CannotOpen(Path);
    }
    return DecodeBmpTexels(file);
}

} // namespace

GLuint LoadTexture(const QString& Path)
{
    const TBmpTexels image = ReadBmpFile(Path);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLU scales sides that are not powers of two before building the levels.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}
