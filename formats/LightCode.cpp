/*
 * Writes the OpenGL code that turns this program's starting light into the given one, listing only
 * the settings that differ. lightCode compares the settings one by one with a default
 * LightSettings and collects two texts side by side, array definitions and GL calls. Vector
 * settings add to both through arrayLine, scalars and flags only to the calls. The result is a
 * comment saying where the code belongs, then the arrays, then the calls that use them.
 */
#include "formats/LightCode.h"

#include "material/MaterialCode.h"

#include <cstddef>

namespace {

// Count is deduced from the array, so the size in the brackets always matches the number of values
// written.
template <std::size_t Count>
std::string arrayLine(const char* name, const std::array<float, Count>& values)
{
    std::string line = "static const GLfloat ";
    line += name;
    line += "[" + std::to_string(Count) + "] = {";
    for (std::size_t i = 0; i < Count; ++i)
        line += floatLiteral(values[i]) + (i + 1 < Count ? ", " : "");
    return line + "};\n";
}

} // namespace

std::string lightCode(const LightSettings& light)
{
    // A default-constructed LightSettings serves as the baseline, so changing its defaults also
    // changes which settings are written out.
    const LightSettings own;
    std::string arrays;
    std::string calls;
    // Adds the definition and its call together. The name passed here must be the one the call
    // text uses, or the generated code will not compile.
    const auto array = [&](const char* name, const auto& values, const std::string& call) {
        arrays += arrayLine(name, values);
        calls += call;
    };
    const auto flag = [&](const char* pname, bool on) {
        calls += std::string("glLightModeli(") + pname + ", " + (on ? "1" : "0") + ");\n";
    };
    const auto scalar = [&](const char* pname, float value) {
        calls += std::string("glLightf(GL_LIGHT0, ") + pname + ", " + floatLiteral(value) + ");\n";
    };

    if (light.sceneAmbient != own.sceneAmbient)
        array("lightModelAmbient", light.sceneAmbient, "glLightModelfv(GL_LIGHT_MODEL_AMBIENT, lightModelAmbient);\n");
    if (light.localViewer != own.localViewer)
        flag("GL_LIGHT_MODEL_LOCAL_VIEWER", light.localViewer);
    if (light.twoSided != own.twoSided)
        flag("GL_LIGHT_MODEL_TWO_SIDE", light.twoSided);
    // A light that moves with the bodies is given in their frame: even at
    // this program's values it is not the light this program starts with.
    const bool otherFrame = light.movesWithBodies != own.movesWithBodies;
    // OpenGL transforms the position and the spot direction by the model-view matrix current at
    // the call. The same numbers therefore mean another light in another frame, and both are
    // written whenever the frame differs.
    if (otherFrame || light.position != own.position)
        array("lightPosition", light.position, "glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);\n");
    if (otherFrame || light.spotDirection != own.spotDirection)
        array("spotDirection", light.spotDirection, "glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDirection);\n");
    if (light.ambient != own.ambient)
        array("lightAmbient", light.ambient, "glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);\n");
    if (light.diffuse != own.diffuse)
        array("lightDiffuse", light.diffuse, "glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);\n");
    if (light.specular != own.specular)
        array("lightSpecular", light.specular, "glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);\n");
    if (light.spotExponent != own.spotExponent)
        scalar("GL_SPOT_EXPONENT", light.spotExponent);
    if (light.spotCutoff != own.spotCutoff)
        scalar("GL_SPOT_CUTOFF", light.spotCutoff);
    if (light.constantAttenuation != own.constantAttenuation)
        scalar("GL_CONSTANT_ATTENUATION", light.constantAttenuation);
    if (light.linearAttenuation != own.linearAttenuation)
        scalar("GL_LINEAR_ATTENUATION", light.linearAttenuation);
    if (light.quadraticAttenuation != own.quadraticAttenuation)
        scalar("GL_QUADRATIC_ATTENUATION", light.quadraticAttenuation);

    std::string comment;
    // Testing the calls is enough, since an array is never added without one. A change of frame
    // alone also gets past this test, because it forces the position and the spot direction out.
    if (calls.empty())
        comment = "/* light: as material-settings starts with it; nothing to change */\n";
    else if (light.movesWithBodies)
        comment = "/* light: where it differs from material-settings' own; give it after the bodies' own transform, "
                  "so it moves with them */\n";
    else
        comment = "/* light: where it differs from material-settings' own; give it while the model-view matrix is "
                  "the identity, so it stays with the viewer */\n";
    if (light.twoSided)
        comment += "/* two-sided: give the material for GL_FRONT_AND_BACK and draw the back faces "
                   "(glDisable(GL_CULL_FACE)) to see them lit */\n";
    // The arrays go before the calls, because C needs them declared before they are used.
    return comment + arrays + calls;
}
