#pragma once

#include <cstdint>
#include <vector>

// One colour channel of a direct-colour BMP pixel: the bits its mask selects,
// widened to 0..255 as round(v * 255 / max), max being the field's all-ones
// value. A mask of 0 is a channel the file does not have; it reads as 0.
class BmpBitField {
public:
    // Only masks that pass isUsable are taken.
    explicit BmpBitField(std::uint32_t Mask);

    // One run of set bits, or none.
    static bool isUsable(std::uint32_t Mask);

    std::uint8_t operator()(std::uint32_t Pixel) const
    {
        const std::uint32_t v = (Pixel >> Shift) & Max;
        return Table.empty() ? widen(v) : Table[v];
    }

private:
    std::uint8_t widen(std::uint32_t Value) const;

    int Shift = 0;
    std::uint32_t Max = 0;
    std::vector<std::uint8_t> Table; // every value of a field up to 16 bits wide
};
