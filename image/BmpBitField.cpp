#include "image/BmpBitField.h"

#include <bit>

namespace {

// Fields this wide or narrower are looked up; a table of a wider one would
// outweigh a small picture.
constexpr int MaxTableBits = 16;

} // namespace

bool BmpBitField::isUsable(std::uint32_t Mask)
{
    if (Mask == 0)
        return true;
    const std::uint64_t run = std::uint64_t(Mask >> std::countr_zero(Mask));
    return (run & (run + 1)) == 0;
}

BmpBitField::BmpBitField(std::uint32_t Mask)
{
    if (Mask == 0)
        return;
    Shift = std::countr_zero(Mask);
    Max = Mask >> Shift;
    if (std::popcount(Max) <= MaxTableBits) {
        Table.resize(std::size_t(Max) + 1);
        for (std::uint32_t v = 0; v <= Max; ++v)
            Table[v] = widen(v);
    }
}

std::uint8_t BmpBitField::widen(std::uint32_t Value) const
{
    if (Max == 0)
        return 0;
    // round(v * 255 / max) in integers; 64 bits hold it for a 32-bit field.
    const std::uint64_t max = Max;
    return std::uint8_t((std::uint64_t(Value) * 510 + max) / (2 * max));
}
