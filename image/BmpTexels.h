#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class QByteArray;
class QIODevice;

// Limits checked against the headers before any pixel buffer is made, so a
// small file that claims a huge picture costs nothing.
inline constexpr int MaxBmpSide = 16384;
inline constexpr std::int64_t MaxBmpTexelBytes = 256LL * 1024 * 1024;

// Below the overall limit, a file may ask for 256 bytes of texels for each of
// its own bytes (a 1-bit picture needs 32), or for 64 MiB whatever its size.
// An RLE stream that stops at once leaves the whole picture to fill, so a
// small file must not buy a picture of any size.
inline constexpr std::int64_t BmpTexelBytesPerFileByte = 256;
inline constexpr std::int64_t BmpTexelBytesAnyFile = 64LL * 1024 * 1024;

constexpr std::int64_t maxBmpTexelBytesFor(std::int64_t FileBytes)
{
    return std::min(MaxBmpTexelBytes, std::max(BmpTexelBytesAnyFile, BmpTexelBytesPerFileByte * FileBytes));
}

// A picture as OpenGL takes it: Width x Height texels of four bytes each
// (red, green, blue, alpha), bottom row first, so image pixel (x, y), with y
// counted from the top, is texel Width * (Height - 1 - y) + x. Every alpha is
// 255, whatever the file holds.
struct BmpTexels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// Decodes the BMP file held by Device, which must be open for reading, allow
// seeking and hold the file from position 0. Reads 1-, 4- and 8-bit palettes,
// RLE8 and RLE4, 16-bit (5-5-5 and bit fields), 24-bit and 32-bit (plain and
// bit fields), bottom-up and top-down rows, with the OS/2 core header or the
// Windows 3, V4 and V5 headers. A bit field may be 1 to 32 bits wide; its
// value v is widened to round(v * 255 / max). Pixels that an RLE stream leaves
// out get the first palette entry. Anything else, and a picture over the
// limits above, throws std::runtime_error("Bitmap image is not valid").
BmpTexels decodeBmpTexels(QIODevice& Device);
BmpTexels decodeBmpTexels(const QByteArray& Bytes);
