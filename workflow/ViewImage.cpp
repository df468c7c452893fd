#include "workflow/ViewImage.h"

#include <QBuffer>
#include <QImageWriter>

#include <GL/gl.h>

#include <stdexcept>

#include "files/FileSaving.h"
#include "view/GLView.h"

QImage readBackBuffer()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    QImage image(viewport[2], viewport[3], QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4); // QImage rows are 4-byte aligned
    glReadBuffer(GL_BACK);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // The view is opaque whatever alpha planes the system granted.
    return image.mirrored(false, true).convertToFormat(QImage::Format_RGB888);
}

QImage readBackViewFrame(const std::function<void()>& RenderFrame)
{
    if (!glViewIsCurrent())
        throw std::runtime_error("There is no 3D view to save");
    RenderFrame();
    const QImage image = readBackBuffer();
    // The frame is shown as well, so the file holds what the view shows.
    swapGlBuffers();
    return image;
}

void savePng(const QImage& Image, const QString& Path)
{
    // Encoded first, then saved the way the export is saved: a failure
    // leaves any earlier file whole, and a file that a replacement would
    // change is written in place.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(Image))
        throw std::runtime_error(("The image could not be written to " + Path).toStdString());
    saveBytesToFile(Path, png);
}
