#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "material/Material.h"

// Copied material (or light) code built by the real C and C++ compilers. Checks that the
// text compiles inside a function against the system's <GL/gl.h>, then runs
// it with the two material calls recorded instead of made, and returns what
// they received: one line per call, face, parameter and the bits of every
// value in hex.
namespace CompiledMaterialCode {

inline const char* const Recorder = R"(#include <GL/gl.h>
#include <stdio.h>
#include <string.h>
static void recordfv(GLenum face, GLenum pname, const GLfloat* params)
{
    int i;
    printf("%x %x", (unsigned)face, (unsigned)pname);
    for (i = 0; i < 4; ++i) {
        unsigned bits;
        memcpy(&bits, &params[i], sizeof bits);
        printf(" %08x", bits);
    }
    printf("\n");
}
static void recordi(GLenum face, GLenum pname, GLint param)
{
    printf("%x %x %d\n", (unsigned)face, (unsigned)pname, (int)param);
}
#define glMaterialfv(face, pname, params) recordfv(face, pname, params)
#define glMateriali(face, pname, param) recordi(face, pname, param)
)";

inline bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << " failed:\n" << process.readAllStandardError().toStdString();
    return ok;
}

inline void Write(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

// The same for the copied light code: the light and light-model calls.
inline const char* const LightRecorder = R"(#include <GL/gl.h>
#include <stdio.h>
#include <string.h>
static void printFloats(const GLfloat* params, int count)
{
    int i;
    for (i = 0; i < count; ++i) {
        unsigned bits;
        memcpy(&bits, &params[i], sizeof bits);
        printf(" %08x", bits);
    }
    printf("\n");
}
static void recordModelfv(GLenum pname, const GLfloat* params)
{
    printf("model %x", (unsigned)pname);
    printFloats(params, 4);
}
static void recordModeli(GLenum pname, GLint param)
{
    printf("model %x %d\n", (unsigned)pname, (int)param);
}
static void recordLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    printf("light %x %x", (unsigned)light, (unsigned)pname);
    printFloats(params, pname == GL_SPOT_DIRECTION ? 3 : 4);
}
static void recordLightf(GLenum light, GLenum pname, GLfloat param)
{
    printf("light %x %x", (unsigned)light, (unsigned)pname);
    printFloats(&param, 1);
}
#define glLightModelfv(pname, params) recordModelfv(pname, params)
#define glLightModeli(pname, param) recordModeli(pname, param)
#define glLightfv(light, pname, params) recordLightfv(light, pname, params)
#define glLightf(light, pname, param) recordLightf(light, pname, param)
)";

// What the calls of Code received, run once as C and once as C++ (both
// must agree), with the calls Recorder (a C text) defines recorded; empty
// when the code does not build.
inline std::string Calls(const std::string& code, const char* recorder = Recorder)
{
    QTemporaryDir dir;
    const std::string inFunction = "void setMaterial(void)\n{\n" + code + "}\n";
    // Against the real prototypes: no warnings allowed.
    Write(dir.filePath("plain.c"), "#include <GL/gl.h>\n" + inFunction);
    Write(dir.filePath("plain.cpp"), "#include <GL/gl.h>\n" + inFunction);
    const QStringList strict = {"-Wall", "-Wextra", "-Werror", "-pedantic", "-fsyntax-only"};
    if (!Run(QStringLiteral(MS_C_COMPILER), strict + QStringList{"-std=c99", dir.filePath("plain.c")}) ||
        !Run(QStringLiteral(MS_CXX_COMPILER), strict + QStringList{"-std=c++98", dir.filePath("plain.cpp")}))
        return {};

    const std::string program = recorder + inFunction + "int main(void)\n{\n    setMaterial();\n    return 0;\n}\n";
    Write(dir.filePath("run.c"), program);
    Write(dir.filePath("run.cpp"), program);
    QByteArray fromC, fromCxx;
    if (!Run(QStringLiteral(MS_C_COMPILER), {"-std=c99", "-o", dir.filePath("run-c"), dir.filePath("run.c")}) ||
        !Run(dir.filePath("run-c"), {}, &fromC) ||
        !Run(QStringLiteral(MS_CXX_COMPILER), {"-o", dir.filePath("run-cxx"), dir.filePath("run.cpp")}) ||
        !Run(dir.filePath("run-cxx"), {}, &fromCxx))
        return {};
    EXPECT_EQ(fromC, fromCxx);
    return fromC.toStdString();
}

// The same record for a material as the view applies it.
inline std::string Expected(const TMaterial& m)
{
    char line[128];
    std::string text;
    auto colour = [&](GLenum pname, const float(&v)[4]) {
        std::uint32_t bits[4];
        std::memcpy(bits, v, sizeof bits);
        std::snprintf(line, sizeof line, "%x %x %08x %08x %08x %08x\n", GL_FRONT, pname, bits[0], bits[1], bits[2],
                      bits[3]);
        text += line;
    };
    colour(GL_AMBIENT, m.Ambient);
    colour(GL_DIFFUSE, m.Diffuse);
    colour(GL_SPECULAR, m.Specular);
    std::snprintf(line, sizeof line, "%x %x %d\n", GL_FRONT, GL_SHININESS, int(m.Shininess));
    text += line;
    colour(GL_EMISSION, m.Emission);
    return text;
}

} // namespace CompiledMaterialCode
