/*
 * Gets a material file's bytes within a size limit and hands them to the text reader. The size is
 * checked twice, from the status before reading and from the bytes after it. Each refusal here is
 * thrown through cannotRead.
 */
#include "material/MaterialReader.h"

#include "files/RegularFile.h"

#include <QFile>

#include <stdexcept>

namespace {

[[noreturn]] void cannotRead(const QString& path, const QString& why)
{
    throw std::runtime_error(QStringLiteral("Material file %1 cannot be read: %2").arg(path, why).toStdString());
}

} // namespace

MaterialNumbers readMaterialFile(const QString& path, const std::function<bool()>& stop)
{
    // No mayBeLarge is passed, so 64 KiB is the limit here.
    return readMaterialText(readMaterialFileBytes(path, stop), QStringLiteral("Material file ") + path);
}

QByteArray readMaterialFileBytes(const QString& path, const std::function<bool()>& stop,
                                 const std::function<bool(const QByteArray& head)>& mayBeLarge)
{
    QFile file;
    struct stat status {};
    QString reason;
    if (!openRegularFile(path, file, status, reason))
        cannotRead(path, reason);
    const QString tooLarge = QStringLiteral("it is larger than 64 KiB");
    // With mayBeLarge given, size alone cannot refuse yet: a 1 MiB file goes on until its first
    // bytes are judged.
    if (status.st_size > MaxMaterialFileSize && !mayBeLarge)
        cannotRead(path, tooLarge);
    if (status.st_size > MaxLargeMaterialFileSize)
        cannotRead(path, QStringLiteral("it is larger than 64 MiB"));
    QByteArray bytes;
    bool large = false;
    // One byte more than allowed tells a file that grew after the fstat.
    const GuardedRead read = readWhileUnchanged(
        file,
        [&] {
            // This may run more than once, so both variables are assigned afresh.
            bytes = file.read(MaxMaterialFileSize + 1);
            large = bytes.size() > MaxMaterialFileSize && mayBeLarge && mayBeLarge(bytes);
            if (large)
                bytes += file.read(MaxLargeMaterialFileSize + 1 - bytes.size());
        },
        stop);
    // The outcome comes before the size checks, since bytes from an unfinished read prove nothing.
    if (read == GuardedRead::Stopped)
        cannotRead(path, QStringLiteral("the read was cancelled"));
    if (read == GuardedRead::KeptChanging)
        cannotRead(path, QLatin1String(ChangedWhileReadText));
    if (bytes.size() > MaxMaterialFileSize && !large)
        cannotRead(path, tooLarge);
    if (bytes.size() > MaxLargeMaterialFileSize)
        cannotRead(path, QStringLiteral("it is larger than 64 MiB"));
    return bytes;
}
