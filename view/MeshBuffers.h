#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <memory>

#include "mesh/Mesh.h"
#include "view/Renderer.h"

// A mesh on the GL side: one vertex buffer (position and normal per vertex,
// interleaved) and one index buffer of triangles, uploaded once and drawn
// with glDrawElements from client arrays (GL 1.5 buffer objects, reached
// through the current context). Made and deleted with its context current.
class MeshBuffers final : public BodyGeometry {
public:
    explicit MeshBuffers(const Mesh& Shape);
    ~MeshBuffers() override;
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    void draw() const override;
    std::size_t indexCount() const { return Indices; }

    // Deletes the buffers now (the context current), or only forgets them
    // once their context is gone.
    void release(bool ContextAlive);

private:
    GLuint Vertices = 0;
    GLuint Triangles = 0;
    std::size_t Indices = 0;
};

// The buffers of Shape in the current context: uploaded on its first use,
// then kept, so a shape is uploaded once however often it comes back. The
// last few meshes are kept; the others go when the context goes or when
// releaseMeshBuffers runs.
const MeshBuffers& meshBuffers(const std::shared_ptr<const Mesh>& Shape);
// With the context current: deletes every mesh's buffers (the view's release).
void releaseMeshBuffers();
// Uploads done so far, for the tests of "once per shape".
unsigned long long meshUploads();
