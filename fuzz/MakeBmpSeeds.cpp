// Writes the fuzzer's seed corpus: one small file of each BMP variant the
// decoder reads, so fuzzing starts from every path through it.
//
//     MakeBmpSeeds FOLDER

#include "tests/support/BmpBuilder.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace BmpBuilder;

namespace {

// Gives a picture of five by three pixels at most 16 colours, even at 8 bits. Width 5 leaves rows
// that need padding: at 8 bits the decoder expects a stride of 8 for 5 bytes of pixels.
TBmpFile Indexed(int BitCount, quint32 HeaderSize = 40)
{
    TBmpFile f;
    f.HeaderSize = HeaderSize;
    f.Width = 5;
    f.Height = 3;
    f.BitCount = quint16(BitCount);
    for (int i = 0; i < (1 << BitCount) && i < 16; ++i)
        f.Palette.push_back(qRgb(i * 16, 255 - i * 16, i * 5));
    // The lambda reads the palette size, so the palette must be filled first; an empty one would
    // mean a modulo by zero. The modulo keeps indices inside the palette: with two colours, x + y
    // = 5 gives 1.
    f.Pixels = PackRows(MakePicture(5, 3, [&](int x, int y) { return (x + y) % int(f.Palette.size()); }), BitCount);
    return f;
}

TBmpFile Direct(int BitCount, quint32 HeaderSize = 40, quint32 Compression = Rgb, std::array<quint32, 4> Masks = {},
                bool TopDown = false)
{
    TBmpFile f;
    f.HeaderSize = HeaderSize;
    f.Width = 5;
    // The sign tells the decoder the row order and TopDown tells the packing; if they disagreed,
    // the picture would be upside down.
    f.Height = TopDown ? -3 : 3;
    f.BitCount = quint16(BitCount);
    f.Compression = Compression;
    f.Masks = Masks;
    // Unsigned multiplication wraps without undefined behaviour: at (1, 0) the factor is 2 and the
    // value 0x00804020.
    f.Pixels = PackRows(MakePicture(5, 3, [](int x, int y) { return 0x80402010u * quint32(x + 3 * y + 1); }), BitCount,
                        TopDown);
    return f;
}

// Keeps the palette and depth of Indexed but replaces its size and pixels, so Stream must fit 6 by
// 4.
TBmpFile Rle(int BitCount, QByteArray Stream)
{
    TBmpFile f = Indexed(BitCount);
    f.Width = 6;
    f.Height = 4;
    f.Compression = BitCount == 8 ? Rle8 : Rle4;
    f.Pixels = std::move(Stream);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath("."))
        return 1;

    const std::array<quint32, 4> argb = {0xff0000, 0xff00, 0xff, 0xff000000};
    // The RLE streams contain zero bytes, so their lengths are passed explicitly. In rle8, a run
    // of 3 and a padded literal of 3 fill row 0, a run of 6 fills row 1, and a jump from (0, 2)
    // lands on (2, 3), leaving row 2 undrawn.
    const struct {
        const char* Name;
        TBmpFile File;
    } seeds[] = {
        {"palette1", Indexed(1)},
        {"palette1-core", Indexed(1, 12)},
        {"palette4", Indexed(4)},
        {"palette8", Indexed(8)},
        {"palette8-v5", Indexed(8, 124)},
        {"rle8",
         Rle(8, QByteArray("\x03\x01\x00\x03\x02\x03\x01\x00\x00\x00\x06\x02\x00\x00\x00\x02\x02\x01\x02\x03\x00\x01",
                           22))},
        {"rle4", Rle(4, QByteArray("\x00\x05\x12\x34\x50\x00\x00\x00\x03\x54\x00\x01", 12))},
        {"rgb16", Direct(16)},
        {"rgb16-fields", Direct(16, 40, BitFields, {0xf800, 0x07e0, 0x001f, 0})},
        {"rgb24", Direct(24)},
        {"rgb24-core", Direct(24, 12)},
        {"rgb24-top-down", Direct(24, 40, Rgb, {}, true)},
        {"rgb24-v4", Direct(24, 108)},
        {"rgb32", Direct(32)},
        {"rgb16-fields-4444-v5", Direct(16, 124, BitFields, {0x0f00, 0x00f0, 0x000f, 0xf000})},
        {"rgb32-fields", Direct(32, 40, BitFields, {0xff, 0xff00, 0xff0000, 0})},
        {"rgb32-fields-10-10-10", Direct(32, 40, BitFields, {0x3ff00000, 0x000ffc00, 0x000003ff, 0})},
        {"rgb32-fields-32-bit-red", Direct(32, 108, BitFields, {0xffffffff, 0, 0, 0})},
        {"rgb32-v5-alpha", Direct(32, 124, BitFields, argb)},
        {"rgb32-v5-alpha-mask-only", Direct(32, 124, Rgb, argb)},
    };
    for (const auto& seed : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(seed.Name) + ".bmp"));
        const QByteArray bytes = seed.File.Bytes();
        // A short write counts as a failure too, so a truncated seed is not taken for a good one.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
