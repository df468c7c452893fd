#include "view/TextureLoader.h"

#include "files/RegularFile.h"
#include "image/BmpTexels.h"

#include <GL/glu.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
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
    return uploadTexture(readBmpFile(Path));
}

GLuint uploadTexture(const BmpTexels& image)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLU scales sides that are not powers of two before building the levels.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE, image.Rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return texture;
}

BmpTexels readImageTexels(const QString& Path)
{
    QFile file;
    struct stat status {};
    QString reason;
    if (!openRegularFile(Path, file, status, reason))
        throw std::runtime_error("Cannot open file " + Path.toStdString() +
                                 (reason.isEmpty() ? std::string() : ": " + reason.toStdString()));
    const auto invalid = [&](const QString& why) {
        return std::runtime_error("Image " + Path.toStdString() + " is not valid: " + why.toStdString());
    };
    BmpTexels texels;
    const GuardedRead read = readWhileUnchanged(file, [&] {
        file.seek(0);
        QImageReader reader(&file);
        // The header's size first: a small file that claims a huge picture
        // costs nothing.
        if (!reader.canRead())
            throw invalid(reader.errorString());
        const auto tooLarge = [&](QSize size) {
            return size.width() > MaxBmpSide || size.height() > MaxBmpSide ||
                   std::int64_t(size.width()) * size.height() * 4 > maxBmpTexelBytesFor(file.size());
        };
        const auto largeText = [](QSize size) {
            return QStringLiteral("%1 x %2 pixels is too large").arg(size.width()).arg(size.height());
        };
        if (const QSize size = reader.size(); size.isValid() && tooLarge(size))
            throw invalid(largeText(size));
        reader.setAllocationLimit(int(MaxBmpTexelBytes / (1024 * 1024)));
        const QImage image = reader.read();
        if (image.isNull())
            throw invalid(reader.errorString());
        // A format whose header does not tell the size is checked now.
        if (tooLarge(image.size()))
            throw invalid(largeText(image.size()));
        // GL's rows go from the bottom.
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
        texels.Width = rgba.width();
        texels.Height = rgba.height();
        texels.Rgba.resize(std::size_t(texels.Width) * texels.Height * 4);
        for (int y = 0; y < texels.Height; ++y)
            std::memcpy(&texels.Rgba[std::size_t(y) * texels.Width * 4], rgba.constScanLine(y),
                        std::size_t(texels.Width) * 4);
    });
    if (read != GuardedRead::Unchanged)
        throw std::runtime_error("Cannot open file " + Path.toStdString() + ": " + ChangedWhileReadText);
    return texels;
}
