/*
 * Uploads meshes into GL buffer objects and caches them for one context at a time. meshBuffers
 * looks a mesh up by its pointer, uploads it through the MeshBuffers constructor if it is new, and
 * returns the object whose draw the caller uses. The cache is emptied when another context asks,
 * when its context is about to be destroyed, or by releaseMeshBuffers. It has no lock, so its
 * calls must not overlap between threads.
 */
#include "view/MeshBuffers.h"

#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace {

QOpenGLFunctions& functions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        throw std::logic_error("vertex buffers need a current GL context");
    return *context->functions();
}

// Three position floats, then three normal floats: with a 4-byte GLfloat a vertex takes 24 bytes
// and its normal starts at byte 12.
constexpr GLsizei Stride = 6 * sizeof(GLfloat);

} // namespace

MeshBuffers::MeshBuffers(const Mesh& Shape) : Indices(Shape.triangles.size())
{
    // Fetched before any buffer name is generated, so without a current context the constructor
    // throws and leaves nothing behind in GL.
    QOpenGLFunctions& gl = functions();
    std::vector<GLfloat> interleaved;
    interleaved.reserve(Shape.positions.size() * 6);
    for (std::size_t i = 0; i < Shape.positions.size(); ++i) {
        const Mesh::Point& p = Shape.positions[i];
        // A vertex without a normal gets +z: with 3 positions and 2 normals, the third vertex
        // takes (0, 0, 1). Surplus normals are ignored.
        const Mesh::Point n = i < Shape.normals.size() ? Shape.normals[i] : Mesh::Point{0.0f, 0.0f, 1.0f};
        interleaved.insert(interleaved.end(), {p[0], p[1], p[2], n[0], n[1], n[2]});
    }
    gl.glGenBuffers(1, &Vertices);
    gl.glBindBuffer(GL_ARRAY_BUFFER, Vertices);
    gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(GLfloat)), interleaved.data(),
                    GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glGenBuffers(1, &Triangles);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Triangles);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Shape.triangles.size() * sizeof(std::uint32_t)),
                    Shape.triangles.data(), GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

MeshBuffers::~MeshBuffers()
{
    release(QOpenGLContext::currentContext() != nullptr);
}

// Clearing the names makes a second call harmless, so the destructor may follow an explicit
// release. With Indices at 0, draw then returns early.
void MeshBuffers::release(bool ContextAlive)
{
    if (ContextAlive && QOpenGLContext::currentContext() && (Vertices || Triangles)) {
        QOpenGLFunctions& gl = functions();
        gl.glDeleteBuffers(1, &Vertices);
        gl.glDeleteBuffers(1, &Triangles);
    }
    Vertices = 0;
    Triangles = 0;
    Indices = 0;
}

void MeshBuffers::draw() const
{
    if (Indices == 0)
        return;
    QOpenGLFunctions& gl = functions();
    gl.glBindBuffer(GL_ARRAY_BUFFER, Vertices);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Triangles);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // While a buffer is bound to GL_ARRAY_BUFFER these pointers are byte offsets into it, so null
    // means its start, not a missing array.
    glVertexPointer(3, GL_FLOAT, Stride, nullptr);
    glNormalPointer(GL_FLOAT, Stride, reinterpret_cast<const void*>(3 * sizeof(GLfloat)));
    glDrawElements(GL_TRIANGLES, GLsizei(Indices), GL_UNSIGNED_INT, nullptr);
    // Nothing of the arrays stays on: the drops and the backdrop are sent in
    // immediate mode.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Left bound, the buffers would turn the client pointers of later code into offsets as well.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

namespace {

// The meshes uploaded into one context, most recently used last. A mesh is
// kept alive by its entry, so its address names it for as long as the entry
// stands.
struct Uploaded {
    std::shared_ptr<const Mesh> mesh;
    std::unique_ptr<MeshBuffers> buffers;
};

// The built-in shapes and a model or two.
constexpr std::size_t KeptMeshes = 8;

struct MeshCache {
    const QOpenGLContext* context = nullptr;
    QMetaObject::Connection contextGoes;
    std::vector<Uploaded> entries;
    unsigned long long uploads = 0;

    // The context's buffers went with it: only the records are dropped.
    void forget()
    {
        // Must come before clear: otherwise each destructor would see whatever context is current
        // and delete the same buffer numbers there, though they may belong to other objects.
        for (Uploaded& entry : entries)
            entry.buffers->release(false);
        entries.clear();
        // Without this, the old context's signal could later empty a cache that already serves a
        // new one.
        QObject::disconnect(contextGoes);
        context = nullptr;
    }
};

MeshCache& cache()
{
    // Never destroyed: at exit no context is left to delete buffers in.
    static MeshCache* meshes = new MeshCache;
    return *meshes;
}

} // namespace

// Shape must not be null, since an upload dereferences it; shapeMesh does return null for the
// drops. The reference holds only until the mesh is evicted or the cache emptied, so ask again for
// each use instead of storing it.
const MeshBuffers& meshBuffers(const std::shared_ptr<const Mesh>& Shape)
{
    MeshCache& meshes = cache();
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // The records describe one context only, so drawing a mesh in context A, then B, then A again
    // uploads it three times.
    if (meshes.context != current) {
        meshes.forget();
        meshes.context = current;
        if (current)
            meshes.contextGoes = QObject::connect(current, &QOpenGLContext::aboutToBeDestroyed, [] {
                // Still current while it is destroyed? Then delete; else forget.
                MeshCache& c = cache();
                if (QOpenGLContext::currentContext() == c.context)
                    releaseMeshBuffers();
                else
                    c.forget();
            });
    }
    const auto found = std::find_if(meshes.entries.begin(), meshes.entries.end(),
                                    [&](const Uploaded& entry) { return entry.mesh == Shape; });
    // A hit moves to the end and the others keep their order: using a in [a, b, c] gives [b, c,
    // a].
    if (found != meshes.entries.end()) {
        // Most recently used last.
        std::rotate(found, found + 1, meshes.entries.end());
        return *meshes.entries.back().buffers;
    }
    // The front entry is the least recently used, so a ninth mesh pushes it out. Its destructor
    // deletes the buffers in the current context, which the check above has made the cache's own.
    if (meshes.entries.size() >= KeptMeshes)
        meshes.entries.erase(meshes.entries.begin());
    meshes.entries.push_back({Shape, std::make_unique<MeshBuffers>(*Shape)});
    ++meshes.uploads;
    return *meshes.entries.back().buffers;
}

void releaseMeshBuffers()
{
    MeshCache& meshes = cache();
    if (QOpenGLContext::currentContext() == meshes.context) {
        // Released here with the right context current, the entries have nothing left to delete
        // when clear destroys them. The uploads count is kept.
        for (Uploaded& entry : meshes.entries)
            entry.buffers->release(true);
        meshes.entries.clear();
        QObject::disconnect(meshes.contextGoes);
        meshes.context = nullptr;
    } else {
        meshes.forget();
    }
}

unsigned long long meshUploads()
{
    return cache().uploads;
}
