/*
 * Sends a LightSettings to GL light 0 and the light model, and remembers the last one sent
 * together with its context. applyLight compares new settings with that record to leave out calls,
 * then replaces the record; lightDiffers reads the same record to tell whether anything has
 * changed. placeLight sends position and direction alone and leaves the record as it was.
 */
#include "view/Light.h"

#include <QOpenGLContext>

#include <GL/gl.h>

namespace {

// What applyLight last gave which context. A context it never saw has the
// design's light (setFixedRenderState gives it at the start); for light 0's
// other parameters the design's values are GL's initial ones.
const QOpenGLContext* LightContext = nullptr;
LightSettings LightInContext;

const LightSettings& lightInCurrentContext()
{
    static const LightSettings design;
    return QOpenGLContext::currentContext() == LightContext ? LightInContext : design;
}

GLint flag(bool On)
{
    return On ? 1 : 0;
}

} // namespace

void placeLight(const LightSettings& Light)
{
    glLightfv(GL_LIGHT0, GL_POSITION, Light.position.data());
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, Light.spotDirection.data());
}

void applyLight(const LightSettings& Light)
{
    const LightSettings has = lightInCurrentContext();
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Light.sceneAmbient.data());
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, flag(Light.localViewer));
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, flag(Light.twoSided));
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Sent without a comparison, because GL transforms both by the model-view matrix of the
    // moment: equal numbers under another matrix place the light elsewhere.
    placeLight(Light);
    // From here on a call is made only for a value that changed: if spotCutoff goes from 45 to 30
    // and the rest stays, one glLightf runs.
    if (Light.ambient != has.ambient)
        glLightfv(GL_LIGHT0, GL_AMBIENT, Light.ambient.data());
    if (Light.diffuse != has.diffuse)
        glLightfv(GL_LIGHT0, GL_DIFFUSE, Light.diffuse.data());
    if (Light.specular != has.specular)
        glLightfv(GL_LIGHT0, GL_SPECULAR, Light.specular.data());
    if (Light.spotExponent != has.spotExponent)
        glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, Light.spotExponent);
    if (Light.spotCutoff != has.spotCutoff)
        glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, Light.spotCutoff);
    if (Light.constantAttenuation != has.constantAttenuation)
        glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, Light.constantAttenuation);
    if (Light.linearAttenuation != has.linearAttenuation)
        glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, Light.linearAttenuation);
    if (Light.quadraticAttenuation != has.quadraticAttenuation)
        glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, Light.quadraticAttenuation);
    // Context and settings are stored as a pair, since the settings mean nothing for another
    // context.
    LightContext = QOpenGLContext::currentContext();
    LightInContext = Light;
}

bool lightDiffers(const LightSettings& Light)
{
    return Light != lightInCurrentContext();
}
