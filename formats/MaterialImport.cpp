#include "formats/MaterialImport.h"

#include "formats/ImportSupport.h"
#include "formats/MaterialExport.h"
#include "material/MaterialCode.h"
#include "material/MaterialReader.h"
#include "material/MaterialText.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

enum class Format { None, Own, Gltf, ThreeJson, ThreeCode, CSource, Mtl };

std::string_view view(const QByteArray& text)
{
    return {text.constData(), std::size_t(text.size())};
}

// Editors on some systems start UTF-8 text with a byte-order mark; other
// programs' files may carry one, the program's own never do.
QByteArray withoutBom(const QByteArray& text)
{
    return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
}

// A GLSL ES shader must start with its #version line, so the numbers
// comment of an exported one comes second: the line is blanked (keeping the
// line numbers), and the text is the program's own if the comment follows.
QByteArray withoutVersionLine(const QByteArray& text)
{
    const QByteArray bare = withoutBom(text);
    if (!bare.startsWith("#version"))
        return text;
    const qsizetype end = bare.indexOf('\n');
    QByteArray blanked = end < 0 ? QByteArray() : bare.mid(end);
    return startsLikeMaterial(blanked) ? blanked : text;
}

Format formatOf(const QByteArray& given)
{
    const QByteArray ownText = withoutVersionLine(given);
    // The program's own file and copied code, as the one reader of those
    // takes them (a byte-order mark, blank lines first).
    if (startsLikeMaterial(ownText))
        return Format::Own;
    const QByteArray text = withoutBom(ownText);
    // A GLB is binary; a .gltf is JSON with an "asset", which three.js's
    // materials never have.
    if (Import::looksLikeGltf(text))
        return Format::Gltf;
    const std::string_view all = view(text);
    // Valid JSON first: a block of C code in braces starts with "{" too.
    if (Import::looksLikeThreeJson(all) && QJsonDocument::fromJson(text).isObject())
        return Format::ThreeJson;
    if (Import::looksLikeThreeCode(all))
        return Format::ThreeCode;
    if (Import::looksLikeCSource(all))
        return Format::CSource;
    if (Import::looksLikeMtl(all))
        return Format::Mtl;
    // Broken JSON: its reader names the line.
    if (Import::looksLikeThreeJson(all))
        return Format::ThreeJson;
    // A damaged material file: its own reader names the bad line.
    if (ownText.contains("[Ambient]") && ownText.contains("[Emission]"))
        return Format::Own;
    return Format::None;
}

std::vector<ImportedMaterial> one(const MaterialNumbers& numbers)
{
    ImportedMaterial material;
    material.numbers = material.asWritten = numbers;
    return {material};
}

} // namespace

std::vector<ImportedMaterial> importMaterials(const QByteArray& ownText, const QString& source)
{
    if (ownText.size() > MaxMaterialFileSize && !mayBeLargeGltf(ownText))
        Import::fail(source, QStringLiteral("it is larger than 64 KiB"));
    if (ownText.size() > MaxLargeMaterialFileSize)
        Import::fail(source, QStringLiteral("it is larger than 64 MiB"));
    const Format format = formatOf(ownText);
    // What only started like glTF is held to the limit of every other text.
    if (ownText.size() > MaxMaterialFileSize && format != Format::Gltf)
        Import::fail(source, QStringLiteral("it is larger than 64 KiB"));
    if (format == Format::Own)
        return one(readMaterialText(withoutVersionLine(ownText), source));
    const QByteArray text = withoutBom(ownText);
    const std::string_view all = view(text);
    switch (format) {
    case Format::Gltf:
        return Import::readGltf(text, source);
    case Format::ThreeJson:
        return Import::readThreeJson(text, source);
    case Format::ThreeCode:
    case Format::CSource: {
        // The program's own exports carry their exact numbers in a comment.
        const QString where = QStringLiteral("its first comment line");
        const std::optional<MaterialNumbers> stored = Import::leadingNumbersComment(all, source);
        if (format == Format::ThreeCode) {
            if (auto materials = Import::readThreeCode(all, source); !materials.empty()) {
                if (stored && materials.size() == 1) {
                    const std::string written = materialThreeJsCode(Import::materialOf(*stored));
                    const MaterialNumbers storedAsRead = Import::readThreeCode(written, source).front().asWritten;
                    Import::takeStoredNumbers(materials.front(), *stored, storedAsRead, where);
                }
                return materials;
            }
            // It only mentions three.js: C++ with a comment on it, or broken
            // JSON of a material, whose reader names the line.
            if (Import::looksLikeThreeJson(all) && !Import::looksLikeCSource(all))
                return Import::readThreeJson(text, source);
            if (!Import::looksLikeCSource(all)) {
                if (stored)
                    return one(*stored);
                Import::fail(source, QStringLiteral("no material in it: the code makes no three.js "
                                                    "MeshPhongMaterial, MeshLambertMaterial or MeshBasicMaterial"));
            }
        }
        if (!stored)
            return Import::readCSource(all, source);
        // C and GLSL hold every number exactly: what the stored ones would
        // have written reads back as themselves. Code that cannot be read
        // leaves the stored numbers, as before there was a rule.
        std::vector<ImportedMaterial> materials;
        try {
            materials = Import::readCSource(all, source);
        } catch (const std::runtime_error&) {
            return one(*stored);
        }
        Import::takeStoredNumbers(materials.front(), *stored, *stored, where);
        return materials;
    }
    case Format::Mtl: {
        // Our own MTL carries every slider in its first line, also the alphas
        // MTL has no statement for; read whole first, so a bad file still fails.
        std::vector<ImportedMaterial> materials = Import::readMtl(all, source);
        if (materials.size() == 1)
            if (const auto stored = Import::leadingNumbersComment(all, source, "#")) {
                const QByteArray name = materials.front().name.toUtf8();
                const std::string written =
                    materialMtl(Import::materialOf(*stored), std::string_view(name.constData(), name.size()));
                const MaterialNumbers storedAsRead = Import::readMtl(written, source).front().asWritten;
                Import::takeStoredNumbers(materials.front(), *stored, storedAsRead,
                                          QStringLiteral("its first comment line"));
            }
        return materials;
    }
    case Format::Own: // read above
    case Format::None:
        break;
    }
    Import::fail(source,
                 QStringLiteral("no material in it: it is neither a material file, nor copied OpenGL code, nor "
                                "an MTL file, three.js JSON or code, glTF, nor C or GLSL source that sets a material"));
}

bool mayBeLargeGltf(const QByteArray& head)
{
    if (head.startsWith("glTF"))
        return true;
    const QByteArray start = withoutBom(head.left(4096)).trimmed();
    return start.startsWith('{') && start.contains("\"asset\"");
}

bool isGltfWithoutMaterials(const QByteArray& text)
{
    return Import::gltfMaterialCount(withoutBom(text)) == 0;
}

bool looksImportable(const QByteArray& text)
{
    return text.size() <= MaxMaterialFileSize && formatOf(text) != Format::None;
}

std::vector<ImportedMaterial> importClipboardMaterials(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (!looksImportable(bytes) && bytes.size() <= MaxMaterialFileSize)
        throw std::runtime_error(
            "The clipboard holds no material: neither the text of a material file nor code copied by \"Copy material "
            "as OpenGL code\", nor an MTL file, three.js JSON or code, glTF, nor C or GLSL source that sets a "
            "material");
    return importMaterials(bytes, QStringLiteral("The material text on the clipboard"));
}

namespace {

// A clamped value as the text gave it: an integer in full (glMaterialiv's
// 99999999999), anything else to six places.
QString shown(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 6);
}

} // namespace

QString clampedValuesText(const std::vector<ClampedValue>& clamped)
{
    QString text = QStringLiteral("Values outside the sliders' range were set to the nearest end:");
    QStringList seen;
    for (const ClampedValue& c : clamped) {
        const QString line = QStringLiteral("%1: %2 \u2192 %3").arg(c.what, shown(c.from), shown(c.to));
        // GL_AMBIENT_AND_DIFFUSE clamps two colours alike: said once.
        if (!seen.contains(line))
            seen << line;
    }
    return text + QLatin1Char('\n') + seen.join(QLatin1Char('\n'));
}

QString importedMaterialText(const ImportedMaterial& material)
{
    QStringList parts = material.notes;
    if (!material.clamped.empty())
        parts << clampedValuesText(material.clamped);
    return parts.join(QStringLiteral("\n\n"));
}

QStringList materialChoiceItems(const std::vector<ImportedMaterial>& materials)
{
    QStringList items;
    for (const ImportedMaterial& m : materials) {
        QString item = m.name.isEmpty() ? QStringLiteral("(no name)") : m.name;
        QStringList about;
        if (!m.kind.isEmpty())
            about << m.kind;
        // Two of one name are told apart by where they start.
        const bool shared = std::count_if(materials.begin(), materials.end(),
                                          [&](const ImportedMaterial& o) { return o.name == m.name; }) > 1;
        if (shared && m.line > 0)
            about << QStringLiteral("line %1").arg(m.line);
        if (!about.isEmpty())
            item += QStringLiteral(" (") + about.join(QStringLiteral(", ")) + QLatin1Char(')');
        items << item;
    }
    return items;
}

QString materialChoiceText(const std::vector<ImportedMaterial>& materials)
{
    QStringList lines;
    for (const ImportedMaterial& m : materials)
        if (!m.converted.isEmpty() && !lines.contains(m.converted))
            lines << m.converted;
    // What the text as a whole left out is noted in every material.
    if (!materials.empty())
        for (const QString& note : materials.front().notes)
            if (std::all_of(materials.begin(), materials.end(),
                            [&](const ImportedMaterial& m) { return m.notes.contains(note); }))
                lines << note;
    return lines.join(QLatin1Char('\n'));
}
