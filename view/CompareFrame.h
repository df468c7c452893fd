#pragma once

struct FrameInput;

// The split view of a comparison: the frame of material A (the frame's
// material) in the view's left half and that of B (the scene's
// compare.materialB) in its right half, each drawn whole with the same
// projection, shape, light and turn, and kept to its half by the scissor,
// so each half is exactly that part of a full picture of its material.
// A divider two device pixels wide is drawn between them.
void renderSplitFrame(const FrameInput& Frame);
