/*
 * Gives the generated GLSL to outside tools and expects them to accept it. verdict() writes one
 * stage to a temporary directory and chooses the tools by dialect, and run() turns a tool's
 * outcome into text that is empty on success, so a failed comparison prints the tool's own
 * message. The files keep the same names from call to call, so calls that share a directory must
 * follow one another. The last test feeds in broken programs to show that the check can fail.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "shaders/LightingShader.h"
#include "tests/shaders/ShaderCases.h"

using namespace ShaderCases;

namespace {

// What a program says when it refuses: empty when it exits 0 without a
// warning.
std::string run(const char* program, const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    // Waits up to 60 seconds. A program that could not be started ends up here as well.
    if (!process.waitForFinished(60000))
        return std::string(program) + " did not finish";
    // Both channels are joined, so a message counts whichever one the tool writes to.
    const std::string output = (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        output.find("WARNING") != std::string::npos)
        return std::string(program) + " exit " + std::to_string(process.exitCode()) + ": " + output;
    return {};
}

// Returns void because ASSERT_TRUE needs it; a failure leaves this function but not its caller.
// The file is closed on return, so the text is on disk before a tool reads it.
void write(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

// glslang's verdict on one stage; for Vulkan, SPIR-V made by glslang and
// then checked by spirv-val.
std::string verdict(const QTemporaryDir& dir, const std::string& text, GlslDialect dialect, const char* stage)
{
    // glslang tells the stage from the file's extension, so stage has to be one it knows, such as
    // "vert" or "frag".
    const QString path = dir.filePath(QStringLiteral("shader.") + QLatin1String(stage));
    write(path, text);
    if (dialect != GlslDialect::Vulkan450)
        return run(MS_GLSLANG_VALIDATOR, {path});
    const QString spirv = dir.filePath(QStringLiteral("shader.spv"));
    // Removes the module of the call before, so that spirv-val cannot pass an old file if glslang
    // writes none.
    QFile::remove(spirv);
    // With -V glslang makes SPIR-V for Vulkan. Its complaint is returned at once, since there may
    // be no module to check.
    if (std::string errors = run(MS_GLSLANG_VALIDATOR, {QStringLiteral("-V"), path, QStringLiteral("-o"), spirv});
        !errors.empty())
        return errors;
    return run(MS_SPIRV_VAL, {spirv});
}

} // namespace

// Six lights, four dialects and two rates make 48 programs, or 96 stages. The 24 Vulkan stages
// take two tool runs each, so a pass starts 120 processes.
TEST(ShaderReaders, GlslangTakesEveryDialectStageAndLight)
{
    QTemporaryDir dir;
    const TMaterial material = randomMaterials(1).front();
    for (const NamedLight& light : lights())
        for (const GlslDialect dialect : Dialects)
            for (const LightingRate rate : Rates) {
                const GlslProgram program = lightingProgram(material, light.light, dialect, rate);
                EXPECT_EQ(verdict(dir, program.vertex, dialect, "vert"), "")
                    << dialectName(dialect) << ", " << light.name << "\n"
                    << program.vertex;
                EXPECT_EQ(verdict(dir, program.fragment, dialect, "frag"), "")
                    << dialectName(dialect) << ", " << light.name << "\n"
                    << program.fragment;
            }
}

// The copied function drops into a program of each dialect after its
// #version line.
TEST(ShaderReaders, TheLightingFunctionCompilesInEveryDialect)
{
    QTemporaryDir dir;
    // Entry 2 is the spot light. The function is generated once and the same text goes into each
    // host.
    const std::string function = lightingFunction(TMaterial{}, lights()[2].light);
    struct Host {
        GlslDialect dialect;
        const char* top;
        const char* main;
    };
    // Each host brings what its dialect asks of a fragment shader: ES 3.00 has no default float
    // precision there, and Vulkan wants a location on each input and output.
    const Host hosts[] = {
        {GlslDialect::Compatibility110, "#version 110\nvarying vec3 p;\nvarying vec3 n;\n",
         "void main()\n{\n    gl_FragColor = fixedFunctionLighting(p, n);\n}\n"},
        {GlslDialect::Core330, "#version 330 core\nin vec3 p;\nin vec3 n;\nout vec4 c;\n",
         "void main()\n{\n    c = fixedFunctionLighting(p, n);\n}\n"},
        {GlslDialect::Es300, "#version 300 es\nprecision highp float;\nin vec3 p;\nin vec3 n;\nout vec4 c;\n",
         "void main()\n{\n    c = fixedFunctionLighting(p, n);\n}\n"},
        {GlslDialect::Vulkan450,
         "#version 450\nlayout(location = 0) in vec3 p;\nlayout(location = 1) in vec3 n;\n"
         "layout(location = 0) out vec4 c;\n",
         "void main()\n{\n    c = fixedFunctionLighting(p, n);\n}\n"},
    };
    for (const Host& host : hosts)
        EXPECT_EQ(verdict(dir, std::string(host.top) + function + host.main, host.dialect, "frag"), "")
            << dialectName(host.dialect);
}

// The check itself refuses what it should: a program with a fault.
TEST(ShaderReaders, TheCheckRefusesABrokenProgram)
{
    QTemporaryDir dir;
    GlslProgram program = lightingProgram(TMaterial{}, LightSettings{}, GlslDialect::Vulkan450, LightingRate::PerPixel);
    // The fault is appended, so the #version line stays first and the generated text before it is
    // unchanged.
    EXPECT_NE(verdict(dir, program.fragment + "float broken = ;\n", GlslDialect::Vulkan450, "frag"), "");
    // Core profiles have no gl_Vertex.
    program = lightingProgram(TMaterial{}, LightSettings{}, GlslDialect::Core330, LightingRate::PerVertex);
    EXPECT_NE(verdict(dir, program.vertex + "vec4 v = gl_Vertex;\n", GlslDialect::Core330, "vert"), "");
}
