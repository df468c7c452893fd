#pragma once

#include "mesh/Mesh.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A model file of the user's own, read into one mesh to show the material
// on. Formats: what assimp reads, at least OBJ, PLY, STL (text and binary),
// glTF 2.0 and GLB, FBX, Collada, 3DS and OFF.

struct ModelReadResult {
    // Set on success: triangulated, with a unit normal per position (smooth
    // ones made where the file has none), every mesh of the file joined with
    // its node's transform, centred and scaled to the drops' size.
    std::shared_ptr<const Mesh> mesh;
    // Empty on success; otherwise "Cannot read model <file name>: <cause>".
    QString error;
};

// Reads the model at Path. Blocking, for a worker thread: the file is parsed
// by the reader program in a child process (model/ModelReader.h) with a time
// limit of 20 s, also for the open and the reads of the file themselves, and
// a memory limit. Cancelled is asked every 50 ms and ends the child at once
// (the error then says the read was cancelled). Refused, each with its
// cause: no such file, a folder, a FIFO or other file that is not regular,
// a file assimp does not read (with assimp's own message), no triangles,
// more than 4 million triangles (with the count), NaN or infinite
// coordinates, a reader that crashed ("the reader stopped (signal 11)"),
// took longer than 20 s or sent an answer that does not hold up.
ModelReadResult readModelFile(const QString& path, const std::function<bool()>& cancelled);

// Whether a file whose first bytes are Head (a few KiB is plenty) is a model
// rather than a text of materials, decided by its content: the magic of
// binary formats (GLB, FBX, 3DS), the first line of text ones (PLY, OFF,
// ASCII STL and FBX, glTF's "asset", Collada's root) and OBJ's statements.
// FileName decides only where the content cannot: a binary STL's header is
// free text, so an ".stl" name with the shape of its header and count is
// needed. The program's own material file and every text it imports (MTL,
// three.js JSON and code, C and GLSL source) are no model.
bool looksLikeModel(const QByteArray& head, const QString& fileName);

// The file dialog's filters: all models first, then one per format; the
// dialog adds "All files (*)" itself.
QStringList modelFileFilters();
