/*
 * Writes GLSL source that lights a material as the fixed-function pipeline does, either as a lone
 * function or as a vertex and fragment pair. Material and light become named constants, followed
 * by a function that uses those names, so the two blocks must stay together and in that order.
 * Small helpers supply what differs between dialects, and lightingProgram joins the pieces,
 * putting the lighting block into the stage that the rate selects. Choices such as spot,
 * attenuation and two-sidedness are made while the text is built, so another kind of light needs
 * new text. The last two functions supply the matrix side: a light carried into eye space and the
 * starting camera.
 */
#include "shaders/LightingShader.h"

#include "material/MaterialCode.h"
#include "material/MaterialNumbers.h"
#include "shaders/LightingModel.h"

namespace {

// Reads count floats from values, and count must be at least 1: the closing bracket is written
// with the last value, so a count of 0 would leave it open.
std::string vec(const float* values, int count)
{
    std::string text = "vec" + std::to_string(count) + "(";
    for (int i = 0; i < count; ++i)
        text += glslFloat(values[i]) + (i + 1 < count ? ", " : ")");
    return text;
}

std::string constant(const char* type, const char* name, const std::string& value)
{
    return std::string("const ") + type + " " + name + " = " + value + ";\n";
}

// Declares every name that the text from function reads, so a name changed here must change there
// too. With Uniform placement only the position and the spot direction are left for the caller to
// set, in eye space; the rest stays fixed in the source.
std::string constants(const TMaterial& m, const LightSettings& light, LightPlacement placement)
{
    std::string text;
    text += constant("vec4", "materialAmbient", vec(m.Ambient, 4));
    text += constant("vec4", "materialDiffuse", vec(m.Diffuse, 4));
    text += constant("vec4", "materialSpecular", vec(m.Specular, 4));
    text += constant("vec4", "materialEmission", vec(m.Emission, 4));
    text += constant("float", "materialShininess", glslFloat(float(m.Shininess)));
    text += "// Light 0 in eye space: w = 0 a direction towards the light, otherwise a position.\n";
    if (placement == LightPlacement::Uniform)
        text += "uniform vec4 lightPosition;\n";
    else
        text += constant("vec4", "lightPosition", vec(light.position.data(), 4));
    text += constant("vec4", "lightAmbient", vec(light.ambient.data(), 4));
    text += constant("vec4", "lightDiffuse", vec(light.diffuse.data(), 4));
    text += constant("vec4", "lightSpecular", vec(light.specular.data(), 4));
    // The order matters: the generated function reads these as x, y and z.
    const float attenuation[3] = {light.constantAttenuation, light.linearAttenuation, light.quadraticAttenuation};
    text += "// Constant, linear and quadratic.\n";
    text += constant("vec3", "lightAttenuation", vec(attenuation, 3));
    if (placement == LightPlacement::Uniform)
        text += "uniform vec3 lightSpotDirection;\n";
    else
        text += constant("vec3", "lightSpotDirection", vec(light.spotDirection.data(), 3));
    text += constant("float", "lightSpotExponent", glslFloat(light.spotExponent));
    text += "// The cosine of the spot's cut-off of " + glslFloat(light.spotCutoff) + " degrees.\n";
    // The cosine comes from the function the CPU version uses, so both compare against the same
    // number, and the shader need not compute it for each point.
    text += constant("float", "lightSpotCosCutoff", glslFloat(spotCosCutoff(light)));
    text += "// The light model: the scene's ambient light; the viewer ";
    text += light.localViewer ? "is local" : "is at infinity";
    text += light.twoSided ? "; back faces are lit with their normal turned round.\n" : "; one-sided.\n";
    text += constant("vec4", "sceneAmbient", vec(light.sceneAmbient.data(), 4));
    return text;
}

// Only the terms this light needs are written. The choice between direction and position is
// therefore fixed in the text, even when lightPosition is a uniform: a program made for w = 0
// ignores a position set later, and one made for a position divides by w, so a w of 0 must not be
// given to it.
std::string function(const LightSettings& light)
{
    std::string text = "\nvec4 fixedFunctionLighting(vec3 eyePosition, vec3 eyeNormal)\n{\n";
    text += "    vec3 n = normalize(eyeNormal);\n";
    if (light.isDirectional()) {
        text += "    vec3 toLight = normalize(lightPosition.xyz);\n";
    } else {
        text += "    vec3 lightVector = lightPosition.xyz / lightPosition.w - eyePosition;\n";
        text += "    float lightDistance = length(lightVector);\n";
        text += "    vec3 toLight = normalize(lightVector);\n";
    }
    text += "    float factor = 1.0;\n";
    // The text uses lightDistance, which is declared in the positional branch alone. That holds
    // because isAttenuated is false for a directional light; loosening that test would produce a
    // shader that does not compile.
    if (isAttenuated(light))
        text += "    factor = 1.0 / (lightAttenuation.x + lightAttenuation.y * lightDistance\n"
                "                    + lightAttenuation.z * lightDistance * lightDistance);\n";
    if (isSpot(light)) {
        text += "    float spotDot = dot(-toLight, normalize(lightSpotDirection));\n";
        // Inside the cone spotDot > 0, so pow is defined even for exponent 0.
        text += "    factor *= spotDot > lightSpotCosCutoff ? pow(spotDot, lightSpotExponent) : 0.0;\n";
    }
    text += light.localViewer ? "    vec3 toViewer = normalize(-eyePosition);\n"
                              : "    vec3 toViewer = vec3(0.0, 0.0, 1.0);\n";
    text += "    vec3 halfVector = normalize(toLight + toViewer);\n";
    text += "    float nDotL = dot(n, toLight);\n";
    text += "    float nDotH = max(dot(n, halfVector), 0.0);\n";
    text += "    // No highlight where the light does not fall; and GL takes 0^0 as 1,\n"
            "    // where GLSL leaves pow(0.0, 0.0) undefined.\n";
    text += "    float highlight = nDotL <= 0.0 ? 0.0\n"
            "                    : (materialShininess == 0.0 ? 1.0 : pow(nDotH, materialShininess));\n";
    text += "    vec3 lit = materialAmbient.rgb * lightAmbient.rgb\n"
            "             + max(nDotL, 0.0) * materialDiffuse.rgb * lightDiffuse.rgb\n"
            "             + highlight * materialSpecular.rgb * lightSpecular.rgb;\n";
    text += "    vec3 colour = materialEmission.rgb + materialAmbient.rgb * sceneAmbient.rgb + factor * lit;\n";
    text += "    // Clamped as the pipeline clamps; the alpha is the diffuse alpha alone.\n";
    text += "    return vec4(clamp(colour, 0.0, 1.0), clamp(materialDiffuse.a, 0.0, 1.0));\n}\n";
    return text;
}

std::string versionLines(GlslDialect dialect)
{
    switch (dialect) {
    case GlslDialect::Compatibility110:
        return "#version 110\n";
    case GlslDialect::Core330:
        return "#version 330 core\n";
    case GlslDialect::Es300:
        return "#version 300 es\n";
    case GlslDialect::Vulkan450:
        return "#version 450\n";
    }
    // Reached only with a value outside the enumeration; the text then has no version line.
    return {};
}

// A value handed from the vertex to the fragment stage: "out" where the
// vertex stage declares it, "in" where the fragment stage does.
std::string varying(GlslDialect dialect, bool vertexStage, int location, const char* type, const char* name)
{
    std::string qualifier;
    if (dialect == GlslDialect::Compatibility110)
        qualifier = "varying";
    else
        qualifier = vertexStage ? "out" : "in";
    // Vulkan matches the stages by location, the other dialects by name. Both stages must
    // therefore pass the same location, type and name: location 1 in the vertex stage gives
    // "layout(location = 1) out vec4 backColour;", and the fragment stage the same with "in".
    if (dialect == GlslDialect::Vulkan450)
        qualifier = "layout(location = " + std::to_string(location) + ") " + qualifier;
    return qualifier + " " + type + " " + name + ";\n";
}

// GLSL 1.10 needs no declarations here, as its gl_ attributes and matrices are built in. For the
// others the caller supplies positions at attribute 0 and normals at attribute 1.
std::string vertexInputs(GlslDialect dialect)
{
    switch (dialect) {
    case GlslDialect::Compatibility110:
        return {};
    case GlslDialect::Core330:
    case GlslDialect::Es300:
        return "layout(location = 0) in vec3 position;\n"
               "layout(location = 1) in vec3 normal;\n"
               "uniform mat4 modelViewMatrix;\n"
               "uniform mat4 projectionMatrix;\n"
               "uniform mat3 normalMatrix;\n";
    case GlslDialect::Vulkan450:
        // By the std140 rules the matrices start at bytes 0, 64 and 128, and the last takes 3 * 16
        // = 48 bytes, so the caller's buffer needs 176. Nine tightly packed floats for
        // normalMatrix would be misread.
        return "layout(location = 0) in vec3 position;\n"
               "layout(location = 1) in vec3 normal;\n"
               "// std140: each column of normalMatrix takes 16 bytes.\n"
               "layout(std140, set = 0, binding = 0) uniform Matrices {\n"
               "    mat4 modelViewMatrix;\n"
               "    mat4 projectionMatrix;\n"
               "    mat3 normalMatrix;\n"
               "};\n";
    }
    return {};
}

// The start of the vertex shader's main: eye (a vec4) and eyeNormal.
std::string vertexEyeSpace(GlslDialect dialect)
{
    if (dialect == GlslDialect::Compatibility110)
        return "    vec4 eye = gl_ModelViewMatrix * gl_Vertex;\n"
               "    vec3 eyeNormal = gl_NormalMatrix * gl_Normal;\n";
    return "    vec4 eye = modelViewMatrix * vec4(position, 1.0);\n"
           "    vec3 eyeNormal = normalMatrix * normal;\n";
}

// Outside GLSL 1.10 this reads the variable eye, so it must follow vertexEyeSpace in the same
// main.
std::string vertexPosition(GlslDialect dialect)
{
    if (dialect == GlslDialect::Compatibility110)
        return "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n";
    return "    gl_Position = projectionMatrix * eye;\n";
}

// GLSL 1.10 writes to the built-in gl_FragColor instead. The name declared here is the one
// fragmentWrite assigns, so both must treat the dialects alike.
std::string fragmentOutput(GlslDialect dialect)
{
    if (dialect == GlslDialect::Compatibility110)
        return {};
    return "layout(location = 0) out vec4 fragColour;\n";
}

// Value is a GLSL expression. It is stored in a variable first, so that the alpha test and the
// output use one result and a call to the lighting function runs once.
std::string fragmentWrite(GlslDialect dialect, const char* value)
{
    // The view's alpha test (greater than 0), which core profiles lack.
    std::string text = std::string("    vec4 colour = ") + value + ";\n    if (colour.a <= 0.0)\n        discard;\n";
    return text +
           (dialect == GlslDialect::Compatibility110 ? "    gl_FragColor = colour;\n" : "    fragColour = colour;\n");
}

// What must be a single line, as it ends up behind a "//". The precision line is needed because an
// ES fragment shader has no default precision for float, and it has to stand before the first
// float declaration, so the header comes first in each stage.
std::string header(const TMaterial& material, GlslDialect dialect, const char* what)
{
    const std::string comment = materialCodeComment(materialNumbers(material)) + "\n";
    // GLSL ES takes nothing before its #version line, not even a comment.
    if (dialect == GlslDialect::Es300)
        return versionLines(dialect) + comment + "// " + what + "\nprecision highp float;\n";
    return comment + versionLines(dialect) + "// " + what + "\n";
}

} // namespace

std::string glslFloat(float value)
{
    // The copied code's literal without its "f" (GLSL 1.10 has no suffix):
    // always with a point or an exponent, so it is a float.
    std::string text = floatLiteral(value);
    // Drops the last character whatever it is, so this relies on floatLiteral ending its text with
    // the suffix: "1.0f" becomes "1.0".
    text.pop_back();
    return text;
}

// The result has no version line and no main, so it can be pasted into another shader. Constant
// placement keeps it free of uniforms the receiving program would have to set.
std::string lightingFunction(const TMaterial& material, const LightSettings& light)
{
    std::string text = materialCodeComment(materialNumbers(material)) + "\n";
    text += "// OpenGL's fixed-function lighting of this material under light 0, for eye-space\n"
            "// values; back faces of a two-sided light model pass their normal turned round.\n";
    return text + constants(material, light, LightPlacement::Constant) + function(light);
}

GlslProgram lightingProgram(const TMaterial& material, const LightSettings& light, GlslDialect dialect,
                            LightingRate rate, LightPlacement placement)
{
    GlslProgram program;
    std::string& vs = program.vertex;
    std::string& fs = program.fragment;
    // Goes into one stage only, the vertex stage when lighting per vertex and the fragment stage
    // otherwise, so the light's uniforms, if there are any, are declared there alone.
    const std::string lighting = constants(material, light, placement) + function(light);
    if (rate == LightingRate::PerVertex) {
        vs = header(material, dialect, "Vertex stage: OpenGL's fixed-function lighting per vertex.");
        vs += vertexInputs(dialect);
        vs += varying(dialect, true, 0, "vec4", "frontColour");
        // The fragment stage declares backColour under the same condition; if the two tests
        // differed, an input could be left without a matching output.
        if (light.twoSided)
            vs += varying(dialect, true, 1, "vec4", "backColour");
        vs += lighting + "\nvoid main()\n{\n" + vertexEyeSpace(dialect);
        vs += "    vec3 eyePosition = eye.xyz / eye.w;\n";
        vs += "    frontColour = fixedFunctionLighting(eyePosition, eyeNormal);\n";
        // A vertex may belong to front and back faces alike and the vertex stage cannot tell
        // which, so both colours are computed and the fragment stage picks one by gl_FrontFacing.
        if (light.twoSided)
            vs += "    backColour = fixedFunctionLighting(eyePosition, -eyeNormal);\n";
        vs += vertexPosition(dialect) + "}\n";

        fs = header(material, dialect, "Fragment stage: the colours lit per vertex, interpolated.");
        fs += varying(dialect, false, 0, "vec4", "frontColour");
        if (light.twoSided)
            fs += varying(dialect, false, 1, "vec4", "backColour");
        fs += fragmentOutput(dialect) + "\nvoid main()\n{\n";
        fs += fragmentWrite(dialect, light.twoSided ? "gl_FrontFacing ? frontColour : backColour" : "frontColour");
        fs += "}\n";
    } else {
        vs = header(material, dialect, "Vertex stage: eye-space position and normal for lighting per pixel.");
        vs += vertexInputs(dialect);
        vs += varying(dialect, true, 0, "vec3", "vertexEyePosition");
        vs += varying(dialect, true, 1, "vec3", "vertexEyeNormal");
        vs += "\nvoid main()\n{\n" + vertexEyeSpace(dialect);
        // The normal is handed over without normalising. Interpolation shortens it anyway: halfway
        // between (1, 0, 0) and (0, 1, 0) it is (0.5, 0.5, 0), about 0.71 long. The lighting
        // function normalises it for each pixel.
        vs += "    vertexEyePosition = eye.xyz / eye.w;\n    vertexEyeNormal = eyeNormal;\n";
        vs += vertexPosition(dialect) + "}\n";

        fs = header(material, dialect, "Fragment stage: OpenGL's fixed-function lighting per pixel.");
        fs += varying(dialect, false, 0, "vec3", "vertexEyePosition");
        fs += varying(dialect, false, 1, "vec3", "vertexEyeNormal");
        fs += fragmentOutput(dialect) + lighting + "\nvoid main()\n{\n";
        // Here the side is known before lighting, so one evaluation with the right normal is
        // enough, where the per-vertex program needs two.
        if (light.twoSided)
            fs += "    vec3 normal = gl_FrontFacing ? vertexEyeNormal : -vertexEyeNormal;\n";
        else
            fs += "    vec3 normal = vertexEyeNormal;\n";
        fs += fragmentWrite(dialect, "fixedFunctionLighting(vertexEyePosition, normal)");
        fs += "}\n";
    }
    return program;
}

// ModelView is column by column, as GL stores it: row r of column c is m[4 * c + r]. The light
// passed in is left alone and a changed copy returned.
LightSettings lightInEyeSpace(const LightSettings& light, const std::array<float, 16>& modelView)
{
    LightSettings eye = light;
    const auto& m = modelView;
    // The light's w multiplies the translation, so a position is moved and a direction only
    // turned. With startCamera, (1, 1, 1, 0) becomes (-1, 1, -1, 0), but (1, 1, 1, 1) becomes (-1,
    // 1, -9, 1).
    for (int r = 0; r < 4; ++r)
        eye.position[r] = m[r] * light.position[0] + m[4 + r] * light.position[1] + m[8 + r] * light.position[2] +
                          m[12 + r] * light.position[3];
    // The spot direction has no w, so the translation column is left out.
    for (int r = 0; r < 3; ++r)
        eye.spotDirection[r] =
            m[r] * light.spotDirection[0] + m[4 + r] * light.spotDirection[1] + m[8 + r] * light.spotDirection[2];
    // The values are in eye space now; with the flag still set, code that goes by it would apply
    // the turn a second time.
    eye.movesWithBodies = false;
    return eye;
}

// Stored column by column, the layout lightInEyeSpace reads. The point (1, 2, 3) lands at (-1, 2,
// -11), and the origin 8 units in front of the viewer, who looks along negative z.
std::array<float, 16> startCamera()
{
    // gluLookAt((0, 0, -8), (0, 0, 0), (0, 1, 0)): x and z turned round, then
    // 8 units along the line of sight.
    return {-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -8.0f, 1.0f};
}
