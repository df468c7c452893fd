// CPU per frame of each shape the view shows, and of a mesh of a million
// triangles, against the floor: a bare loop making the same GL calls
// straight (the backdrop, the turn, the material, then the same vertex
// buffers drawn with glDrawElements, or for the drops the same immediate
// calls). The two run in turns, in batches, so both see the same load of
// the machine; each figure is the median of the batches. The process's CPU
// time counts the driver's threads too (llvmpipe draws on the CPU), and each
// frame ends with glFinish, so the drawing is counted in its frame. Needs a
// display (Xvfb will do).

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include <time.h>

#include "mesh/MeshFit.h"
#include "mesh/Shapes.h"
#include "tests/support/HiddenGLContext.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/MeshBuffers.h"
#include "view/ShapeMeshes.h"

namespace {

constexpr int Width = 648;
constexpr int Height = 665;
constexpr double Target = 1.1;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A sphere of about Triangles triangles, as a model's mesh would come.
std::shared_ptr<const Mesh> manyTriangles(std::size_t Triangles)
{
    const int stacks = int(std::sqrt(Triangles / 4.0));
    const int slices = int(Triangles / (2.0 * stacks));
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j <= slices; ++j) {
            const double theta = std::numbers::pi * i / stacks;
            const double phi = 2 * std::numbers::pi * j / slices;
            const Mesh::Point p{float(std::sin(theta) * std::cos(phi)), float(-std::cos(theta)),
                                float(std::sin(theta) * std::sin(phi))};
            mesh->positions.push_back(p);
            mesh->normals.push_back(p);
        }
    const auto at = [&](int i, int j) { return std::uint32_t(i * (slices + 1) + j); };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
            mesh->triangles.insert(mesh->triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                                           at(i + 1, j + 1), at(i, j + 1)});
    fitToDrops(*mesh);
    return mesh;
}

// The floor's own buffers of a mesh, uploaded the same way.
struct BareBuffers {
    GLuint vertices = 0, triangles = 0;
    GLsizei count = 0;
    explicit BareBuffers(const Mesh& m) : count(GLsizei(m.triangles.size()))
    {
        std::vector<GLfloat> data;
        for (std::size_t i = 0; i < m.positions.size(); ++i)
            data.insert(data.end(), {m.positions[i][0], m.positions[i][1], m.positions[i][2], m.normals[i][0],
                                     m.normals[i][1], m.normals[i][2]});
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLfloat)), data.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &triangles);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, triangles);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.triangles.size() * 4), m.triangles.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ~BareBuffers()
    {
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &triangles);
    }
};

// The frame's fixed part, written out: clear, camera, backdrop, turn,
// material.
void bareFrameStart(float Angle, const TMaterial& M)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, -8.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-5, -5, 3);
    glTexCoord2f(0, 1);
    glVertex3f(-5, 5, 3);
    glTexCoord2f(1, 1);
    glVertex3f(5, 5, 3);
    glTexCoord2f(1, 0);
    glVertex3f(5, -5, 3);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glRotatef(Angle, 1, 0, 0);
    glRotatef(Angle, 0, 0, 1);
    glMaterialfv(GL_FRONT, GL_AMBIENT, M.Ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, M.Diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, M.Specular);
    glMateriali(GL_FRONT, GL_SHININESS, M.Shininess);
    glMaterialfv(GL_FRONT, GL_EMISSION, M.Emission);
}

void bareDraw(const BareBuffers& B)
{
    glBindBuffer(GL_ARRAY_BUFFER, B.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, B.triangles);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 24, nullptr);
    glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
    glDrawElements(GL_TRIANGLES, B.count, GL_UNSIGNED_INT, nullptr);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The drops' vertices straight from the mesh's arrays, in its order.
struct BareDropSink {
    void begin(unsigned Mode) { glBegin(Mode); }
    void normal(const float* N) { glNormal3fv(N); }
    void vertex(const float* V) { glVertex3fv(V); }
    void end() { glEnd(); }
};

void bareDrops(const TDropMesh& Drop)
{
    BareDropSink sink;
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        glPushMatrix();
        glRotatef(angle, 0, 0, 1);
        glTranslatef(0, -2, 0);
        Drop.emitTo(sink);
        glPopMatrix();
    }
}

// CPU milliseconds per frame of Frame, over Count frames.
double batch(const std::function<void(float)>& Frame, int Count, float& Angle)
{
    glFinish();
    const double start = cpuMs();
    for (int i = 0; i < Count; ++i) {
        Frame(Angle);
        glFinish();
        Angle += 1.0f;
    }
    return (cpuMs() - start) / Count;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    THiddenGLContext view(Width, Height);
    if (!view.IsCurrent()) {
        std::fprintf(stderr, "ShapesBench: no GL context\n");
        return 1;
    }
    view.AttachToView();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setFixedRenderState();
    setViewportAndProjection(Width, Height);

    const TDropMesh drop;
    const TMaterial material;
    struct Case {
        const char* name;
        PreviewShape shape;
        std::shared_ptr<const Mesh> mesh;
        int frames; // per batch
    };
    std::vector<Case> cases = {{"drops", PreviewShape::Drops, nullptr, 20}};
    for (PreviewShape shape :
         {PreviewShape::Sphere, PreviewShape::Cube, PreviewShape::Torus, PreviewShape::Teapot, PreviewShape::Plane}) {
        Scene s;
        s.shape = shape;
        static const char* const names[] = {"", "sphere", "cube", "torus", "teapot", "plane"};
        cases.push_back({names[int(shape)], shape, shapeMesh(s), 20});
    }
    cases.push_back({"1,000,000 triangles", PreviewShape::Model, manyTriangles(1000000), 4});

    const int batches = 9;
    bool met = true;
    for (const Case& c : cases) {
        Scene scene;
        scene.shape = c.shape;
        scene.model = c.shape == PreviewShape::Model ? c.mesh : nullptr;
        const std::unique_ptr<BareBuffers> bare = c.mesh ? std::make_unique<BareBuffers>(*c.mesh) : nullptr;
        const auto program = [&](float angle) {
            renderFrame(FrameInput{.scene = scene,
                                   .material = material,
                                   .rotationX = angle,
                                   .rotationZ = angle,
                                   .backgroundTexture = 0,
                                   .drop = drop,
                                   .mesh = c.mesh});
        };
        const auto floor = [&](float angle) {
            bareFrameStart(angle, material);
            if (bare)
                bareDraw(*bare);
            else
                bareDrops(drop);
        };
        float angle = 0.0f;
        // Once each first: the upload and the driver's first-use work.
        batch(program, 2, angle);
        batch(floor, 2, angle);
        std::vector<double> programMs, floorMs;
        for (int b = 0; b < batches; ++b) {
            programMs.push_back(batch(program, c.frames, angle));
            floorMs.push_back(batch(floor, c.frames, angle));
        }
        const double p = median(programMs);
        const double f = median(floorMs);
        const double ratio = p / f;
        met = met && ratio <= Target;
        const std::size_t triangles = c.mesh ? c.mesh->triangleCount() : 4 * 5400;
        std::printf("  %-40s %8.2f ms / %.2f ms = %.2fx   goal <= %.1fx\n",
                    (std::string("CPU per frame, ") + c.name + " (" + std::to_string(triangles) + " tri)").c_str(), p,
                    f, ratio, Target);
    }
    releaseMeshBuffers();
    std::printf("  shapes' CPU per frame %s the goal\n", met ? "meets" : "misses");
    return 0;
}
