/*
 * Defines the GL and GLU functions named below inside the test program, so its calls arrive here
 * before they reach the library. While the recording flag is on, a call is first appended to a
 * shared list as its name and its arguments turned into doubles. The call then goes on to the
 * library whether or not the flag is on. Starting and stopping a recording switch that flag and
 * empty that list without a lock, so they belong on the thread that makes the GL calls.
 */
#include "tests/support/GLCallRecorder.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <dlfcn.h>

#include <cstdint>
#include <sstream>
#include <utility>

namespace {

bool Recording = false;
std::vector<GLCall> Calls;

std::vector<double> floats(const GLfloat* Values, int Count)
{
    // Copies the values, since the caller may reuse its array after the call. Float to double is
    // exact, so recorded calls can be compared with ==.
    return std::vector<double>(Values, Values + Count);
}

// The driver's own entry point of the same name.
template <class F>
F real(const char* Name)
{
    // RTLD_NEXT searches only the libraries loaded after this program. A plain lookup could find
    // the definition below, which would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, Name));
}

// Parameter counts of the v forms the view uses.
int materialCount(GLenum Name)
{
    // Shininess may point at a single float, so reading four would run past it.
    return Name == GL_SHININESS ? 1 : 4;
}
int lightCount(GLenum Name)
{
    // A spot direction has three floats, positions and colours four. Single-valued names such as
    // GL_SPOT_CUTOFF must come through glLightf.
    return Name == GL_SPOT_DIRECTION ? 3 : 4;
}

} // namespace

void startGLRecording()
{
    Calls.clear();
    Recording = true;
}

std::vector<GLCall> stopGLRecording()
{
    Recording = false;
    // Moves the list out and leaves an empty one, so a second stop returns nothing.
    return std::exchange(Calls, {});
}

std::string describe(const GLCall& Call)
{
    std::ostringstream text;
    text << Call.name << '(';
    // The stream keeps six significant digits, so 1234567 prints as 1.23457e+06 and unequal calls
    // can read alike.
    for (std::size_t i = 0; i < Call.args.size(); ++i)
        text << (i ? ", " : "") << Call.args[i];
    text << ')';
    return text.str();
}

// Each: record, then the driver's. The names and signatures are GL's.
#define FORWARD(Name, Params, Args, Recorded)                                                                          \
    extern "C" void Name Params                                                                                        \
    {                                                                                                                  \
        static const auto call = real<void(*) Params>(#Name);                                                          \
        if (Recording)                                                                                                 \
            Calls.push_back({#Name, std::vector<double> Recorded});                                                    \
        call Args;                                                                                                     \
    }

// Recorded lists with commas need outer parentheses, because braces do not stop the preprocessor
// from splitting macro arguments. Integers are cast because braces reject narrowing to double.
FORWARD(glClear, (GLbitfield m), (m), {double(m)})
FORWARD(glLoadIdentity, (), (), {})
FORWARD(glEnable, (GLenum c), (c), {double(c)})
FORWARD(glDisable, (GLenum c), (c), {double(c)})
FORWARD(glBindTexture, (GLenum t, GLuint n), (t, n), (std::vector<double>{double(t), double(n)}))
FORWARD(glBegin, (GLenum m), (m), {double(m)})
FORWARD(glEnd, (), (), {})
FORWARD(glTexCoord2f, (GLfloat s, GLfloat t), (s, t), (std::vector<double>{s, t}))
FORWARD(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), (std::vector<double>{x, y, z}))
FORWARD(glVertex3fv, (const GLfloat* v), (v), (floats(v, 3)))
FORWARD(glNormal3fv, (const GLfloat* v), (v), (floats(v, 3)))
FORWARD(glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z), (std::vector<double>{a, x, y, z}))
FORWARD(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), (std::vector<double>{x, y, z}))
FORWARD(glPushMatrix, (), (), {})
FORWARD(glPopMatrix, (), (), {})
FORWARD(glMaterialfv, (GLenum f, GLenum p, const GLfloat* v), (f, p, v), ([&] {
            // The lambda runs only while recording, so the array is not read here otherwise.
            // GL_SHININESS gives three arguments in all, GL_AMBIENT six.
            std::vector<double> a{double(f), double(p)};
            const std::vector<double> values = floats(v, materialCount(p));
            a.insert(a.end(), values.begin(), values.end());
            return a;
        }()))
FORWARD(glMateriali, (GLenum f, GLenum p, GLint v), (f, p, v), (std::vector<double>{double(f), double(p), double(v)}))
FORWARD(glLightfv, (GLenum l, GLenum p, const GLfloat* v), (l, p, v), ([&] {
            std::vector<double> a{double(l), double(p)};
            const std::vector<double> values = floats(v, lightCount(p));
            a.insert(a.end(), values.begin(), values.end());
            return a;
        }()))
FORWARD(glLightf, (GLenum l, GLenum p, GLfloat v), (l, p, v), (std::vector<double>{double(l), double(p), v}))
FORWARD(glLightModelfv, (GLenum p, const GLfloat* v), (p, v), ([&] {
            std::vector<double> a{double(p)};
            // Reads four floats whatever the name, as GL_LIGHT_MODEL_AMBIENT has.
            const std::vector<double> values = floats(v, 4);
            a.insert(a.end(), values.begin(), values.end());
            return a;
        }()))
FORWARD(glLightModeli, (GLenum p, GLint v), (p, v), (std::vector<double>{double(p), double(v)}))
FORWARD(glEnableClientState, (GLenum a), (a), {double(a)})
FORWARD(glDisableClientState, (GLenum a), (a), {double(a)})
FORWARD(glVertexPointer, (GLint n, GLenum t, GLsizei s, const void* p), (n, t, s, p),
        (std::vector<double>{double(n), double(t), double(s), double(reinterpret_cast<std::uintptr_t>(p))}))
FORWARD(glNormalPointer, (GLenum t, GLsizei s, const void* p), (t, s, p),
        (std::vector<double>{double(t), double(s), double(reinterpret_cast<std::uintptr_t>(p))}))
FORWARD(glDrawElements, (GLenum m, GLsizei n, GLenum t, const void* p), (m, n, t, p),
        (std::vector<double>{double(m), double(n), double(t)}))
FORWARD(gluLookAt,
        (GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz, GLdouble ux, GLdouble uy,
         GLdouble uz),
        (ex, ey, ez, cx, cy, cz, ux, uy, uz), (std::vector<double>{ex, ey, ez, cx, cy, cz, ux, uy, uz}))
