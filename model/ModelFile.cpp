#include "model/ModelFile.h"

#include "mesh/MeshFit.h"
#include "model/ModelReader.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Whether the mesh has any extent: fitToDrops only moves one whose points
// are all in one place, which would show nothing.
bool hasExtent(const Mesh& mesh)
{
    const Mesh::Point& first = mesh.positions.front();
    return std::any_of(mesh.positions.begin(), mesh.positions.end(), [&](const Mesh::Point& p) { return p != first; });
}

QString displayName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// --- what a file's first bytes say ---------------------------------------

bool startsWith(QByteArrayView text, const char* prefix)
{
    return text.startsWith(QByteArrayView(prefix));
}

std::uint32_t u32At(QByteArrayView head, qsizetype offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, head.data() + offset, sizeof value);
    return value;
}

std::uint16_t u16At(QByteArrayView head, qsizetype offset)
{
    std::uint16_t value = 0;
    std::memcpy(&value, head.data() + offset, sizeof value);
    return value;
}

// 3DS: the main chunk (0x4d4d) with its length, then the version, editor
// or keyframer chunk, little-endian.
bool looksLike3ds(QByteArrayView head)
{
    if (head.size() < 8 || u16At(head, 0) != 0x4d4d || u32At(head, 2) < 6)
        return false;
    const std::uint16_t first = u16At(head, 6);
    return first == 0x0002 || first == 0x3d3d || first == 0xb000;
}

// A binary STL: 80 bytes of free header, then the triangle count. Text has
// no zero bytes, so a count whose top byte is zero is no line of a text.
bool looksLikeBinaryStl(QByteArrayView head, const QString& suffix)
{
    return suffix == QLatin1String("stl") && head.size() >= 84 && u32At(head, 80) < (1u << 24);
}

// The text's lines without their ends, leading blanks left out. The last
// one may be cut short by the end of the head, so it is left out unless the
// head ends with a line end.
QList<QByteArrayView> linesOf(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            break;
        lines.append(text.sliced(start, end - start).trimmed());
        start = end + 1;
    }
    return lines;
}

QByteArrayView firstWord(QByteArrayView line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t')
        ++end;
    return line.first(end);
}

// OBJ: nothing but OBJ statements and comments, and at least one vertex
// ("v x y z") among them. MTL's "newmtl", the material file's "[Ambient]",
// C's "static" and JavaScript's "const" are none.
bool looksLikeObj(QByteArrayView text, const QString& suffix)
{
    static const QList<QByteArrayView> statements = {"v",  "vt",     "vn",  "vp",   "f",      "l",
                                                     "p",  "o",      "g",   "s",    "mtllib", "usemtl",
                                                     "mg", "cstype", "deg", "curv", "surf",   "parm"};
    bool vertex = false, statement = false;
    for (const QByteArrayView line : linesOf(text)) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArrayView word = firstWord(line);
        if (!statements.contains(word))
            return false;
        statement = true;
        if (word == QByteArrayView("v")) {
            const QList<QByteArray> numbers = line.toByteArray().simplified().split(' ');
            if (numbers.size() < 4)
                return false;
            for (qsizetype i = 1; i < 4; ++i) {
                bool ok = false;
                numbers[i].toDouble(&ok);
                if (!ok)
                    return false;
            }
            vertex = true;
        }
    }
    // A long heading of comments or names may hide the first vertex.
    return vertex || (suffix == QLatin1String("obj") && (statement || text.startsWith('#')));
}

// OFF and its variants: "OFF", "COFF", "NOFF", "CNOFF", "STOFF", "4OFF",
// alone on their line or before the counts.
bool looksLikeOff(QByteArrayView text)
{
    static const QList<QByteArrayView> headers = {"OFF", "COFF", "NOFF", "CNOFF", "STOFF", "4OFF", "nOFF"};
    qsizetype end = 0;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    return end < text.size() && headers.contains(text.first(end));
}

} // namespace

ModelReadResult readModelFile(const QString& path, const std::function<bool()>& cancelled)
{
    const auto fail = [&](const QString& cause) {
        return ModelReadResult{nullptr, QStringLiteral("Cannot read model %1: %2").arg(displayName(path), cause)};
    };
    ReaderOutcome outcome = runModelReader(modelReaderProgram(), path, cancelled);
    if (!outcome.mesh)
        return fail(outcome.cause);
    Mesh mesh = std::move(*outcome.mesh);
    if (!hasExtent(mesh))
        return fail(QStringLiteral("all its points are in one place"));
    fitToDrops(mesh);
    return {std::make_shared<const Mesh>(std::move(mesh)), {}};
}

bool looksLikeModel(const QByteArray& bytes, const QString& fileName)
{
    const QByteArrayView head(bytes);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (startsWith(head, "glTF") || startsWith(head, "Kaydara FBX Binary") || looksLike3ds(head))
        return true;
    if (looksLikeBinaryStl(head, suffix))
        return true;

    QByteArrayView text = head;
    if (startsWith(text, "\xEF\xBB\xBF"))
        text = text.sliced(3);
    text = text.trimmed();
    if (startsWith(text, "ply\n") || startsWith(text, "ply\r\n") || looksLikeOff(text) || startsWith(text, "; FBX"))
        return true;
    if (startsWith(text, "solid"))
        return text.contains(QByteArrayView("facet")) || text.contains(QByteArrayView("endsolid")) ||
               suffix == QLatin1String("stl");
    if (startsWith(text, "{"))
        return text.contains(QByteArrayView("\"asset\"")) || suffix == QLatin1String("gltf");
    if (startsWith(text, "<"))
        return text.contains(QByteArrayView("<COLLADA"));
    return looksLikeObj(text, suffix);
}

QStringList modelFileFilters()
{
    return {
        QStringLiteral("3D models (*.obj *.ply *.stl *.gltf *.glb *.fbx *.dae *.3ds *.off)"),
        QStringLiteral("Wavefront OBJ (*.obj)"),
        QStringLiteral("Stanford PLY (*.ply)"),
        QStringLiteral("STL (*.stl)"),
        QStringLiteral("glTF 2.0 (*.gltf *.glb)"),
        QStringLiteral("Autodesk FBX (*.fbx)"),
        QStringLiteral("Collada (*.dae)"),
        QStringLiteral("3D Studio (*.3ds)"),
        QStringLiteral("Object File Format (*.off)"),
    };
}
