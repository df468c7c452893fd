#pragma once

// BMP files put together field by field, for the texture tests, the fuzzer's
// seed corpus and the benchmark. Nothing here checks anything: broken files
// are made by setting broken fields.

#include <QByteArray>
#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace BmpBuilder {

inline void Put16(QByteArray& Out, quint32 Value)
{
    Out.append(char(Value & 0xff));
    Out.append(char((Value >> 8) & 0xff));
}

inline void Put32(QByteArray& Out, quint32 Value)
{
    Put16(Out, Value & 0xffff);
    Put16(Out, Value >> 16);
}

enum : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

struct TBmpFile {
    quint32 HeaderSize = 40; // 12 OS/2 core, 40 Windows 3, 108 V4, 124 V5
    qint32 Width = 1;
    qint32 Height = 1; // negative: rows stored top-down
    quint16 Planes = 1;
    quint16 BitCount = 24;
    quint32 Compression = Rgb;
    std::vector<QRgb> Palette;
    std::optional<quint32> ColoursUsed; // written as Palette.size() unless set
    std::array<quint32, 4> Masks{};     // red, green, blue, alpha
    int Gap = 0;                        // zero bytes between palette and pixels
    QByteArray Pixels;                  // as stored in the file
    std::optional<quint32> PixelOffset; // where Pixels begin unless set

    QByteArray Bytes() const
    {
        QByteArray info;
        Put32(info, HeaderSize);
        if (HeaderSize == 12) {
            Put16(info, quint16(Width));
            Put16(info, quint16(Height));
            Put16(info, Planes);
            Put16(info, BitCount);
        } else {
            Put32(info, quint32(Width));
            Put32(info, quint32(Height));
            Put16(info, Planes);
            Put16(info, BitCount);
            Put32(info, Compression);
            Put32(info, quint32(Pixels.size()));
            Put32(info, 2835); // 72 dpi
            Put32(info, 2835);
            Put32(info, ColoursUsed.value_or(quint32(Palette.size())));
            Put32(info, 0);
            if (HeaderSize >= 108) {
                for (quint32 mask : Masks)
                    Put32(info, mask);
                Put32(info, 0x73524742);    // 'sRGB'
                info.append(36 + 12, '\0'); // end points, gammas
            }
            if (HeaderSize >= 124) {
                Put32(info, 4); // intent
                Put32(info, 0);
                Put32(info, 0);
                Put32(info, 0);
            }
            if (info.size() < qsizetype(HeaderSize))
                info.append(qsizetype(HeaderSize) - info.size(), '\0');
            if (HeaderSize == 40 && Compression == BitFields)
                for (int i = 0; i < 3; ++i)
                    Put32(info, Masks[i]);
        }

        QByteArray palette;
        for (QRgb c : Palette) {
            palette.append(char(qBlue(c)));
            palette.append(char(qGreen(c)));
            palette.append(char(qRed(c)));
            if (HeaderSize != 12)
                palette.append('\0');
        }

        const quint32 start = quint32(14 + info.size() + palette.size() + Gap);
        QByteArray file("BM");
        Put32(file, quint32(start + Pixels.size()));
        Put32(file, 0);
        Put32(file, PixelOffset.value_or(start));
        file += info;
        file += palette;
        file.append(Gap, '\0');
        file += Pixels;
        return file;
    }
};

// Pixel values of a picture, top row first, Width per row.
struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<quint32> Values;

    quint32 At(int X, int Y) const { return Values[std::size_t(Y) * Width + X]; }
};

template <typename TValueAt>
TPicture MakePicture(int Width, int Height, TValueAt ValueAt)
{
    TPicture picture{Width, Height, {}};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.Values.push_back(quint32(ValueAt(x, y)));
    return picture;
}

// Rows of BitCount-bit values, each row padded to four bytes, bottom row
// first unless TopDown. Values below 8 bits are packed leftmost pixel in the
// high bits; wider ones are little-endian, so 0xRRGGBB is stored B, G, R.
inline QByteArray PackRows(const TPicture& Picture, int BitCount, bool TopDown = false)
{
    const int stride = (Picture.Width * BitCount + 31) / 32 * 4;
    QByteArray out;
    for (int row = 0; row < Picture.Height; ++row) {
        const int y = TopDown ? row : Picture.Height - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < Picture.Width; ++x) {
            const quint32 v = Picture.At(x, y);
            if (BitCount < 8) {
                const int bit = x * BitCount;
                line[bit / 8] = char(quint8(line[bit / 8]) | v << (8 - BitCount - bit % 8));
            } else {
                for (int b = 0; b < BitCount / 8; ++b)
                    line[x * BitCount / 8 + b] = char((v >> (8 * b)) & 0xff);
            }
        }
        out += line;
    }
    return out;
}

} // namespace BmpBuilder
