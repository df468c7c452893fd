#pragma once

#include "mesh/Mesh.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// Running the model reader, the program material-settings-model-reader
// (model/ModelReaderMain.cpp), as a child process: a file that crashes or
// hangs the parser takes only the child with it. The program never opens
// the model itself, not even to look at its type, so a FIFO or a hung mount
// holds up nothing but the child, which the time limit ends.

inline constexpr std::chrono::milliseconds ReaderTimeLimit{20'000};
// The child's address space (RLIMIT_AS): a hostile file cannot take the
// machine's memory. Not set in a sanitizer build, whose shadow memory alone
// is far larger: there AddressSanitizer's own limits of one allocation and
// of the resident memory (ASAN_OPTIONS) are set to it instead.
inline constexpr std::uint64_t ReaderMemoryLimit = 2ull << 30;
inline constexpr const char* ModelReaderName = "material-settings-model-reader";

// The mesh as the reader sent it (joined, not yet centred or scaled), or the
// cause of the refusal in words that follow "Cannot read model X: ".
struct ReaderOutcome {
    std::optional<Mesh> mesh;
    QString cause;
};

// Runs Program with Path as its one argument, no standard input and a pipe
// for its answer, in a process group of its own, with the memory limit and
// no core file. Cancelled is asked every 50 ms; a cancel, the time limit or
// an answer that breaks the form (checkAnswer, model/ModelAnswer.h) kills
// the child at once. The child is always waited for before this returns.
ReaderOutcome runModelReader(const QString& program, const QString& path, const std::function<bool()>& cancelled,
                             std::chrono::milliseconds timeLimit = ReaderTimeLimit);

// The reader beside the running program, or the one setModelReaderProgram
// named. The program takes nothing from its environment, so no variable can
// make it run another program.
QString modelReaderProgram();
// Another reader for the tests (their builds and doubles); empty: the one
// beside the program again.
void setModelReaderProgram(const QString& program);

inline constexpr const char* CancelledText = "the read was cancelled";
