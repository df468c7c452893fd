// Draws the backdrop the program ships with and writes it as a 24-bit BMP:
// a sky that deepens upwards over a green ground, a sun in the upper left, a
// light grid over everything and a red mark in the top-left corner, so that
// which way up and which way round the picture is shows at a glance.
//
//     MakeBackground OUTPUT.bmp

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int Width = 480; // not a power of two: GLU scales it on upload
constexpr int Height = 480;

struct TColour {
    double r, g, b;
};

TColour Mix(TColour A, TColour B, double T)
{
    T = std::clamp(T, 0.0, 1.0);
    return {A.r + (B.r - A.r) * T, A.g + (B.g - A.g) * T, A.b + (B.b - A.b) * T};
}

double SmoothStep(double Edge0, double Edge1, double X)
{
    const double t = std::clamp((X - Edge0) / (Edge1 - Edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Colour of pixel (X, Y), Y counted from the top.
TColour Pixel(int X, int Y)
{
    const double x = (X + 0.5) / Width, y = (Y + 0.5) / Height;
    const double horizon = 0.72;

    const TColour skyTop{52, 96, 178}, skyLow{250, 204, 164};
    const TColour groundNear{58, 104, 66}, groundFar{112, 160, 98};
    TColour c = y < horizon ? Mix(skyTop, skyLow, std::pow(y / horizon, 1.6))
                            : Mix(groundFar, groundNear, (y - horizon) / (1 - horizon));
    // Soften the horizon line.
    c = Mix(c, Mix(skyLow, groundFar, 0.5), 1 - SmoothStep(0.0, 0.012, std::abs(y - horizon)));

    // Sun with a soft glow, upper left.
    const double sunX = 0.30, sunY = 0.28, sunRadius = 0.085;
    const double d = std::hypot(x - sunX, y - sunY);
    c = Mix(c, TColour{255, 236, 170}, 0.45 * std::exp(-std::pow((d - sunRadius) / 0.07, 2)) * (d > sunRadius));
    c = Mix(c, TColour{255, 222, 96}, 1 - SmoothStep(sunRadius - 1.0 / Width, sunRadius + 1.0 / Width, d));

    // Light grid, every 40 pixels.
    const int gx = X % 40, gy = Y % 40;
    if (gx == 0 || gy == 0)
        c = Mix(c, TColour{255, 255, 255}, 0.22);

    // The marked corner: a red triangle in the top-left.
    if (x + y < 0.14)
        c = Mix(c, TColour{214, 40, 40}, SmoothStep(0.14, 0.135, x + y));

    return c;
}

void Put16(std::vector<std::uint8_t>& Out, std::uint32_t V)
{
    Out.push_back(std::uint8_t(V));
    Out.push_back(std::uint8_t(V >> 8));
}

void Put32(std::vector<std::uint8_t>& Out, std::uint32_t V)
{
    Put16(Out, V & 0xffff);
    Put16(Out, V >> 16);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }

    const std::uint32_t stride = (Width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * Height;
    const std::uint32_t offset = 14 + 40;

    std::vector<std::uint8_t> file;
    file.reserve(offset + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    Put32(file, offset + pixelBytes);
    Put32(file, 0);
    Put32(file, offset);
    Put32(file, 40);
    Put32(file, Width);
    Put32(file, Height); // positive: bottom row first
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0); // no compression
    Put32(file, pixelBytes);
    Put32(file, 2835); // 72 dpi
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);

    for (int row = 0; row < Height; ++row) {
        const int y = Height - 1 - row;
        for (int x = 0; x < Width; ++x) {
            const TColour c = Pixel(x, y);
            file.push_back(std::uint8_t(std::lround(std::clamp(c.b, 0.0, 255.0))));
            file.push_back(std::uint8_t(std::lround(std::clamp(c.g, 0.0, 255.0))));
            file.push_back(std::uint8_t(std::lround(std::clamp(c.r, 0.0, 255.0))));
        }
        file.resize(file.size() + (stride - Width * 3), 0);
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
