#include "image/BmpTexels.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QList>

#include "image/BmpBitField.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <stdexcept>

// Pictures with a palette (1, 4 and 8 bits, RLE8, RLE4) are decoded by Qt's
// BMP reader. It trusts the headers more than a loader of user files may: it
// allocates whatever size they claim, accepts pixel data that is missing or
// points past the end, clamps broken RLE commands instead of failing, and
// leaves the pixels it does not write as they came from the allocator. So the
// headers and the RLE stream are checked here first, the reader fills an
// image that is already zero, and palette indices are checked on the way to
// the texels.
//
// Direct-colour pixels (16, 24 and 32 bits, with or without bit fields) are
// read here, row by row, straight into the texels: Qt 6.4 widens a 16-bit
// channel by a plain shift (white comes out 248) and turns any field wider
// than 8 bits into 0, and its 32-bit image would be a second full copy of
// the picture beside the texels.

namespace {

[[noreturn]] void invalid()
{
    throw std::runtime_error("Bitmap image is not valid");
}

constexpr qint64 FileHeaderSize = 14;
constexpr quint32 CoreHeaderSize = 12; // OS/2 1.x, 16-bit sides, 3-byte palette entries
constexpr quint32 InfoHeaderSize = 40; // Windows 3
constexpr quint32 V4HeaderSize = 108;
constexpr quint32 V5HeaderSize = 124;
constexpr qint64 BitFieldMasksSize = 12; // after a Windows 3 header with bit fields

constexpr quint32 CompressionNone = 0;
constexpr quint32 CompressionRle8 = 1;
constexpr quint32 CompressionRle4 = 2;
constexpr quint32 CompressionBitFields = 3;

// A two-byte RLE run gives at most 255 pixels. Twice that per byte leaves
// room for jumps and early line ends, and still turns away a small file that
// claims a huge picture before the image is allocated.
constexpr qint64 RlePixelsPerByte = 256;

// Where a direct-colour pixel keeps red, green and blue when the file gives
// no masks. The fourth byte of a 32-bit pixel is not used.
constexpr std::array<quint32, 3> Masks555 = {0x7c00, 0x03e0, 0x001f};
constexpr std::array<quint32, 3> Masks888 = {0xff0000, 0x00ff00, 0x0000ff};

struct BmpLayout {
    int Width = 0;
    int Height = 0; // rows, whichever way they run
    bool TopDown = false;
    int BitCount = 0;
    quint32 Compression = CompressionNone;
    std::array<quint32, 3> Masks{}; // red, green, blue of direct-colour pixels
    qint64 PixelStart = 0;
    qint64 Stride = 0; // bytes per row of uncompressed pixels
};

quint16 u16(const QByteArray& Bytes, int At)
{
    return quint16(quint8(Bytes[At]) | quint8(Bytes[At + 1]) << 8);
}

quint32 u32(const QByteArray& Bytes, int At)
{
    return quint32(u16(Bytes, At)) | quint32(u16(Bytes, At + 2)) << 16;
}

// Reads the headers the way Qt's reader will, and turns away whatever it
// would mishandle, before any pixel is allocated.
BmpLayout readLayout(QIODevice& Device)
{
    const qint64 fileSize = Device.size();
    if (!Device.seek(0))
        invalid();
    const QByteArray head = Device.read(FileHeaderSize + V5HeaderSize);
    const auto need = [&](qint64 Bytes) {
        if (head.size() < Bytes)
            invalid();
    };

    need(FileHeaderSize + 4);
    if (head[0] != 'B' || head[1] != 'M')
        invalid();
    const quint32 offBits = u32(head, 10);
    const quint32 headerSize = u32(head, 14);
    const bool core = headerSize == CoreHeaderSize;
    if (!core && headerSize != InfoHeaderSize && headerSize != V4HeaderSize && headerSize != V5HeaderSize)
        invalid();
    need(FileHeaderSize + headerSize);

    qint64 width, height;
    int planes, bitCount;
    quint32 compression = CompressionNone, coloursUsed = 0;
    if (core) {
        width = qint16(u16(head, 18));
        height = qint16(u16(head, 20));
        planes = u16(head, 22);
        bitCount = u16(head, 24);
    } else {
        width = qint32(u32(head, 18));
        height = qint32(u32(head, 22));
        planes = u16(head, 26);
        bitCount = u16(head, 28);
        compression = u32(head, 30);
        coloursUsed = u32(head, 46);
    }

    if (planes != 1)
        invalid();
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        break;
    case 16:
    case 32:
        if (core)
            invalid();
        break;
    default:
        invalid();
    }
    switch (compression) {
    case CompressionNone:
        break;
    case CompressionRle8:
        if (bitCount != 8)
            invalid();
        break;
    case CompressionRle4:
        if (bitCount != 4)
            invalid();
        break;
    case CompressionBitFields:
        if (bitCount != 16 && bitCount != 32)
            invalid();
        break;
    default:
        invalid();
    }
    const bool rle = compression == CompressionRle8 || compression == CompressionRle4;

    // A negative height means the rows run top-down; RLE streams always run
    // bottom-up.
    const qint64 rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || (height < 0 && rle))
        invalid();
    if (width > MaxBmpSide || rows > MaxBmpSide || width * rows * 4 > maxBmpTexelBytesFor(fileSize))
        invalid();

    qint64 tableStart = FileHeaderSize + headerSize;
    if (headerSize == InfoHeaderSize && compression == CompressionBitFields)
        tableStart += BitFieldMasksSize;
    // A Windows 3 header is followed by the masks; V4 and V5 hold them.
    std::array<quint32, 3> masks = bitCount == 16 ? Masks555 : Masks888;
    if (compression == CompressionBitFields) {
        need(FileHeaderSize + InfoHeaderSize + BitFieldMasksSize);
        const quint32 limit = bitCount == 16 ? 0xffffu : 0xffffffffu;
        for (int i = 0; i < 3; ++i) {
            masks[i] = u32(head, int(FileHeaderSize + InfoHeaderSize) + 4 * i);
            if (masks[i] > limit || !BmpBitField::isUsable(masks[i]))
                invalid();
        }
        if ((masks[0] & masks[1]) != 0 || (masks[0] & masks[2]) != 0 || (masks[1] & masks[2]) != 0)
            invalid();
    }
    qint64 colours = 0;
    if (bitCount <= 8) {
        const qint64 full = qint64(1) << bitCount;
        colours = coloursUsed != 0 ? coloursUsed : full;
        if (colours > full)
            invalid();
    }
    const qint64 tableEnd = tableStart + colours * (core ? 3 : 4);
    if (tableEnd > fileSize)
        invalid();

    // Qt seeks to the offset only when it lies beyond the colour table and
    // reads on from there otherwise; an offset past the end is no picture.
    if (offBits > fileSize || offBits > quint32(std::numeric_limits<qint32>::max()))
        invalid();
    const qint64 pixelStart = std::max<qint64>(offBits, tableEnd);

    const qint64 stride = (width * bitCount + 31) / 32 * 4;
    if (rle) {
        if (width * rows > RlePixelsPerByte * (fileSize - pixelStart))
            invalid();
    } else {
        if (pixelStart + stride * rows > fileSize)
            invalid();
    }

    return {int(width), int(rows), height < 0, bitCount, compression, masks, pixelStart, stride};
}

// Buffered bytes from the device, for walking an RLE stream.
class ByteSource {
public:
    explicit ByteSource(QIODevice& Device) : Device(Device) {}

    bool next(quint8& Byte)
    {
        if (!fill())
            return false;
        Byte = quint8(Buffer[Position++]);
        return true;
    }

    bool skip(qint64 Count)
    {
        while (Count > 0) {
            if (!fill())
                return false;
            const qint64 step = std::min<qint64>(Count, Buffer.size() - Position);
            Position += step;
            Count -= step;
        }
        return true;
    }

private:
    bool fill()
    {
        if (Position < Buffer.size())
            return true;
        Buffer = Device.read(64 * 1024);
        Position = 0;
        return !Buffer.isEmpty();
    }

    QIODevice& Device;
    QByteArray Buffer;
    qsizetype Position = 0;
};

// Walks the RLE commands without drawing. Runs and literal blocks must stay
// within their row and jumps within the picture; Qt would clamp them and
// draw the rest somewhere else. A stream that simply stops, or ends early
// with an end-of-line or end-of-picture code, is fine: the pixels it leaves
// out keep palette index 0.
void checkRleStream(QIODevice& Device, const BmpLayout& Layout)
{
    if (!Device.seek(Layout.PixelStart))
        invalid();
    ByteSource in(Device);
    const bool rle4 = Layout.Compression == CompressionRle4;
    qint64 x = 0, y = 0;
    while (y < Layout.Height) {
        quint8 count, code;
        if (!in.next(count))
            return;
        if (!in.next(code))
            invalid();
        if (count > 0) {
            if (x + count > Layout.Width)
                invalid();
            x += count;
            continue;
        }
        switch (code) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return;
        case 2: { // jump right and up
            quint8 right, up;
            if (!in.next(right) || !in.next(up))
                invalid();
            x += right;
            y += up;
            if (x >= Layout.Width || y >= Layout.Height)
                invalid();
            break;
        }
        default: { // code pixels given one by one, padded to 16 bits
            if (x + code > Layout.Width)
                invalid();
            const qint64 bytes = rle4 ? (code + 1) / 2 : code;
            if (!in.skip(bytes))
                invalid();
            if (bytes % 2 != 0)
                in.skip(1); // a pad missing at the very end is no loss
            x += code;
        }
        }
    }
}

void prepareReader(QImageReader& Reader)
{
    // The format is known; nothing is to be guessed from names or content.
    Reader.setAutoDetectImageFormat(false);
    Reader.setDecideFormatFromContent(false);
    Reader.setAllocationLimit(int(MaxBmpTexelBytes / (1024 * 1024)) + 1);
}

// Qt's reader draws into an image that already has the size and format it
// wants, rather than allocating one. One that is all zeros is what keeps the
// pixels the file leaves out defined; if the reader made its own image after
// all, that one may hold anything, so it is never used. Palette pictures come
// out with one byte or one bit per pixel, a fraction of the texels.
QImage readPaletteImage(QIODevice& Device, const BmpLayout& Layout)
{
    const QSize size(Layout.Width, Layout.Height);
    QImage::Format format;
    {
        if (!Device.seek(0))
            invalid();
        QImageReader probe(&Device, "bmp");
        prepareReader(probe);
        const QSize claimed = probe.size(); // height negative for top-down rows
        if (claimed.width() != size.width() || std::abs(claimed.height()) != size.height())
            invalid();
        format = probe.imageFormat();
    }
    if (format != QImage::Format_Indexed8 && format != QImage::Format_Mono)
        invalid();

    QImage image(size, format);
    if (image.isNull())
        invalid();
    image.fill(0);
    const uchar* const bits = image.constBits();

    if (!Device.seek(0))
        invalid();
    QImageReader reader(&Device, "bmp");
    prepareReader(reader);
    if (!reader.read(&image) || image.size() != size || image.format() != format || image.constBits() != bits)
        invalid();
    return image;
}

QRgb paletteColour(const QList<QRgb>& Table, int Index)
{
    if (Index >= Table.size())
        invalid();
    return Table[Index];
}

BmpTexels makeTexels(int Width, int Height)
{
    BmpTexels texels;
    texels.Width = Width;
    texels.Height = Height;
    texels.Rgba.resize(std::size_t(Width) * std::size_t(Height) * 4);
    return texels;
}

std::uint8_t* texelRow(BmpTexels& Texels, int ImageRow)
{
    return Texels.Rgba.data() + std::size_t(Texels.Height - 1 - ImageRow) * std::size_t(Texels.Width) * 4;
}

void store(std::uint8_t* Texel, QRgb Colour)
{
    Texel[0] = std::uint8_t(qRed(Colour));
    Texel[1] = std::uint8_t(qGreen(Colour));
    Texel[2] = std::uint8_t(qBlue(Colour));
    Texel[3] = 255; // opaque whatever the file says: the backdrop is never see-through
}

BmpTexels paletteTexels(const QImage& Image)
{
    BmpTexels texels = makeTexels(Image.width(), Image.height());
    const QList<QRgb> table = Image.colorTable();
    const bool mono = Image.format() == QImage::Format_Mono;
    for (int y = 0; y < texels.Height; ++y) {
        const uchar* const line = Image.constScanLine(y);
        std::uint8_t* texel = texelRow(texels, y);
        for (int x = 0; x < texels.Width; ++x, texel += 4) {
            const int index = mono ? (line[x >> 3] >> (7 - (x & 7))) & 1 : line[x];
            store(texel, paletteColour(table, index));
        }
    }
    return texels;
}

// Little-endian pixels of Bytes bytes each.
template <int Bytes>
void storeDirectRow(const uchar* Pixels, int Width, const std::array<BmpBitField, 3>& Fields, std::uint8_t* Texel)
{
    for (int x = 0; x < Width; ++x, Pixels += Bytes, Texel += 4) {
        quint32 v = 0;
        for (int b = 0; b < Bytes; ++b)
            v |= quint32(Pixels[b]) << (8 * b);
        Texel[0] = Fields[0](v);
        Texel[1] = Fields[1](v);
        Texel[2] = Fields[2](v);
        Texel[3] = 255;
    }
}

// Rows go from the file straight into the texels, one row buffer between.
BmpTexels directColourTexels(QIODevice& Device, const BmpLayout& Layout)
{
    const std::array<BmpBitField, 3> fields = {BmpBitField(Layout.Masks[0]), BmpBitField(Layout.Masks[1]),
                                               BmpBitField(Layout.Masks[2])};
    BmpTexels texels = makeTexels(Layout.Width, Layout.Height);
    if (!Device.seek(Layout.PixelStart))
        invalid();
    QByteArray row(Layout.Stride, Qt::Uninitialized);
    for (int fileRow = 0; fileRow < Layout.Height; ++fileRow) {
        if (Device.read(row.data(), Layout.Stride) != Layout.Stride)
            invalid();
        const int y = Layout.TopDown ? fileRow : Layout.Height - 1 - fileRow;
        const auto* pixels = reinterpret_cast<const uchar*>(row.constData());
        std::uint8_t* const texel = texelRow(texels, y);
        switch (Layout.BitCount) {
        case 16:
            storeDirectRow<2>(pixels, Layout.Width, fields, texel);
            break;
        case 24:
            storeDirectRow<3>(pixels, Layout.Width, fields, texel);
            break;
        default:
            storeDirectRow<4>(pixels, Layout.Width, fields, texel);
        }
    }
    return texels;
}

} // namespace

BmpTexels decodeBmpTexels(QIODevice& Device)
{
    if (!Device.isReadable() || Device.isSequential())
        invalid();
    const BmpLayout layout = readLayout(Device);
    if (layout.BitCount > 8)
        return directColourTexels(Device, layout);
    if (layout.Compression == CompressionRle8 || layout.Compression == CompressionRle4)
        checkRleStream(Device, layout);
    return paletteTexels(readPaletteImage(Device, layout));
}

BmpTexels decodeBmpTexels(const QByteArray& Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeBmpTexels(buffer);
}
