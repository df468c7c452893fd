#pragma once

#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <cmath>
#include <numbers>
#include <string>

#include "mesh/Mesh.h"
#include "scene/Scene.h"

// What the GL tests of the generated programs share: building a program, a
// sphere, and light 0 set through fixed function.
namespace GlslTestSupport {

// The program of the two stages, or 0 with the driver's log in Log.
inline GLuint buildProgram(QOpenGLFunctions& gl, const std::string& vertex, const std::string& fragment,
                           std::string& log, bool bindAttributes = false)
{
    GLuint stages[2] = {};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const std::string* texts[2] = {&vertex, &fragment};
    const GLuint program = gl.glCreateProgram();
    for (int i = 0; i < 2; ++i) {
        stages[i] = gl.glCreateShader(kinds[i]);
        const char* source = texts[i]->c_str();
        gl.glShaderSource(stages[i], 1, &source, nullptr);
        gl.glCompileShader(stages[i]);
        GLint ok = 0;
        gl.glGetShaderiv(stages[i], GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char text[4096] = {};
            gl.glGetShaderInfoLog(stages[i], sizeof text, nullptr, text);
            log += std::string(i == 0 ? "vertex: " : "fragment: ") + text;
        }
        gl.glAttachShader(program, stages[i]);
    }
    if (bindAttributes) {
        gl.glBindAttribLocation(program, 0, "position");
        gl.glBindAttribLocation(program, 1, "normal");
    }
    gl.glLinkProgram(program);
    for (const GLuint stage : stages)
        gl.glDeleteShader(stage);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char text[4096] = {};
        gl.glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log += std::string("link: ") + text;
        gl.glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A UV sphere about the origin, outward normals, counter-clockwise outside.
inline Mesh sphere(float radius, int rings = 48, int segments = 64)
{
    Mesh mesh;
    for (int i = 0; i <= rings; ++i) {
        const double theta = std::numbers::pi * i / rings;
        for (int j = 0; j <= segments; ++j) {
            const double phi = 2 * std::numbers::pi * j / segments;
            const Mesh::Point n{float(std::sin(theta) * std::sin(phi)), float(-std::cos(theta)),
                                float(std::sin(theta) * std::cos(phi))};
            mesh.normals.push_back(n);
            mesh.positions.push_back({n[0] * radius, n[1] * radius, n[2] * radius});
        }
    }
    const auto at = [segments](int i, int j) { return std::uint32_t(i * (segments + 1) + j); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // Ring i is below ring i + 1; j runs from +z towards +x.
            mesh.triangles.insert(mesh.triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            mesh.triangles.insert(mesh.triangles.end(), {at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return mesh;
}

// The mesh in immediate mode, as the view sends the drops.
inline void drawImmediate(const Mesh& mesh)
{
    glBegin(GL_TRIANGLES);
    for (const std::uint32_t index : mesh.triangles) {
        glNormal3fv(mesh.normals[index].data());
        glVertex3fv(mesh.positions[index].data());
    }
    glEnd();
}

// Light 0 and the light model through fixed function, given while the
// model-view matrix is the identity: in eye space.
inline void applyLight(const LightSettings& light)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light.position.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, light.ambient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light.diffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, light.specular.data());
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, light.spotDirection.data());
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, light.spotExponent);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, light.spotCutoff);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, light.linearAttenuation);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, light.sceneAmbient.data());
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, light.localViewer ? 1 : 0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, light.twoSided ? 1 : 0);
    glPopMatrix();
}

} // namespace GlslTestSupport
