// The decoding step on its own: every BMP variant the loader reads, the
// texel order and alpha, and the files it must turn away.

#include "image/BmpTexels.h"
#include "tests/support/BmpBuilder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <bit>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

using namespace BmpBuilder;

namespace {

using TColourAt = std::function<QRgb(int X, int Y)>;

// Every texel against the picture: image pixel (x, y), y from the top, is
// texel W * (H - 1 - y) + x, and it is opaque.
testing::AssertionResult TexelsMatch(const BmpTexels& Texels, int Width, int Height, const TColourAt& Expected)
{
    // Both size checks come before the loop, which indexes Rgba by the expected size and would
    // read past the end of a shorter buffer.
    if (Texels.Width != Width || Texels.Height != Height)
        return testing::AssertionFailure() << "size " << Texels.Width << " x " << Texels.Height;
    if (Texels.Rgba.size() != std::size_t(Width) * Height * 4)
        return testing::AssertionFailure() << Texels.Rgba.size() << " bytes of texels";
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            // In a 5 x 3 picture the bottom-left pixel (0, 2) is texel 0, and the top-right pixel
            // (4, 0) is texel 5 * 2 + 4 = 14, at byte 56.
            const std::uint8_t* t = &Texels.Rgba[(std::size_t(Width) * (Height - 1 - y) + x) * 4];
            const QRgb e = Expected(x, y);
            // Alpha is wanted as 255 whatever alpha the expected colour carries, so Expected only
            // has to get red, green and blue right.
            const int want[4] = {qRed(e), qGreen(e), qBlue(e), 255};
            for (int i = 0; i < 4; ++i) {
                if (t[i] != want[i])
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << i << ": "
                                                       << int(t[i]) << ", expected " << want[i];
            }
        }
    }
    return testing::AssertionSuccess();
}

// True only for a std::runtime_error with exactly this message. A clean decode or another
// runtime_error message gives false, and an exception of an unrelated type escapes and fails the
// calling test, so a crash-like failure can't pass for a proper refusal.
bool IsInvalid(const QByteArray& Bytes)
{
    try {
        decodeBmpTexels(Bytes);
    } catch (const std::runtime_error& e) {
        return std::string(e.what()) == "Bitmap image is not valid";
    }
    return false;
}

// Palettes and pictures shared by the cases.

const QRgb Unwritten = qRgb(0x12, 0x34, 0x56); // first palette entry of the RLE files

// No two entries share a value in any channel, so a wrong index shows in red, green and blue
// alike. Entry 3 is (48, 216, 35), the blue being 291 cut to its low byte.
std::vector<QRgb> Palette16()
{
    std::vector<QRgb> p;
    for (int i = 0; i < 16; ++i)
        p.push_back(qRgb(i * 16, 255 - i * 13, (i * 97) & 0xff));
    return p;
}

// Distinct in every channel as well: 7 is odd, so i * 7 runs through all 256 byte values without
// repeating. Entry 100 is (100, 155, 188).
std::vector<QRgb> Palette256()
{
    std::vector<QRgb> p;
    for (int i = 0; i < 256; ++i)
        p.push_back(qRgb(i, 255 - i, (i * 7) & 0xff));
    return p;
}

// The colour picture of the 16-, 24- and 32-bit cases: every pixel differs.
QRgb Colour(int X, int Y)
{
    // Only blue can pass 255 within the 5 x 3 picture, so only blue is cut to a byte: at (4, 2) it
    // is 330, stored as 74. Red reaches 210 and green 160.
    return qRgb(10 + 50 * X, 20 + 70 * Y, (90 + 30 * X * Y) & 0xff);
}

// Builds a palette file from indices given as the picture is seen, top row first. The same picture
// can therefore be stored in either row order and checked against the same expected colours.
TBmpFile Indexed(int Width, int Height, int BitCount, std::vector<QRgb> Palette, const TPicture& Indices,
                 bool TopDown = false)
{
    TBmpFile f;
    f.Width = Width;
    // A negative height is how a BMP says that its rows run from the top down. PackRows gets the
    // same flag below; if the two disagreed, the picture would come out upside down.
    f.Height = TopDown ? -Height : Height;
    f.BitCount = quint16(BitCount);
    f.Palette = std::move(Palette);
    f.Pixels = PackRows(Indices, BitCount, TopDown);
    return f;
}

// 13 pixels fill one byte and 5 bits of a second, so the row ends inside a byte and still needs
// padding to 4 bytes.
const TPicture OneBit = MakePicture(13, 3, [](int x, int y) { return (x + 2 * y) % 3 == 0; });
// An odd width leaves half of the third byte unused in each row. The 15 pixels hold the indices 0
// to 14, each once.
const TPicture FourBit = MakePicture(5, 3, [](int x, int y) { return (x + 5 * y) % 16; });
// 7 index bytes a row need one byte of padding, so a decoder that ignores row padding drifts
// sideways from the second stored row on.
const TPicture EightBit = MakePicture(7, 5, [](int x, int y) { return (x * 37 + y * 11) & 0xff; });
// qRgb sets the top byte to 255; the mask removes it so that the value fits a 24-bit pixel.
const TPicture ColourPicture = MakePicture(5, 3, [](int x, int y) { return Colour(x, y) & 0xffffff; });

const std::vector<QRgb> DarkLight = {qRgb(16, 32, 48), qRgb(240, 224, 208)};

// A row is 5 * 3 = 15 bytes of colour and is padded to 16. HeaderSize picks the header variant
// while the pixels stay the same, which lets one expected picture serve all of them.
TBmpFile RgbFile(int BitCount, quint32 HeaderSize = 40, bool TopDown = false)
{
    TBmpFile f;
    f.HeaderSize = HeaderSize;
    f.Width = 5;
    f.Height = TopDown ? -3 : 3;
    f.BitCount = quint16(BitCount);
    f.Pixels = PackRows(ColourPicture, BitCount, TopDown);
    return f;
}

// 16-bit pictures: channel values of 5 (or 6) bits, 0 and the maximum among them.
int Red5(int X, int)
{
    // Columns 0 to 4 give 0, 7, 14, 21 and 31. The last would be 28 and is raised so that the
    // field's maximum, which must widen to 255, is among them.
    return (X * 7) % 32 == 28 ? 31 : (X * 7) % 32;
}
int Green5(int, int Y)
{
    // Depends on the row alone: 0, 13 and 26 for the three rows. Red depends on the column alone,
    // so swapped fields show.
    return (Y * 13) % 32;
}
int Blue5(int X, int Y)
{
    // The first row and the first column hold the maximum 31; elsewhere the value varies with both
    // coordinates, such as 36 % 32 = 4 at (1, 1).
    return (X * Y * 5 + 31) % 32;
}
int Green6(int X, int Y)
{
    // Only pixel (0, 0) comes to 0 in the 5 x 3 picture, and it becomes 63, the largest 6-bit
    // value.
    return (X * 9 + Y * 21) % 64 == 0 ? 63 : (X * 9 + Y * 21) % 64;
}

// Builds the 16-bit picture in one of two layouts. With Fields565 the masks are stated and green
// has 6 bits; without it the file keeps the default compression and the pixels follow the 5-5-5
// layout that a BMP implies when it gives no masks.
TBmpFile Rgb16(bool Fields565, quint32 HeaderSize = 40)
{
    TBmpFile f;
    f.HeaderSize = HeaderSize;
    f.Width = 5;
    f.Height = 3;
    f.BitCount = 16;
    if (Fields565) {
        f.Compression = BitFields;
        f.Masks = {0xf800, 0x07e0, 0x001f, 0};
    }
    f.Pixels = PackRows(MakePicture(5, 3,
                                    [&](int x, int y) {
                                        // The shifts have to match the masks set above. Pixel (1,
                                        // 1) has red 7, green 30 and blue 4, which makes 7 << 11 |
                                        // 30 << 5 | 4 = 0x3bc4 in the 5-6-5 layout.
                                        return Fields565 ? Red5(x, y) << 11 | Green6(x, y) << 5 | Blue5(x, y)
                                                         : Red5(x, y) << 10 | Green5(x, y) << 5 | Blue5(x, y);
                                    }),
                        16);
    return f;
}

// round(v * 255 / max)
int Widened(int Value, int Max)
{
    // Adding half the divisor before the integer division does the rounding: 16 of 31 gives (8160
    // + 31) / 62 = 132, where a cut-off of 131.6 would give 131.
    return (Value * 510 + Max) / (2 * Max);
}

// The colours expected of Rgb16(false), computed from the same channel functions that filled the
// file.
QRgb Colour555(int X, int Y)
{
    return qRgb(Widened(Red5(X, Y), 31), Widened(Green5(X, Y), 31), Widened(Blue5(X, Y), 31));
}

// Green is scaled by 63 because it has 6 bits here: 30 becomes 121, not the 247 that a scale of 31
// would give.
QRgb Colour565(int X, int Y)
{
    return qRgb(Widened(Red5(X, Y), 31), Widened(Green6(X, Y), 63), Widened(Blue5(X, Y), 31));
}

// 32-bit pictures whose fourth byte holds 0 for some pixels and 0x80 for
// others; the texels are opaque all the same.
quint32 FileAlpha(int X, int Y)
{
    // Neighbouring pixels alternate between 0 and 0x80, so a decoder that copies the fourth byte
    // fails on both kinds, since neither is 255.
    return (X + Y) % 2 ? 0x80 : 0;
}

// Masks serves two purposes: it is written to the file, and it decides how the pixels are packed.
// Passing empty masks gives the usual order with blue in the lowest byte.
TBmpFile Rgb32(quint32 HeaderSize, quint32 Compression, std::array<quint32, 4> Masks, bool TopDown = false)
{
    TBmpFile f;
    f.HeaderSize = HeaderSize;
    f.Width = 5;
    f.Height = TopDown ? -3 : 3;
    f.BitCount = 32;
    f.Compression = Compression;
    f.Masks = Masks;
    // Only the red mask is looked at, so two byte orders are known here: red lowest, or blue
    // lowest for any other red mask. A further order would need its own packing below.
    const bool rgbx = Masks[0] == 0xff;
    f.Pixels = PackRows(MakePicture(5, 3,
                                    [&](int x, int y) {
                                        const QRgb c = Colour(x, y);
                                        const quint32 colour = rgbx ? quint32(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16)
                                                                    : quint32(c & 0xffffff);
                                        // The fourth byte is filled even when the alpha mask is 0
                                        // or the file has no bit fields, which is what proves that
                                        // the decoder ignores it. The colour must have its own top
                                        // byte clear before this.
                                        return colour | FileAlpha(x, y) << 24;
                                    }),
                        32, TopDown);
    return f;
}

// Red, green, blue, alpha, in the order of TBmpFile's masks; together they cover all 32 bits
// without overlap.
const std::array<quint32, 4> ArgbMasks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};

// RLE8, 6 x 4, palette: 0 unwritten, 1 red, 2 green, 3 blue, 4 white.
//   bottom row: run of 3 x 1, literal 2 3 4 (odd, padded), end of line;
//   second row: run of 6 x 2, end of line;
//   jump 2 right and 1 up, skipping the third row and the start of the top;
//   run of 2 x 3, end of picture before the row is full.
const std::vector<QRgb> RlePalette = {Unwritten,       qRgb(255, 0, 0),     qRgb(0, 255, 0),
                                      qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(9, 9, 9)};
// Rows are listed from the top, so the row the stream writes first is the last one here. Index 0
// marks pixels that the stream never writes.
const int Rle8Indices[4][6] = {{0, 0, 3, 3, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}, {1, 1, 1, 2, 3, 4}};

// All RLE files share RlePalette with its six entries, so 5 is the highest index a stream may use
// unless a case shortens the palette. Height is taken as positive, since RLE pictures are stored
// from the bottom up.
TBmpFile RleFile(int BitCount, int Compression, QByteArray Stream, int Width, int Height)
{
    TBmpFile f;
    f.Width = Width;
    f.Height = Height;
    f.BitCount = BitCount;
    f.Compression = Compression;
    f.Palette = RlePalette;
    f.Pixels = std::move(Stream);
    return f;
}

// The default size fits Rle8Stream. Streams written for other purposes rely on it too: a row of 6
// pixels is what makes a run of 7 too long.
TBmpFile Rle8File(QByteArray Stream, int Width = 6, int Height = 4)
{
    return RleFile(8, Rle8, std::move(Stream), Width, Height);
}

// The length is passed because the stream contains zero bytes, at which a plain C string would
// end. It has to be kept in step with the bytes: 2 + 6 + 2 + 2 + 2 + 4 + 2 + 2 = 22.
const QByteArray Rle8Stream("\x03\x01"
                            "\x00\x03\x02\x03\x04\x00"
                            "\x00\x00"
                            "\x06\x02"
                            "\x00\x00"
                            "\x00\x02\x02\x01"
                            "\x02\x03"
                            "\x00\x01",
                            22);

// RLE4, 5 x 2: bottom row a literal of 5 nibbles 1 2 3 4 5 (3 bytes, padded),
// end of line; top row a run of 3 alternating 5 and 4, end of picture.
const int Rle4Indices[2][5] = {{5, 4, 5, 0, 0}, {1, 2, 3, 4, 5}};

// Width 5 and height 2 fit Rle4Stream. The count in an RLE4 command is in pixels, not bytes, so a
// run of 6 already passes the end of this row.
TBmpFile Rle4File(QByteArray Stream, int Width = 5, int Height = 2)
{
    return RleFile(4, Rle4, std::move(Stream), Width, Height);
}

// The high nibble comes first, so 0x54 repeated for 3 pixels gives 5, 4, 5. In the literal the low
// nibble of 0x50 is unused, and one zero byte follows to bring its 3 bytes to an even number.
const QByteArray Rle4Stream("\x00\x05\x12\x34\x50\x00"
                            "\x00\x00"
                            "\x03\x54"
                            "\x00\x01",
                            12);

// Make is called in the test body, so a file is built only when its case runs. Expected takes
// picture coordinates with y from the top, whatever row order or packing the file uses.
struct TGoodCase {
    const char* Name;
    std::function<TBmpFile()> Make;
    int Width, Height;
    TColourAt Expected;
};

// Lets GoogleTest print a failing case by its name; without it the parameter would be shown as raw
// bytes. It is found through the type's own namespace, so it has to stay beside the type.
std::ostream& operator<<(std::ostream& Out, const TGoodCase& Case)
{
    return Out << Case.Name;
}

// OneBit holds 0 or 1, which index the dark and the light entry directly. The cases with other
// headers, row orders or palette orders all aim at this same picture.
QRgb OneBitColour(int X, int Y)
{
    return DarkLight[OneBit.At(X, Y)];
}

// Names become part of the test names, so each must be unique and made of letters, digits or
// underscores. Cases that differ only in header or row order share their expected colours: the way
// of storing must not change the picture.
const TGoodCase GoodCases[] = {
    {"Palette1Bit", [] { return Indexed(13, 3, 1, DarkLight, OneBit); }, 13, 3, OneBitColour},
    {"Palette1BitTopDown", [] { return Indexed(13, 3, 1, DarkLight, OneBit, true); }, 13, 3, OneBitColour},
    {"Palette1BitLightEntryFirst",
     [] {
         // Both the palette and the indices are swapped, so the picture stays the same. A decoder
         // that takes 0 for dark and 1 for light without looking at the palette gets it inverted.
         return Indexed(13, 3, 1, {DarkLight[1], DarkLight[0]},
                        MakePicture(13, 3, [](int x, int y) { return 1 - OneBit.At(x, y); }));
     },
     13, 3, OneBitColour},
    {"Palette1BitCoreHeader",
     [] {
         // The 12-byte core header goes with palette entries of 3 bytes instead of 4, so a decoder
         // that steps by 4 reads wrong colours.
         TBmpFile f = Indexed(13, 3, 1, DarkLight, OneBit);
         f.HeaderSize = 12;
         return f;
     },
     13, 3, OneBitColour},
    {"Palette4Bit", [] { return Indexed(5, 3, 4, Palette16(), FourBit); }, 5, 3,
     [](int x, int y) { return Palette16()[FourBit.At(x, y)]; }},
    {"Palette4BitTopDown", [] { return Indexed(5, 3, 4, Palette16(), FourBit, true); }, 5, 3,
     [](int x, int y) { return Palette16()[FourBit.At(x, y)]; }},
    {"Palette4BitShortTable",
     [] {
         // Six entries where 4 bits allow sixteen. The indices are kept below 6, because one
         // beyond the table makes the file invalid, as Palette4IndexOutOfRange checks.
         const std::vector<QRgb> p16 = Palette16();
         return Indexed(5, 3, 4, std::vector<QRgb>(p16.begin(), p16.begin() + 6),
                        MakePicture(5, 3, [](int x, int y) { return (x + y) % 6; }));
     },
     5, 3, [](int x, int y) { return Palette16()[(x + y) % 6]; }},
    {"Palette8Bit", [] { return Indexed(7, 5, 8, Palette256(), EightBit); }, 7, 5,
     [](int x, int y) { return Palette256()[EightBit.At(x, y)]; }},
    {"Palette8BitCoreHeader",
     [] {
         // The full 256 entries at 3 bytes each; an error in the entry size would grow with the
         // index and show across the picture.
         TBmpFile f = Indexed(7, 5, 8, Palette256(), EightBit);
         f.HeaderSize = 12;
         return f;
     },
     7, 5, [](int x, int y) { return Palette256()[EightBit.At(x, y)]; }},
    {"Palette8BitTopDown", [] { return Indexed(7, 5, 8, Palette256(), EightBit, true); }, 7, 5,
     [](int x, int y) { return Palette256()[EightBit.At(x, y)]; }},
    {"Palette8BitV4Header",
     [] {
         // The palette follows the header, so it has to be looked for at an offset that depends on
         // the header's size.
         TBmpFile f = Indexed(7, 5, 8, Palette256(), EightBit);
         f.HeaderSize = 108;
         return f;
     },
     7, 5, [](int x, int y) { return Palette256()[EightBit.At(x, y)]; }},
    {"Palette8BitV5Header",
     [] {
         TBmpFile f = Indexed(7, 5, 8, Palette256(), EightBit);
         f.HeaderSize = 124;
         return f;
     },
     7, 5, [](int x, int y) { return Palette256()[EightBit.At(x, y)]; }},
    {"Palette8BitPixelsAfterGap",
     [] {
         // The pixels no longer start right after the palette, so the decoder must go by the pixel
         // offset stored in the file header.
         TBmpFile f = Indexed(7, 5, 8, Palette256(), EightBit);
         f.Gap = 10;
         return f;
     },
     7, 5, [](int x, int y) { return Palette256()[EightBit.At(x, y)]; }},
    {"Rle8RunsLiteralsJumpsAndEarlyEnd", [] { return Rle8File(Rle8Stream); }, 6, 4,
     [](int x, int y) { return RlePalette[Rle8Indices[y][x]]; }},
    {"Rle8StreamCutAfterFirstRow", [] { return Rle8File(QByteArray("\x03\x01\x00\x03\x02\x03\x04\x00\x00\x00", 10)); },
     6, 4, [](int x, int y) { return y == 3 ? RlePalette[Rle8Indices[3][x]] : Unwritten; }},
    {"Rle4RunsLiteralsAndEarlyEnd", [] { return Rle4File(Rle4Stream); }, 5, 2,
     [](int x, int y) { return RlePalette[Rle4Indices[y][x]]; }},
    {"Rgb16Bit555", [] { return Rgb16(false); }, 5, 3, Colour555},
    {"Rgb16BitFields565", [] { return Rgb16(true); }, 5, 3, Colour565},
    {"Rgb16BitFields565V5Header", [] { return Rgb16(true, 124); }, 5, 3, Colour565},
    {"Rgb24Bit", [] { return RgbFile(24); }, 5, 3, Colour},
    {"Rgb24BitTopDown", [] { return RgbFile(24, 40, true); }, 5, 3, Colour},
    {"Rgb24BitCoreHeader", [] { return RgbFile(24, 12); }, 5, 3, Colour},
    {"Rgb24BitV4Header", [] { return RgbFile(24, 108); }, 5, 3, Colour},
    {"Rgb24BitV5Header", [] { return RgbFile(24, 124); }, 5, 3, Colour},
    {"Rgb32BitFourthByteIgnored", [] { return Rgb32(40, Rgb, {}); }, 5, 3, Colour},
    {"Rgb32BitTopDown", [] { return Rgb32(40, Rgb, {}, true); }, 5, 3, Colour},
    {"Rgb32BitFieldsInRgbxOrder",
     [] {
         // Red lies in the lowest byte here. Rgb32 sees the red mask 0xff and packs the pixels to
         // suit, so the expected colours remain those of Colour.
         return Rgb32(40, BitFields, {0xff, 0xff00, 0xff0000, 0});
     },
     5, 3, Colour},
    {"Rgb32BitFieldsWithAlphaV5Header", [] { return Rgb32(124, BitFields, ArgbMasks); }, 5, 3, Colour},
    {"Rgb32AlphaMaskWithoutBitFieldsV5Header", [] { return Rgb32(124, Rgb, ArgbMasks); }, 5, 3, Colour},
    {"Rgb32BitFieldsWithAlphaV4Header", [] { return Rgb32(108, BitFields, ArgbMasks); }, 5, 3, Colour},
};

class BmpGoodFiles : public testing::TestWithParam<TGoodCase> {};

// An exception from the decoder fails the case, so acceptance of the file is tested along with its
// texels.
TEST_P(BmpGoodFiles, DecodeToBottomRowFirstOpaqueTexels)
{
    const TGoodCase& c = GetParam();
    const BmpTexels texels = decodeBmpTexels(c.Make().Bytes());
    EXPECT_TRUE(TexelsMatch(texels, c.Width, c.Height, c.Expected));
}

INSTANTIATE_TEST_SUITE_P(Variants, BmpGoodFiles, testing::ValuesIn(GoodCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Direct-colour pixels of every mask shape, in 2 x 1 files: the left pixel
// has every bit of every mask set (white; the alpha bits are ignored), the
// right one a value inside each field. Each field is widened as
// round(v * 255 / max). The values are picked so that a plain shift (white
// as 248), a cut-off instead of rounding, or a field read as 0 all show.
struct TFieldCase {
    const char* Name;
    quint32 HeaderSize;
    quint16 BitCount;
    quint32 Compression;
    std::array<quint32, 4> Masks;  // red, green, blue, alpha; for Rgb, where the pixels lie
    std::array<quint32, 3> Values; // of the right pixel, in field units
    // White is the colour with all mask bits set, which is not white where a channel has no mask:
    // that channel stays 0, as in Fields16_16NoBlue with (255, 255, 0).
    QRgb White, Middle;
};

std::ostream& operator<<(std::ostream& Out, const TFieldCase& Case)
{
    return Out << Case.Name;
}

const QRgb White = qRgb(255, 255, 255);

// The middle colours are worked out from the field widths. In Fields4_7_5 green is 64 of 127,
// which is 128.5 and rounds to 129. In Fields32RedOnly red is 0x80000000 of 0xffffffff, just over
// 127.5, so 128; there the product with 255 needs more than 32 bits.
const TFieldCase FieldCases[] = {
    {"Plain555", 40, 16, Rgb, {0x7c00, 0x03e0, 0x001f, 0}, {16, 9, 3}, White, qRgb(132, 74, 25)},
    {"Fields565", 40, 16, BitFields, {0xf800, 0x07e0, 0x001f, 0}, {16, 33, 5}, White, qRgb(132, 134, 41)},
    {"Fields1555V4Header",
     108,
     16,
     BitFields,
     {0x7c00, 0x03e0, 0x001f, 0x8000},
     {20, 13, 2},
     White,
     qRgb(165, 107, 16)},
    {"Fields4444V5Header", 124, 16, BitFields, {0x0f00, 0x00f0, 0x000f, 0xf000}, {7, 8, 1}, White, qRgb(119, 136, 17)},
    {"Fields4_7_5", 40, 16, BitFields, {0xf000, 0x0fe0, 0x001f, 0}, {3, 64, 20}, White, qRgb(51, 129, 165)},
    {"Fields2_3_2", 40, 16, BitFields, {0x0060, 0x001c, 0x0003, 0}, {1, 3, 2}, White, qRgb(85, 109, 170)},
    {"FieldsOneBitEach", 40, 16, BitFields, {0x0004, 0x0002, 0x0001, 0}, {1, 0, 1}, White, qRgb(255, 0, 255)},
    {"Fields10_10_10_2V5Header",
     124,
     32,
     BitFields,
     {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000},
     {512, 300, 1000},
     White,
     qRgb(128, 75, 249)},
    {"Fields10_10_10_2",
     40,
     32,
     BitFields,
     {0x3ff00000, 0x000ffc00, 0x000003ff, 0},
     {512, 300, 1000},
     White,
     qRgb(128, 75, 249)},
    {"Fields11_11_10",
     40,
     32,
     BitFields,
     {0xffe00000, 0x001ffc00, 0x000003ff, 0},
     {1024, 1500, 700},
     White,
     qRgb(128, 187, 174)},
    {"Fields8_9_8V4Header",
     108,
     32,
     BitFields,
     {0x01fe0000, 0x0001ff00, 0x000000ff, 0},
     {200, 300, 17},
     White,
     qRgb(200, 150, 17)},
    {"Fields16_16NoBlue",
     40,
     32,
     BitFields,
     {0xffff0000, 0x0000ffff, 0, 0},
     {32768, 1000, 0},
     qRgb(255, 255, 0),
     qRgb(128, 4, 0)},
    {"Fields20_6_6",
     40,
     32,
     BitFields,
     {0xfffff000, 0x00000fc0, 0x0000003f, 0},
     {0x80000, 10, 50},
     White,
     qRgb(128, 40, 202)},
    {"Fields32RedOnly", 40, 32, BitFields, {0xffffffff, 0, 0, 0}, {0x80000000, 0, 0}, qRgb(255, 0, 0), qRgb(128, 0, 0)},
};

// Builds the file from the masks themselves, so a new shape needs only a table entry whose values
// fit their fields; a larger value would run into the neighbouring field.
TBmpFile FieldFile(const TFieldCase& Case)
{
    TBmpFile f;
    f.HeaderSize = Case.HeaderSize;
    // Only the width is set. The comparison with a 2 x 1 picture relies on TBmpFile's default
    // height being 1.
    f.Width = 2;
    f.BitCount = Case.BitCount;
    f.Compression = Case.Compression;
    f.Masks = Case.Masks;
    quint32 middle = 0;
    // An absent channel is skipped because countr_zero of 0 is 32, and shifting a 32-bit value
    // that far is undefined. For Fields565 the values 16, 33 and 5 become 0x8000 | 0x0420 | 0x0005
    // = 0x8425.
    for (int i = 0; i < 3; ++i)
        if (Case.Masks[i] != 0)
            middle |= Case.Values[i] << std::countr_zero(Case.Masks[i]);
    // The alpha mask is included, so alpha bits that leaked into a colour or into the texel's
    // alpha would have something to show.
    const quint32 white = Case.Masks[0] | Case.Masks[1] | Case.Masks[2] | Case.Masks[3];
    f.Pixels = PackRows(MakePicture(2, 1, [&](int x, int) { return x == 0 ? white : middle; }), Case.BitCount);
    return f;
}

class BmpBitFields : public testing::TestWithParam<TFieldCase> {};

TEST_P(BmpBitFields, WidenEveryFieldToTheFullRange)
{
    const TFieldCase& c = GetParam();
    const BmpTexels texels = decodeBmpTexels(FieldFile(c).Bytes());
    EXPECT_TRUE(TexelsMatch(texels, 2, 1, [&](int x, int) { return x == 0 ? c.White : c.Middle; }));
}

INSTANTIATE_TEST_SUITE_P(Shapes, BmpBitFields, testing::ValuesIn(FieldCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Pixels a cut RLE stream leaves out are the first palette entry on every
// decode, never whatever the memory held before.
TEST(BmpDecode, RepeatedDecodesOfACutRleFileAgree)
{
    // One command, a run of 2 pixels of index 4, and then the stream stops without an end marker.
    // It fills the left end of the bottom row and leaves 22 of the 24 pixels unwritten.
    const QByteArray bytes = Rle8File(QByteArray("\x02\x04", 2), 6, 4).Bytes();
    // A single decode could match by luck if its memory happened to hold fitting values; repeating
    // it makes that unlikely. ASSERT stops at the first mismatch.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(TexelsMatch(decodeBmpTexels(bytes), 6, 4,
                                [](int x, int y) { return y == 3 && x < 2 ? RlePalette[4] : Unwritten; }));
    }
}

// The first texel is the picture's bottom-left pixel, the last its top-right.
TEST(BmpDecode, FirstTexelIsBottomLeftPixel)
{
    const BmpTexels t = decodeBmpTexels(RgbFile(24).Bytes());
    // y counts from the top, so in this 5 x 3 picture row 2 is the bottom one and column 4 the
    // rightmost.
    const QRgb bottomLeft = Colour(0, 2), topRight = Colour(4, 0);
    EXPECT_EQ(t.Rgba[0], qRed(bottomLeft));
    EXPECT_EQ(t.Rgba[1], qGreen(bottomLeft));
    EXPECT_EQ(t.Rgba[2], qBlue(bottomLeft));
    // The last texel takes up the final four bytes; counting back from the end, 4, 3 and 2 are
    // red, green and blue, and 1 is alpha.
    EXPECT_EQ(t.Rgba[t.Rgba.size() - 4], qRed(topRight));
    EXPECT_EQ(t.Rgba[t.Rgba.size() - 3], qGreen(topRight));
    EXPECT_EQ(t.Rgba[t.Rgba.size() - 2], qBlue(topRight));
}

// The picture the program ships: taken by the decoder, not a power of two,
// and the right way up (red mark top left, green ground at the bottom).
TEST(BmpDecode, ShippedBackgroundIsValidAndUpright)
{
    QFile file(MS_BACKGROUND_FILE);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << MS_BACKGROUND_FILE;
    // Keeps the picture below 1 MiB.
    EXPECT_LT(file.size(), 1024 * 1024);
    const BmpTexels t = decodeBmpTexels(file);
    // Fatal checks, because the pixel lookups below index into the texels and the power-of-two
    // check only makes sense for a positive width.
    ASSERT_GT(t.Width, 0);
    ASSERT_GT(t.Height, 0);
    // Clearing the lowest set bit leaves 0 only for a power of two: 512 & 511 is 0, while 640 &
    // 639 is 512.
    EXPECT_NE(t.Width & (t.Width - 1), 0);
    // Takes y from the top like TexelsMatch and turns it into the stored order, so the checks
    // below can speak of top and bottom as seen.
    const auto texel = [&](int X, int Y) { return &t.Rgba[(std::size_t(t.Width) * (t.Height - 1 - Y) + X) * 4]; };
    const std::uint8_t* topLeft = texel(1, 1);
    // Red has to be more than twice green and twice blue, which pins the mark without fixing its
    // exact shade. An upside-down picture would put ground here.
    EXPECT_GT(topLeft[0], 2 * topLeft[1]);
    EXPECT_GT(topLeft[0], 2 * topLeft[2]);
    const std::uint8_t* bottomMiddle = texel(t.Width / 2 + 5, t.Height - 5);
    EXPECT_GT(bottomMiddle[1], bottomMiddle[0]);
    EXPECT_GT(bottomMiddle[1], bottomMiddle[2]);
    // Starts at the first alpha byte and steps a texel at a time.
    for (std::size_t i = 3; i < t.Rgba.size(); i += 4)
        ASSERT_EQ(t.Rgba[i], 255);
}

// Files that are no picture, or claim more than they hold.

TBmpFile WithField(TBmpFile File, const std::function<void(TBmpFile&)>& Change)
{
    // File is a copy, so a change made for one case can't reach another. Changing a field alone
    // leaves the pixels as they were packed, which is how a header gets to contradict its data.
    Change(File);
    return File;
}

// Changes the finished bytes, for what is easier to spoil there than through TBmpFile's fields. At
// must lie inside the array. For WrongSignature it turns the M of BM into an A.
QByteArray Patched(QByteArray Bytes, int At, char Value)
{
    Bytes[At] = Value;
    return Bytes;
}

// The amount of pixel data is given apart from the claimed size, so a file can claim a huge
// picture and hold 256 bytes, or hold all the data of a picture that is too large.
TBmpFile Claiming(int Width, int Height, int BitCount, int DataBytes)
{
    TBmpFile f;
    f.Width = Width;
    f.Height = Height;
    f.BitCount = quint16(BitCount);
    // A 1-bit file needs a palette; with it, the zero pixels are valid indices and the claimed
    // size is what remains to be refused.
    if (BitCount == 1)
        f.Palette = DarkLight;
    f.Pixels = QByteArray(DataBytes, '\0');
    return f;
}

// Make returns bytes rather than a TBmpFile, so a case can also cut or patch the finished file.
struct TBadCase {
    const char* Name;
    std::function<QByteArray()> Make;
};

std::ostream& operator<<(std::ostream& Out, const TBadCase& Case)
{
    return Out << Case.Name;
}

TBmpFile Palette8()
{
    return Indexed(7, 5, 8, Palette256(), EightBit);
}
TBmpFile Small24()
{
    return RgbFile(24);
}

// The limit cases hold all their pixel data, so they aren't refused as too short: a row of 16385
// pixels is 49155 bytes, padded to 49156, and a row of one pixel takes 4. In TexelsOverMemoryLimit
// both sides are within 16384, but a height of 4096 would already need 256 MiB of texels, and it
// has one row more.
const TBadCase BadCases[] = {
    {"Empty", [] { return QByteArray(); }},
    {"SignatureOnly", [] { return QByteArray("BM"); }},
    {"WrongSignature", [] { return Patched(Small24().Bytes(), 1, 'A'); }},
    {"PngFile", [] { return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'); }},
    {"HeaderSize0", [] { return WithField(Small24(), [](TBmpFile& f) { f.HeaderSize = 0; }).Bytes(); }},
    {"HeaderSize41", [] { return WithField(Small24(), [](TBmpFile& f) { f.HeaderSize = 41; }).Bytes(); }},
    {"HeaderSize56", [] { return WithField(Small24(), [](TBmpFile& f) { f.HeaderSize = 56; }).Bytes(); }},
    {"HeaderSize64", [] { return WithField(Small24(), [](TBmpFile& f) { f.HeaderSize = 64; }).Bytes(); }},
    {"HeaderSizeHuge", [] { return Small24().Bytes().replace(14, 4, QByteArray("\xff\xff\xff\x7f", 4)); }},
    {"Width0", [] { return WithField(Small24(), [](TBmpFile& f) { f.Width = 0; }).Bytes(); }},
    {"WidthNegative", [] { return WithField(Small24(), [](TBmpFile& f) { f.Width = -5; }).Bytes(); }},
    {"CoreHeaderWidthNegative", [] { return WithField(RgbFile(24, 12), [](TBmpFile& f) { f.Width = -5; }).Bytes(); }},
    {"Height0", [] { return WithField(Small24(), [](TBmpFile& f) { f.Height = 0; }).Bytes(); }},
    {"HeightMostNegative",
     [] { return WithField(Small24(), [](TBmpFile& f) { f.Height = std::numeric_limits<qint32>::min(); }).Bytes(); }},
    {"WidthOverSideLimit", [] { return Claiming(16385, 1, 24, 16385 * 3 + 1).Bytes(); }},
    {"HeightOverSideLimit", [] { return Claiming(1, 16385, 24, 16385 * 4).Bytes(); }},
    {"TexelsOverMemoryLimit", [] { return Claiming(16384, 4097, 1, 2048 * 4097).Bytes(); }},
    {"Claims5700Square", [] { return Claiming(5700, 5700, 24, 256).Bytes(); }},
    {"Claims100000Square", [] { return Claiming(100000, 100000, 24, 256).Bytes(); }},
    {"Rle8Claims5700Square",
     [] {
         // 120 runs of 255 pixels are only 240 bytes, while 5700 x 5700 texels take about 124 MiB.
         // That is over 64 MiB and far over 256 times the file.
         QByteArray stream;
         for (int i = 0; i < 120; ++i)
             stream += QByteArray("\xff\x01", 2);
         return WithField(Rle8File(stream),
                          [](TBmpFile& f) {
                              f.Width = f.Height = 5700;
                              // Two entries are enough for index 1, which the runs use, and they
                              // keep the file small.
                              f.Palette.resize(2);
                          })
             .Bytes();
     }},
    {"BitCount0", [] { return WithField(Small24(), [](TBmpFile& f) { f.BitCount = 0; }).Bytes(); }},
    {"BitCount2", [] { return WithField(Small24(), [](TBmpFile& f) { f.BitCount = 2; }).Bytes(); }},
    {"BitCount7", [] { return WithField(Small24(), [](TBmpFile& f) { f.BitCount = 7; }).Bytes(); }},
    {"BitCount64", [] { return WithField(Small24(), [](TBmpFile& f) { f.BitCount = 64; }).Bytes(); }},
    {"CoreHeaderBitCount32", [] { return WithField(RgbFile(24, 12), [](TBmpFile& f) { f.BitCount = 32; }).Bytes(); }},
    {"Planes0", [] { return WithField(Small24(), [](TBmpFile& f) { f.Planes = 0; }).Bytes(); }},
    {"Planes2", [] { return WithField(Small24(), [](TBmpFile& f) { f.Planes = 2; }).Bytes(); }},
    {"CompressionJpeg", [] { return WithField(Small24(), [](TBmpFile& f) { f.Compression = 4; }).Bytes(); }},
    {"CompressionPng", [] { return WithField(Small24(), [](TBmpFile& f) { f.Compression = 5; }).Bytes(); }},
    {"CompressionAlphaBitFields",
     [] { return WithField(Rgb32(40, BitFields, ArgbMasks), [](TBmpFile& f) { f.Compression = 6; }).Bytes(); }},
    {"Rle8With4Bit", [] { return WithField(Rle8File(Rle8Stream), [](TBmpFile& f) { f.BitCount = 4; }).Bytes(); }},
    {"Rle4With8Bit", [] { return WithField(Rle4File(Rle4Stream), [](TBmpFile& f) { f.BitCount = 8; }).Bytes(); }},
    {"BitFieldsWith24Bit", [] { return WithField(Small24(), [](TBmpFile& f) { f.Compression = BitFields; }).Bytes(); }},
    {"Rle8TopDown", [] { return WithField(Rle8File(Rle8Stream), [](TBmpFile& f) { f.Height = -4; }).Bytes(); }},
    {"ColoursUsedBeyondBitCount",
     [] {
         // One bit can address two entries, so a table of three contradicts the bit count even
         // though no pixel uses the third.
         return Indexed(13, 3, 1, {DarkLight[0], DarkLight[1], DarkLight[0]}, OneBit).Bytes();
     }},
    {"PaletteTablePastEnd",
     [] {
         // 256 entries of 4 bytes need 1024 bytes. The cut after the 14-byte and 40-byte headers
         // leaves 1000, so the last six entries are missing.
         TBmpFile f = Palette8();
         f.Pixels.clear();
         return f.Bytes().left(14 + 40 + 1000);
     }},
    {"Palette8IndexOutOfRange",
     [] { return Indexed(4, 1, 8, RlePalette, MakePicture(4, 1, [](int x, int) { return x == 2 ? 6 : 1; })).Bytes(); }},
    {"Palette4IndexOutOfRange",
     [] {
         // 15 fits into 4 bits but lies beyond the six palette entries; only the third pixel has
         // it, so the indices have to be checked one by one.
         return Indexed(3, 1, 4, RlePalette, MakePicture(3, 1, [](int x, int) { return x == 2 ? 15 : 1; })).Bytes();
     }},
    {"Palette1IndexOutOfRange", [] { return Indexed(13, 3, 1, {DarkLight[0]}, OneBit).Bytes(); }},
    {"Rle8IndexOutOfRange", [] { return Rle8File(QByteArray("\x02\x07\x00\x01", 4)).Bytes(); }},
    {"Rle8LiteralIndexOutOfRange", [] { return Rle8File(QByteArray("\x00\x03\x01\x09\x01\x00\x00\x01", 8)).Bytes(); }},
    {"Rle4IndexOutOfRange", [] { return Rle4File(QByteArray("\x04\x1e\x00\x01", 4)).Bytes(); }},
    {"OffsetPastEnd",
     [] {
         TBmpFile f = Small24();
         // The size is measured first and the offset then set one byte past it, so the pixels
         // would start outside the file.
         f.PixelOffset = quint32(f.Bytes().size() + 1);
         return f.Bytes();
     }},
    {"OffsetPastPixelStart",
     [] {
         TBmpFile f = Small24();
         // Inside the file, but with only 4 bytes left where three rows of 16 bytes are needed.
         f.PixelOffset = quint32(f.Bytes().size() - 4);
         return f.Bytes();
     }},
    {"OffsetBeyondSignedRange",
     [] { return WithField(Small24(), [](TBmpFile& f) { f.PixelOffset = 0x80000000u; }).Bytes(); }},
    {"RleRunPastRowEnd", [] { return Rle8File(QByteArray("\x07\x01\x00\x01", 4)).Bytes(); }},
    {"RleRunsPastRowEndTogether", [] { return Rle8File(QByteArray("\x04\x01\x03\x02\x00\x01", 6)).Bytes(); }},
    {"RleLiteralPastRowEnd",
     [] { return Rle8File(QByteArray("\x02\x01\x00\x05\x01\x02\x03\x01\x02\x00\x00\x01", 12)).Bytes(); }},
    {"RleJumpPastRightEdge", [] { return Rle8File(QByteArray("\x00\x02\x06\x00\x01\x01\x00\x01", 8)).Bytes(); }},
    {"RleJumpAboveTop", [] { return Rle8File(QByteArray("\x00\x02\x00\x04\x01\x01\x00\x01", 8)).Bytes(); }},
    {"RleLiteralCut", [] { return Rle8File(QByteArray("\x00\x05\x01\x02", 4)).Bytes(); }},
    {"RleJumpCut", [] { return Rle8File(QByteArray("\x01\x01\x00\x02\x01", 5)).Bytes(); }},
    {"RlePairCut", [] { return Rle8File(QByteArray("\x01\x01\x00", 3)).Bytes(); }},
    {"Rle4RunPastRowEnd", [] { return Rle4File(QByteArray("\x06\x12\x00\x01", 4)).Bytes(); }},
    {"Rle4LiteralPastRowEnd", [] { return Rle4File(QByteArray("\x00\x06\x12\x34\x50\x00\x00\x01", 8)).Bytes(); }},
    {"BitFieldMaskAllOnes",
     [] {
         // The same red mask is accepted in Fields32RedOnly, where the other channels are absent.
         // Here it covers the bits of green and blue.
         return Rgb32(40, BitFields, {0xffffffff, 0xff00, 0xff, 0}).Bytes();
     }},
    {"BitFieldMaskWithGap",
     [] {
         // Bits 20 to 23 are missing between the two parts of the red mask, so it isn't one run of
         // bits and has no single field value to widen.
         return Rgb32(40, BitFields, {0xff0f0000, 0xff00, 0xff, 0}).Bytes();
     }},
    {"BitFieldMasksOverlap",
     [] {
         // Green's nine bits reach up to bit 16, which is also the lowest bit of red. Each mask is
         // a single run, so only comparing them with each other finds this.
         return Rgb32(124, BitFields, {0xff0000, 0x1ff00, 0xff, 0}).Bytes();
     }},
    {"BitFieldMaskBeyond16BitPixel",
     [] { return WithField(Rgb16(true), [](TBmpFile& f) { f.Masks[0] = 0x1f0000; }).Bytes(); }},
};

class BmpBadFiles : public testing::TestWithParam<TBadCase> {};

TEST_P(BmpBadFiles, AreNotValid)
{
    // The bytes are built outside IsInvalid's try block, so an exception from the building of a
    // file can't be counted as a refusal.
    EXPECT_TRUE(IsInvalid(GetParam().Make()));
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpBadFiles, testing::ValuesIn(BadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// RLE8 files whose stream ends at once, padded to a given size: the texels a
// file may ask for are at most 256 bytes for each byte of the file, or 64 MiB
// whatever its size.
struct TLimitCase {
    const char* Name;
    int Width, Height;
    // Size of the whole file, headers and palette included, since the limit is measured against
    // that and not against the pixel data.
    qsizetype FileBytes;
    bool Valid;
};

std::ostream& operator<<(std::ostream& Out, const TLimitCase& Case)
{
    return Out << Case.Name;
}

// The larger allowance counts. 8192 x 8192 texels need 256 MiB, but 257 KiB times 256 allows only
// 64.25 MiB. 2048 x 2048 needs 16 MiB, more than 256 times its 16500 bytes, yet passes as under 64
// MiB. 4096 x 4097 is 16 KiB over 64 MiB, and its file is too small to allow more.
const TLimitCase LimitCases[] = {
    {"Claims8192SquareIn257KiB", 8192, 8192, 257 * 1024, false},
    // 8192 x 2100 x 4 bytes = 256 x 268800
    {"TexelsJust256TimesTheFile", 8192, 2100, 268800, true},
    {"TexelsOneFileByteOver256Times", 8192, 2100, 268799, false},
    {"TexelsUnder64MiBFromASmallFile", 2048, 2048, 16500, true},
    {"TexelsJustOver64MiBFromASmallFile", 4096, 4097, 65700, false},
};

// The stream holds only the end-of-picture command, so a large picture costs no pixel data and the
// file size can be chosen freely. FileBytes must be no smaller than the file before padding.
QByteArray StoppedRleFile(const TLimitCase& Case)
{
    TBmpFile f = Rle8File(QByteArray("\x00\x01", 2), Case.Width, Case.Height);
    f.Palette.resize(2);
    // The size is taken before the padding is added, so the padding makes up exactly the
    // difference. It comes after the end command and is not read as pixels.
    f.Pixels.append(Case.FileBytes - f.Bytes().size(), '\0');
    return f.Bytes();
}

class BmpTexelLimit : public testing::TestWithParam<TLimitCase> {};

TEST_P(BmpTexelLimit, FollowsTheFileSize)
{
    const TLimitCase& c = GetParam();
    const QByteArray bytes = StoppedRleFile(c);
    // One byte decides between the two 8192 x 2100 cases, so a wrong file size would test the
    // wrong side of the limit.
    ASSERT_EQ(bytes.size(), c.FileBytes);
    // The stream writes nothing, so an accepted file must give the first palette entry in every
    // texel.
    if (c.Valid)
        EXPECT_TRUE(TexelsMatch(decodeBmpTexels(bytes), c.Width, c.Height, [](int, int) { return Unwritten; }));
    else
        EXPECT_TRUE(IsInvalid(bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpTexelLimit, testing::ValuesIn(LimitCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A file cut anywhere before its last byte is not valid: headers, palette and
// uncompressed pixels are all needed in full. An RLE file cut before its
// first whole command is not valid either.
TEST(BmpTruncated, EveryPrefixOfAnUncompressedFileIsNotValid)
{
    // One file for each way of storing pixels without compression, with three header sizes, with
    // and without a palette, and with and without bit fields.
    const TBmpFile files[] = {Small24(),       Palette8(),  Indexed(13, 3, 1, DarkLight, OneBit),
                              RgbFile(24, 12), Rgb16(true), Rgb32(124, BitFields, ArgbMasks)};
    for (const TBmpFile& file : files) {
        const QByteArray whole = file.Bytes();
        // Without this check, a file that was invalid from the start would pass the loop for the
        // wrong reason.
        ASSERT_FALSE(IsInvalid(whole));
        // Runs from the empty file to the one lacking a single byte. For Small24 that byte is row
        // padding, so padding counts as needed too.
        for (qsizetype n = 0; n < whole.size(); ++n)
            EXPECT_TRUE(IsInvalid(whole.left(n))) << "header " << file.HeaderSize << ", " << file.BitCount << " bit, "
                                                  << n << " of " << whole.size() << " bytes";
    }
}

TEST(BmpTruncated, RleFileCutBeforeItsFirstCommandIsNotValid)
{
    for (const TBmpFile& file : {Rle8File(Rle8Stream), Rle4File(Rle4Stream)}) {
        const QByteArray whole = file.Bytes();
        ASSERT_FALSE(IsInvalid(whole));
        // The pixels are the last part of the file, so taking their size off the end gives their
        // start, whatever the header and palette take up.
        const qsizetype pixelStart = whole.size() - file.Pixels.size();
        // The last prefix has one byte of the stream, half of a command's two bytes. The loop
        // can't go further for RLE8: its first command is a complete run after two bytes, and a
        // stream may stop after a whole command.
        for (qsizetype n = 0; n <= pixelStart + 1; ++n)
            EXPECT_TRUE(IsInvalid(whole.left(n))) << file.BitCount << " bit, " << n << " bytes";
    }
}

} // namespace
