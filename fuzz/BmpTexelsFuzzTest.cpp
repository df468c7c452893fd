// Any bytes into the BMP decoding step: it either returns what it promises
// or throws its one message. Crashes, leaks, out-of-bounds access and
// undefined behaviour are caught by the sanitizers.

#include "image/BmpTexels.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static const bool quiet = (qInstallMessageHandler(Quiet), true);
    (void)quiet;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    try {
        const BmpTexels texels = decodeBmpTexels(bytes);
        if (texels.Width <= 0 || texels.Height <= 0 || texels.Width > MaxBmpSide || texels.Height > MaxBmpSide ||
            texels.Rgba.size() != std::size_t(texels.Width) * std::size_t(texels.Height) * 4 ||
            std::int64_t(texels.Rgba.size()) > maxBmpTexelBytesFor(std::int64_t(Size)))
            __builtin_trap();
        for (std::size_t i = 3; i < texels.Rgba.size(); i += 4)
            if (texels.Rgba[i] != 255)
                __builtin_trap();
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), "Bitmap image is not valid") != 0)
            __builtin_trap();
    }
    return 0;
}
