#pragma once

#include <cstdint>
#include <vector>

// One colour channel of a direct-colour BMP pixel: the bits its mask selects,
// widened to 0..255 as round(v * 255 / max), max being the field's all-ones
// value. A mask of 0 is a channel the file does not have; it reads as 0.
class TBmpBitField {
public:
    // Only masks that pass IsUsable are taken.
    explicit TBmpBitField(std::uint32_t Mask);

    // One run of set bits, or none.
    static bool IsUsable(std::uint32_t Mask);

    std::uint8_t operator()(std::uint32_t Pixel) const
    {
        const std::uint32_t v = (Pixel >> Shift) & Max;
        return Table.empty() ? Widen(v) : Table[v];
    }

private:
    std::uint8_t Widen(std::uint32_t Value) const;

    int Shift = 0;
    std::uint32_t Max = 0;
    std::vector<std::uint8_t> Table; // every value of a field up to 16 bits wide
};
