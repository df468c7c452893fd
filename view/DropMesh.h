#pragma once

// A point, handed as is to the three-float vector forms of glNormal/glVertex.
struct Point3f {
    float x, y, z;
};

// The drop body: a unit sphere from its bottom pole up to y = 0.5, closed by a
// cone that touches it there, tip at (0, 2, 0). Computed once.
class TDropMesh {
public:
    static constexpr int RingCount = 30;
    static constexpr int RingPoints = 90;

    // Primitive modes as handed to a sink; equal to GL_TRIANGLES,
    // GL_TRIANGLE_STRIP and GL_TRIANGLE_FAN, so that this header needs no GL.
    static constexpr unsigned Triangles = 0x0004;
    static constexpr unsigned TriangleStrip = 0x0005;
    static constexpr unsigned TriangleFan = 0x0006;

    Point3f Apex;
    Point3f Ring[RingCount][RingPoints];
    Point3f Bottom;

    TDropMesh();

    // Sends the drop to OpenGL in immediate mode (31 primitives).
    void Draw() const;

    // The one place that knows the order of normals and vertices. Sink has
    // begin(unsigned mode), normal(const float*), vertex(const float*) and
    // end(); Draw feeds GL with it, tests record it. Every sphere point is its
    // own outward normal, and along ring 29 it is the cone's normal as well,
    // since the cone touches the sphere there.
    template <class Sink>
    void emitTo(Sink& S) const;
};

template <class Sink>
void TDropMesh::emitTo(Sink& S) const
{
    constexpr int Top = RingCount - 1;
    constexpr int Last = RingPoints - 1;

    // Cone. The apex has no normal of its own: in triangle k it shares the
    // normal of R[29][k], which is still current from the triangle before.
    S.begin(Triangles);
    S.normal(&Ring[Top][0].x);
    for (int k = 0; k < Last; ++k) {
        S.vertex(&Apex.x);
        S.vertex(&Ring[Top][k].x);
        S.normal(&Ring[Top][k + 1].x);
        S.vertex(&Ring[Top][k + 1].x);
    }
    S.vertex(&Apex.x);
    S.vertex(&Ring[Top][Last].x);
    S.normal(&Ring[Top][0].x);
    S.vertex(&Ring[Top][0].x);
    S.end();

    // Bottom cap, ring 0 in descending order so the fan faces down and out.
    S.begin(TriangleFan);
    S.normal(&Bottom.x);
    S.vertex(&Bottom.x);
    for (int n = Last; n >= 0; --n) {
        S.normal(&Ring[0][n].x);
        S.vertex(&Ring[0][n].x);
    }
    S.normal(&Ring[0][Last].x);
    S.vertex(&Ring[0][Last].x);
    S.end();

    // Bands between neighbouring rings, upper ring first in each pair.
    for (int i = 0; i < Top; ++i) {
        S.begin(TriangleStrip);
        for (int j = 0; j <= RingPoints; ++j) {
            const Point3f& upper = Ring[i + 1][j % RingPoints];
            const Point3f& lower = Ring[i][j % RingPoints];
            S.normal(&upper.x);
            S.vertex(&upper.x);
            S.normal(&lower.x);
            S.vertex(&lower.x);
        }
        S.end();
    }
}
