// material-settings-model-reader FILE
//
// Reads one model file with assimp and writes the joined mesh, or why the
// file cannot be read, to its standard output in the form of
// model/ModelAnswer.h. Run by the window's program as a child with a time
// and a memory limit (model/ModelReader), never by a user.
#include "model/AssimpImport.h"
#include "model/ModelAnswer.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: material-settings-model-reader FILE\n", stderr);
        return 2;
    }
    // The answer goes to the descriptor standard output was; anything a
    // parser prints goes to standard error, never into the answer.
    const int answerFd = ::dup(STDOUT_FILENO);
    if (answerFd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 3;

    std::string answer;
    try {
        answer = encodeMeshAnswer(importModel(argv[1]));
    } catch (const ModelRefusal& refusal) {
        answer = encodeRefusalAnswer(refusal.what());
    } catch (const std::bad_alloc&) {
        answer = encodeRefusalAnswer("it needs more memory than the reader may use");
    } catch (const std::exception& error) {
        answer = encodeRefusalAnswer(std::string("the reader failed: ") + error.what());
    }
    return writeAll(answerFd, answer) ? 0 : 4;
}
