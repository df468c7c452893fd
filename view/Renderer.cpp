/*
 * Holds renderer pointers indexed by shading; setRenderer ignores FixedFunction, so that slot
 * stays null and, like other unset slots, yields the fixed-function renderer.
 */
#include "view/Renderer.h"

#include <array>

namespace {

std::array<Renderer*, 3>& renderers()
{
    static std::array<Renderer*, 3> set{};
    return set;
}

} // namespace

void setRenderer(Shading Which, Renderer* Drawing)
{
    if (Which != Shading::FixedFunction)
        renderers()[static_cast<std::size_t>(Which)] = Drawing;
}

Renderer& rendererFor(Shading Which)
{
    Renderer* set = renderers()[static_cast<std::size_t>(Which)];
    return set ? *set : fixedFunctionRenderer();
}
