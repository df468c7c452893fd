#include "view/TextureLoader.h"

#include "files/RegularFile.h"
#include "image/BmpTexels.h"

#include <GL/glu.h>

#include <QFile>
#include <QString>

#include <stdexcept>

namespace {

[[noreturn]] void cannotOpen(const QString& Path)
{
    throw std::runtime_error("Cannot open file " + Path.toStdString());
}

// Only a regular file is read, and the open never blocks; a file that keeps
// changing while it is decoded is refused rather than shown half old, half
// new (files/RegularFile).
BmpTexels readBmpFile(const QString& Path)
{
    QFile file;
    struct stat status {};
    QString reason;
    if (!openRegularFile(Path, file, status, reason))
        cannotOpen(Path);
    BmpTexels image;
    if (readWhileUnchanged(file, [&] { image = decodeBmpTexels(file); }) != GuardedRead::Unchanged)
        throw std::runtime_error("Cannot open file " + Path.toStdString() + ": " + ChangedWhileReadText);
    return image;
}

} // namespace

GLuint LoadTexture(const QString& Path)
{
    const BmpTexels image = readBmpFile(Path);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLU scales sides that are not powers of two before building the levels.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}
