// glTF 2.0 materials, from a .gltf (JSON) or a .glb (binary, its JSON chunk).
// Every material is read from its factors by the inverse of the writer's
// rules (formats/GltfExport.h), with the ambient taking the diffuse colour as
// three.js's materials do. A file this program wrote carries the 17 slider
// numbers in the material's extras; they go through the one rule of every
// format's stored numbers (takeStoredNumbers): slot by slot, where the
// factors read as the writer's material for those numbers reads, the stored
// number is taken, ambient and alphas included; where another program changed
// the factors, they win there, and a note says so. Textures are not read; the
// material's note says so.

#include "formats/GltfExport.h"
#include "formats/ImportSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace Import {

namespace {

constexpr std::uint32_t GlbMagic = 0x46546C67; // "glTF"
constexpr std::uint32_t JsonChunk = 0x4E4F534A;

std::uint32_t u32At(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The JSON chunk of a GLB, after checking that the header and every chunk
// fit in the bytes the file has.
QByteArray glbJson(const QByteArray& bytes, const QString& source)
{
    const auto size = std::uint64_t(bytes.size());
    if (size < 20)
        fail(source, QStringLiteral("the GLB is cut short: its header needs 20 bytes, the file has %1").arg(size));
    if (const std::uint32_t version = u32At(bytes, 4); version != 2)
        fail(source, QStringLiteral("the GLB's version is %1: only glTF 2.0 is read").arg(version));
    const std::uint64_t length = u32At(bytes, 8);
    if (length > size)
        fail(source,
             QStringLiteral("the GLB is cut short: its header gives %1 bytes, the file has %2").arg(length).arg(size));
    std::uint64_t at = 12;
    QByteArray json;
    for (int chunk = 0; at < length; ++chunk) {
        if (at + 8 > length)
            fail(source, QStringLiteral("the GLB's chunk %1 is cut short: its header does not fit").arg(chunk));
        const std::uint64_t chunkLength = u32At(bytes, qsizetype(at));
        const std::uint32_t type = u32At(bytes, qsizetype(at + 4));
        if (at + 8 + chunkLength > length)
            fail(source, QStringLiteral("the GLB's chunk %1 is cut short: it gives %2 bytes, %3 are left")
                             .arg(chunk)
                             .arg(chunkLength)
                             .arg(length - at - 8));
        if (chunk == 0) {
            if (type != JsonChunk)
                fail(source, QStringLiteral("the GLB's first chunk is not its JSON"));
            json = bytes.mid(qsizetype(at + 8), qsizetype(chunkLength));
        }
        // The BIN chunk and any later ones are not read; they only must fit.
        at += 8 + chunkLength;
    }
    if (json.isNull())
        fail(source, QStringLiteral("the GLB has no JSON chunk"));
    return json;
}

// Reads one material object; Where names it in messages ("materials[0]").
class GltfMaterialReader {
public:
    GltfMaterialReader(const QJsonObject& material, const QString& where, const QString& source)
        : m(material), where(where), source(source)
    {
    }

    // The material as its factors give it, with its notes; the numbers
    // stored in its extras where the factors agree with them.
    ImportedMaterial read(const QString& name)
    {
        ImportedMaterial material = fromFactors(name);
        if (const QStringList textures = textureNames(); !textures.isEmpty())
            material.notes << QStringLiteral("Textures are not read, only the factors: %1 of %2 ignored.")
                                  .arg(textures.join(QStringLiteral(", ")), label());
        const QJsonValue stored = m.value(QLatin1String("extras")).toObject().value(QLatin1String("material"));
        if (stored.isString()) {
            const QByteArray body = stored.toString().toUtf8();
            const MaterialNumbers numbers =
                parseNumbersComment(std::string_view(body.constData(), std::size_t(body.size())), source, 1);
            // The same reader's reading of what the writer makes of the
            // stored numbers: its factors as the file would hold them, so
            // the comparison is exact, also for the floats' last digits.
            const QByteArray written =
                QByteArray::fromStdString(gltfMaterialJson(materialOfNumbers(numbers), name.toStdString()));
            const QJsonObject writtenMaterial = QJsonDocument::fromJson(written).object();
            const ImportedMaterial storedAsRead = GltfMaterialReader(writtenMaterial, where, source).fromFactors(name);
            takeStoredNumbers(material, numbers, storedAsRead.asWritten, QStringLiteral("the extras of ") + label());
            // The conversion of the writer's own factors may overshoot a
            // slider's end by a float's rounding (shininess 128 read back as
            // 128.00001). A clamp the writer's factors give as well is of the
            // same value, so its slot took the stored number: not said.
            std::erase_if(material.clamped, [&](const ClampedValue& c) {
                return std::find(storedAsRead.clamped.begin(), storedAsRead.clamped.end(), c) !=
                       storedAsRead.clamped.end();
            });
        }
        return material;
    }

private:
    ImportedMaterial fromFactors(const QString& name) const
    {
        const QJsonObject pbr = object(m, "pbrMetallicRoughness");
        const QJsonObject extensions = object(m, "extensions");
        const QJsonObject specular = object(extensions, "KHR_materials_specular");
        const QJsonObject strength = object(extensions, "KHR_materials_emissive_strength");

        const std::array<double, 4> base = numbers<4>(pbr, "baseColorFactor", {1, 1, 1, 1});
        const double metallic = number(pbr, "metallicFactor", 1);
        const double roughness = number(pbr, "roughnessFactor", 1);
        const QString alphaMode = string(m, "alphaMode", QStringLiteral("OPAQUE"));
        if (alphaMode != QLatin1String("OPAQUE") && alphaMode != QLatin1String("BLEND") &&
            alphaMode != QLatin1String("MASK"))
            fail(source, path("alphaMode") + QStringLiteral(" should be OPAQUE, MASK or BLEND, not ") +
                             quoted(alphaMode.toStdString()));
        const double cutoff = number(m, "alphaCutoff", 0.5);
        const bool hasSpecular = extensions.contains(QLatin1String("KHR_materials_specular"));
        const std::array<double, 3> specularColor = numbers<3>(specular, "specularColorFactor", {1, 1, 1});
        const double specularFactor = number(specular, "specularFactor", 1);
        std::array<double, 3> emissive = numbers<3>(m, "emissiveFactor", {0, 0, 0});
        const double emissiveStrength = number(strength, "emissiveStrength", 1);
        for (double& e : emissive)
            e *= emissiveStrength;
        // Other material models glTF files use: unlit, and the archived
        // specular-glossiness one older exporters wrote.
        const bool unlit = extensions.contains(QLatin1String("KHR_materials_unlit"));
        const bool glossy = extensions.contains(QLatin1String("KHR_materials_pbrSpecularGlossiness"));

        MaterialBuilder builder;
        // The alpha GL lighting gives is the diffuse one.
        auto setAlpha = [&](double alpha, const QString& what) {
            if (alphaMode == QLatin1String("BLEND"))
                builder.setAlpha(Diffuse, alpha, what);
            else if (alphaMode == QLatin1String("MASK")) // a constant alpha is all in or all out
                builder.setAlpha(Diffuse, alpha >= cutoff ? 1 : 0, what);
        };
        auto setSrgb = [&](Colour colour, const std::array<double, 3>& linear, const QString& what) {
            builder.setRgb(colour, {linearToSrgb(linear[0]), linearToSrgb(linear[1]), linearToSrgb(linear[2])}, what);
        };
        if (unlit) {
            // The base colour whatever the light: GL's emission, unlit
            // parts black.
            builder.setRgb(Ambient, {0, 0, 0}, QStringLiteral("unlit"));
            builder.setRgb(Diffuse, {0, 0, 0}, QStringLiteral("unlit"));
            setSrgb(Emission, {base[0], base[1], base[2]}, QStringLiteral("baseColorFactor"));
            setAlpha(base[3], QStringLiteral("baseColorFactor alpha"));
        } else if (glossy) {
            const QJsonObject sg = object(extensions, "KHR_materials_pbrSpecularGlossiness");
            const std::array<double, 4> diffuse = numbers<4>(sg, "diffuseFactor", {1, 1, 1, 1});
            const std::array<double, 3> highlight = numbers<3>(sg, "specularFactor", {1, 1, 1});
            const double glossiness = number(sg, "glossinessFactor", 1);
            setSrgb(Ambient, {diffuse[0], diffuse[1], diffuse[2]}, QStringLiteral("diffuseFactor"));
            setSrgb(Diffuse, {diffuse[0], diffuse[1], diffuse[2]}, QStringLiteral("diffuseFactor"));
            setAlpha(diffuse[3], QStringLiteral("diffuseFactor alpha"));
            setSrgb(Specular, highlight, QStringLiteral("specularFactor"));
            builder.setShininess(shininessFromRoughness(1 - glossiness),
                                 QStringLiteral("shininess of glossinessFactor %1").arg(glossiness, 0, 'g', 6));
        } else {
            // The inverse of the writer's rules, with glTF's metal: a metal
            // reflects its base colour and has no diffuse part. Without
            // KHR_materials_specular the dielectric gives no Phong
            // specular: it keeps OpenGL's, as any value a text does not set.
            const double metal = std::clamp(metallic, 0.0, 1.0);
            std::array<double, 3> diffuse{}, highlight{};
            for (int i = 0; i < 3; ++i) {
                diffuse[i] = base[i] * (1 - metal);
                // Added only where it counts: a product that overflowed to
                // an infinity times 0 would be NaN, which no slider takes.
                highlight[i] = base[i] * metal;
                if (hasSpecular && metal < 1)
                    highlight[i] += specularColor[i] * specularFactor * (1 - metal);
            }
            setSrgb(Ambient, diffuse, QStringLiteral("baseColorFactor"));
            setSrgb(Diffuse, diffuse, QStringLiteral("baseColorFactor"));
            setAlpha(base[3], QStringLiteral("baseColorFactor alpha"));
            if (hasSpecular || metal > 0)
                setSrgb(Specular, highlight,
                        hasSpecular ? QStringLiteral("specularColorFactor") : QStringLiteral("baseColorFactor"));
            builder.setShininess(shininessFromRoughness(roughness),
                                 QStringLiteral("shininess of roughnessFactor %1").arg(roughness, 0, 'g', 6));
        }
        if (!unlit) // an unlit material shows its base colour alone
            setSrgb(Emission, emissive, QStringLiteral("emissiveFactor"));
        return builder.finish(name);
    }

    // The material as a message names it: by its name, else its place.
    QString label() const
    {
        const QString name = m.value(QLatin1String("name")).toString();
        return name.isEmpty() ? where : QLatin1Char('"') + name.left(40) + QLatin1Char('"');
    }

    QString path(const char* key) const { return where + QLatin1Char('.') + QLatin1String(key); }

    QJsonObject object(const QJsonObject& in, const char* key) const
    {
        const QJsonValue value = in.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isObject())
            fail(source, where + QStringLiteral(": \"%1\" should be an object").arg(QLatin1String(key)));
        return value.toObject();
    }

    double number(const QJsonObject& in, const char* key, double fallback) const
    {
        const QJsonValue value = in.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble())
            fail(source, where + QStringLiteral(": \"%1\" should be a number").arg(QLatin1String(key)));
        return value.toDouble();
    }

    template <std::size_t N>
    std::array<double, N> numbers(const QJsonObject& in, const char* key, std::array<double, N> fallback) const
    {
        const QJsonValue value = in.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        const QJsonArray array = value.toArray();
        bool good = value.isArray() && array.size() == qsizetype(N);
        for (qsizetype i = 0; good && i < array.size(); ++i)
            good = array[i].isDouble();
        if (!good)
            fail(source, where + QStringLiteral(": \"%1\" should be %2 numbers").arg(QLatin1String(key)).arg(N));
        std::array<double, N> result{};
        for (std::size_t i = 0; i < N; ++i)
            result[i] = array[qsizetype(i)].toDouble();
        return result;
    }

    QString string(const QJsonObject& in, const char* key, const QString& fallback) const
    {
        const QJsonValue value = in.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isString())
            fail(source, where + QStringLiteral(": \"%1\" should be a string").arg(QLatin1String(key)));
        return value.toString();
    }

    // The textures the material names: its own, its metallic-roughness
    // block's and its extensions'.
    QStringList textureNames() const
    {
        QStringList names;
        auto collect = [&names](const QJsonObject& in) {
            for (auto it = in.begin(); it != in.end(); ++it)
                if (it.key().endsWith(QLatin1String("Texture")) && !names.contains(it.key()))
                    names << it.key();
        };
        collect(m);
        collect(m.value(QLatin1String("pbrMetallicRoughness")).toObject());
        const QJsonObject extensions = m.value(QLatin1String("extensions")).toObject();
        for (auto it = extensions.begin(); it != extensions.end(); ++it)
            collect(it.value().toObject());
        return names;
    }

    const QJsonObject& m;
    QString where;
    const QString& source;
};

// Embedded buffers must be sound base64 holding at least their byteLength:
// a file that is broken there is not taken, even though the material does
// not need its bytes.
void checkBuffers(const QJsonObject& root, const QString& source)
{
    const QJsonArray buffers = root.value(QLatin1String("buffers")).toArray();
    for (qsizetype i = 0; i < buffers.size(); ++i) {
        const QJsonObject buffer = buffers[i].toObject();
        const QString uri = buffer.value(QLatin1String("uri")).toString();
        if (!uri.startsWith(QLatin1String("data:")))
            continue; // a file beside it, or the GLB's BIN chunk: not read
        const qsizetype comma = uri.indexOf(QLatin1Char(','));
        if (comma < 0 || !uri.left(comma).endsWith(QLatin1String(";base64")))
            fail(source, QStringLiteral("buffers[%1]: its data URI is not base64").arg(i));
        const auto decoded =
            QByteArray::fromBase64Encoding(uri.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(source, QStringLiteral("buffers[%1]: its data URI is not valid base64").arg(i));
        const double byteLength = buffer.value(QLatin1String("byteLength")).toDouble(-1);
        if (byteLength < 0 || byteLength > double(decoded.decoded.size()))
            fail(source, QStringLiteral("buffers[%1]: its data holds %2 bytes, not the byteLength %3")
                             .arg(i)
                             .arg(decoded.decoded.size())
                             .arg(byteLength, 0, 'g', 12));
    }
}

} // namespace

bool looksLikeGltf(const QByteArray& text)
{
    if (text.size() >= 4 && u32At(text, 0) == GlbMagic)
        return true;
    if (!looksLikeThreeJson(std::string_view(text.constData(), std::size_t(text.size()))))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() && document.object().value(QLatin1String("asset")).isObject();
}

qsizetype gltfMaterialCount(const QByteArray& bytes)
{
    if (!looksLikeGltf(bytes))
        return -1;
    QByteArray json = bytes;
    if (bytes.size() >= 4 && u32At(bytes, 0) == GlbMagic) {
        try {
            json = glbJson(bytes, QString());
        } catch (const std::runtime_error&) {
            return -1;
        }
    }
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return -1;
    return document.object().value(QLatin1String("materials")).toArray().size();
}

std::vector<ImportedMaterial> readGltf(const QByteArray& bytes, const QString& source)
{
    const bool binary = bytes.size() >= 4 && u32At(bytes, 0) == GlbMagic;
    const QByteArray json = binary ? glbJson(bytes, source) : bytes;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        if (binary)
            fail(source, QStringLiteral("the GLB's JSON is not valid: ") + error.errorString());
        const int line = 1 + int(json.left(error.offset).count('\n'));
        fail(source, line, QStringLiteral("the JSON is not valid: ") + error.errorString());
    }
    if (!document.isObject())
        fail(source, QStringLiteral("the glTF's JSON is not an object"));
    const QJsonObject root = document.object();
    const QString version = root.value(QLatin1String("asset")).toObject().value(QLatin1String("version")).toString();
    if (!version.startsWith(QLatin1String("2.")))
        fail(source, QStringLiteral("the glTF's asset version is %1: only glTF 2.0 is read")
                         .arg(version.isEmpty() ? QStringLiteral("missing") : quoted(version.toStdString())));
    checkBuffers(root, source);
    const QJsonValue materialsValue = root.value(QLatin1String("materials"));
    if (!materialsValue.isUndefined() && !materialsValue.isArray())
        fail(source, QStringLiteral("\"materials\" should be an array"));
    const QJsonArray materials = materialsValue.toArray();
    if (materials.isEmpty())
        fail(source, QStringLiteral("no material in it: the glTF has no \"materials\""));
    std::vector<ImportedMaterial> result;
    for (qsizetype i = 0; i < materials.size(); ++i) {
        const QString where = QStringLiteral("materials[%1]").arg(i);
        if (!materials[i].isObject())
            fail(source, where + QStringLiteral(" should be an object"));
        const QJsonObject material = materials[i].toObject();
        QString name = material.value(QLatin1String("name")).toString();
        if (name.isEmpty() && materials.size() > 1)
            name = QStringLiteral("Material %1").arg(i + 1); // the choice needs a row to show
        result.push_back(GltfMaterialReader(material, where, source).read(name));
    }
    return result;
}

} // namespace Import
