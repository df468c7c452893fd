#include "view/DropMesh.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>

static_assert(TDropMesh::Triangles == GL_TRIANGLES);
static_assert(TDropMesh::TriangleStrip == GL_TRIANGLE_STRIP);
static_assert(TDropMesh::TriangleFan == GL_TRIANGLE_FAN);

// Points are handed to GL as three packed floats.
static_assert(sizeof(Point3f) == 3 * sizeof(float));
static_assert(offsetof(Point3f, y) == sizeof(float) && offsetof(Point3f, z) == 2 * sizeof(float));
static_assert(sizeof(TDropMesh) == (2 + TDropMesh::RingCount * TDropMesh::RingPoints) * sizeof(Point3f));

namespace {

// Degrees to radians, held as a double.
constexpr double F = 0.0174532925199433;

// Straight through to GL; inlined into Draw, so each normal and vertex costs
// exactly its GL call.
struct GLSink {
    void begin(unsigned Mode) { glBegin(Mode); }
    void normal(const float* N) { glNormal3fv(N); }
    void vertex(const float* V) { glVertex3fv(V); }
    void end() { glEnd(); }
};

} // namespace

TDropMesh::TDropMesh() : Apex{0.0f, 2.0f, 0.0f}, Ring{}, Bottom{0.0f, -1.0f, 0.0f}
{
    // Rings from 4 degrees off the bottom pole up to 120 degrees, where the
    // cone from the apex touches the sphere (y = 0.5).
    for (int i = 0; i < RingCount; ++i) {
        const double theta = (4 * i + 4) * F;
        const float s = static_cast<float>(std::sin(theta));
        const float c = static_cast<float>(-std::cos(theta));
        for (int j = 0; j < RingPoints; ++j) {
            const double phi = (4 * j) * F;
            Ring[i][j].x = static_cast<float>(std::sin(phi) * s);
            Ring[i][j].y = c;
            Ring[i][j].z = static_cast<float>(std::cos(phi) * s);
        }
    }
}

void TDropMesh::Draw() const
{
    GLSink sink;
    emitTo(sink);
}
