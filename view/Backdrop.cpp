#include "view/Backdrop.h"

#include <QOpenGLContext>

#include <map>

#include "view/TextureLoader.h"

namespace {

struct BackdropImage {
    BmpTexels texels; // until made a texture
    GLuint texture = 0;
};

// The textures belong to one context; a new context (the view made again,
// a test's own) makes them anew from what is kept.
struct BackdropTextures {
    const QOpenGLContext* context = nullptr;
    GLuint checkerboard = 0;
    std::map<QString, BackdropImage> images;
};

BackdropTextures& textures()
{
    static BackdropTextures kept;
    const QOpenGLContext* current = QOpenGLContext::currentContext();
    if (kept.context != current) {
        // Those of a context gone went with it; the texels of a picture
        // made a texture are not kept, so it shows as none until read again.
        kept.context = current;
        kept.checkerboard = 0;
        for (auto it = kept.images.begin(); it != kept.images.end();)
            it = it->second.texels.Rgba.empty() ? kept.images.erase(it) : std::next(it);
        for (auto& [path, image] : kept.images)
            image.texture = 0;
    }
    return kept;
}

GLuint checkerboardTexture()
{
    BackdropTextures& kept = textures();
    if (!kept.checkerboard) {
        kept.checkerboard = uploadTexture(checkerboardTexels());
        // Sharp squares, however large the backdrop is drawn.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    return kept.checkerboard;
}

GLuint imageTexture(const QString& Path)
{
    BackdropTextures& kept = textures();
    const auto found = kept.images.find(Path);
    if (found == kept.images.end())
        return 0;
    BackdropImage& image = found->second;
    if (!image.texture && !image.texels.Rgba.empty()) {
        image.texture = uploadTexture(image.texels);
        image.texels = {};
    }
    return image.texture;
}

// The picture's quad, as the frame draws it.
void quad(bool Textured)
{
    glBegin(GL_QUADS);
    if (Textured)
        glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-5.0f, -5.0f, 3.0f);
    if (Textured)
        glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-5.0f, 5.0f, 3.0f);
    if (Textured)
        glTexCoord2f(1.0f, 1.0f);
    glVertex3f(5.0f, 5.0f, 3.0f);
    if (Textured)
        glTexCoord2f(1.0f, 0.0f);
    glVertex3f(5.0f, -5.0f, 3.0f);
    glEnd();
}

void texturedQuad(GLuint Texture)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture);
    quad(true);
    glDisable(GL_TEXTURE_2D);
}

} // namespace

BmpTexels checkerboardTexels(int Squares, int Side)
{
    BmpTexels texels;
    texels.Width = texels.Height = Squares * Side;
    texels.Rgba.resize(std::size_t(texels.Width) * texels.Height * 4);
    for (int y = 0; y < texels.Height; ++y)
        for (int x = 0; x < texels.Width; ++x) {
            const bool light = ((x / Side) + (y / Side)) % 2 == 0;
            std::uint8_t* texel = &texels.Rgba[(std::size_t(y) * texels.Width + x) * 4];
            texel[0] = texel[1] = texel[2] = light ? 204 : 102;
            texel[3] = 255;
        }
    return texels;
}

void setBackdropImage(const QString& Path, BmpTexels Texels)
{
    BackdropImage& image = textures().images[Path];
    if (image.texture)
        glDeleteTextures(1, &image.texture);
    image = BackdropImage{std::move(Texels), 0};
}

bool hasBackdropImage(const QString& Path)
{
    return textures().images.contains(Path);
}

void drawOtherBackdrop(const BackdropSettings& Backdrop)
{
    glDisable(GL_LIGHTING);
    switch (Backdrop.kind) {
    case BackdropKind::Picture: // the frame's own
    case BackdropKind::None:
        break;
    case BackdropKind::PlainColour:
        glColor3f(Backdrop.colour[0], Backdrop.colour[1], Backdrop.colour[2]);
        quad(false);
        // The design never sets a colour: the picture is modulated with white.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        break;
    case BackdropKind::Checkerboard:
        texturedQuad(checkerboardTexture());
        break;
    case BackdropKind::ImageFile:
        if (const GLuint texture = imageTexture(Backdrop.imageFile))
            texturedQuad(texture);
        break;
    }
    glEnable(GL_LIGHTING);
}
