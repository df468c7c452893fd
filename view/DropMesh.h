#pragma once

// A point, handed as is to the three-float vector forms of glNormal/glVertex.
struct TPoint3f {
    float x, y, z;
};

// The drop body: a unit sphere from its bottom pole up to y = 0.5, closed by a
// cone that touches it there, tip at (0, 2, 0). Computed once.
class TDropMesh {
public:
    static constexpr int RingCount = 30;
    static constexpr int RingPoints = 90;

    TPoint3f Apex;
    TPoint3f Ring[RingCount][RingPoints];
    TPoint3f Bottom;

    TDropMesh();

    // Sends the drop to OpenGL in immediate mode (31 primitives).
    void Draw() const;
};
