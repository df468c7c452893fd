// A stand-in for material-settings-model-reader that misbehaves as the first
// word of its file says, for what the real reader does only on a file that
// breaks its parser: crash, hang, or answer wrongly.
#include "model/ModelAnswer.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// A well-formed answer: one triangle.
Mesh triangle()
{
    Mesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.triangles = {0, 1, 2};
    return mesh;
}

void send(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::exit(5);
        done += std::size_t(n);
    }
}

void setU32(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void writePid(const std::string& path)
{
    std::ofstream(path + ".pid") << ::getpid() << "\n";
}

// Deaf to SIGTERM; gone by itself after a minute all the same, so that a
// double the program fails to end outlives no test run.
[[noreturn]] void hang()
{
    std::signal(SIGTERM, SIG_IGN);
    ::alarm(60);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string path = argv[1];
    std::string mode;
    std::ifstream(path) >> mode;

    const std::string good = encodeMeshAnswer(triangle());
    if (mode == "good") {
        send(good);
    } else if (mode == "crash") {
        // Past any handler a sanitizer put there.
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    } else if (mode == "exit") {
        return 3;
    } else if (mode == "hang") {
        writePid(path);
        hang();
    } else if (mode == "hang-after-answer") {
        // The whole answer, then the pipe closed, but the process stays.
        send(good);
        ::close(STDOUT_FILENO);
        hang();
    } else if (mode == "hang-in-child") {
        // A process of its own that keeps the answer's pipe open after the
        // reader itself has ended.
        const pid_t child = ::fork();
        if (child == 0) {
            writePid(path);
            // Holds the answer's pipe, not the test's output.
            ::close(STDERR_FILENO);
            hang();
        }
        ::sleep(1);
        return 0;
    } else if (mode == "refuse") {
        send(encodeRefusalAnswer("the parser gave up\n\x1b[31m"));
    } else if (mode == "bad-magic") {
        std::string bytes = good;
        bytes[0] = 'X';
        send(bytes);
    } else if (mode == "truncated") {
        send(good.substr(0, good.size() - 1));
    } else if (mode == "extra") {
        send(good + "more");
    } else if (mode == "flood") {
        // An answer that goes on and on.
        std::string bytes = good;
        bytes.resize(1 << 20);
        for (;;)
            send(bytes);
    } else if (mode == "bad-index") {
        Mesh mesh = triangle();
        mesh.triangles[2] = 3;
        send(encodeMeshAnswer(mesh));
    } else if (mode == "nan-position") {
        Mesh mesh = triangle();
        mesh.positions[1][0] = NAN;
        send(encodeMeshAnswer(mesh));
    } else if (mode == "infinite-position") {
        Mesh mesh = triangle();
        mesh.positions[1][2] = -INFINITY;
        send(encodeMeshAnswer(mesh));
    } else if (mode == "nan-normal") {
        Mesh mesh = triangle();
        mesh.normals[2][1] = NAN;
        send(encodeMeshAnswer(mesh));
    } else if (mode == "long-normal") {
        Mesh mesh = triangle();
        mesh.normals[0] = {0, 0, 1.5f};
        send(encodeMeshAnswer(mesh));
    } else if (mode == "too-many") {
        std::string bytes = good;
        setU32(bytes, 16, MaxModelTriangles + 1);
        send(bytes);
    } else if (mode == "no-triangles") {
        std::string bytes = good.substr(0, AnswerHeaderSize);
        setU32(bytes, 16, 0);
        send(bytes);
    } else if (mode == "too-many-positions") {
        // Four positions for one triangle.
        std::string bytes = good;
        setU32(bytes, 12, 4);
        send(bytes);
    } else if (mode == "long-message") {
        std::string bytes = encodeRefusalAnswer("x");
        setU32(bytes, 12, MaxRefusalBytes + 1);
        send(bytes);
    } else if (mode == "unknown-kind") {
        std::string bytes = good;
        setU32(bytes, 8, 7);
        send(bytes);
    } else if (mode == "allocate") {
        // More than the reader's address space may hold.
        // Kept where the compiler cannot drop the allocation.
        static void* volatile block;
        block = std::malloc(std::size_t(3) << 30);
        send(encodeRefusalAnswer(block == nullptr ? "allocation refused" : "allocation granted"));
        std::free(block);
    } else {
        send(encodeRefusalAnswer("unknown mode " + mode));
    }
    return 0;
}
