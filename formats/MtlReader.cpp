// Wavefront MTL: each material starts at "newmtl <name>"; Ka, Kd, Ks and Ke
// are its colours (r g b, or one value for all three), Ns its specular
// exponent, d its opacity and Tr its transparency (1 - d). Everything else
// does not reach the sliders and is skipped: Ni, illum and the like silently,
// texture maps and PBR values named in the material's notes, since they change
// how the material looks elsewhere; # starts a comment.

#include "formats/ImportSupport.h"

#include <algorithm>
#include <cctype>

namespace Import {

namespace {

// The carriage return counts as a blank, so files with CRLF line ends leave no stray character on
// the last word. The newline is missing because callers have already cut the text into lines.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The words are views into the given line and copy nothing, so the text behind it must outlive
// them.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Trailing blanks leave start at the end of the line; this test keeps them from adding an
        // empty word.
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

// The sizes are compared first, so std::equal cannot run past the end of b. The casts are needed
// because std::tolower is undefined for negative char values.
bool sameWord(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The statements of the format, read or skipped; a text starting with any of
// them is taken for MTL.
const std::string_view Keywords[] = {"newmtl", "Ka", "Kd",    "Ks",        "Ke",   "Ns",    "Ni",     "d",
                                     "Tr",     "Tf", "illum", "sharpness", "bump", "disp",  "decal",  "refl",
                                     "Pr",     "Pm", "Ps",    "Pc",        "Pcr",  "aniso", "anisor", "norm"};

// Any "map_" word with something after the prefix counts, whatever the case, so map_Kd and
// MAP_Bump need no entries in the table.
bool isKeyword(std::string_view word)
{
    if (word.size() > 4 && sameWord(word.substr(0, 4), "map_"))
        return true;
    return std::any_of(std::begin(Keywords), std::end(Keywords),
                       [word](std::string_view k) { return sameWord(word, k); });
}

// Cuts at the first "#" wherever it stands: "newmtl Oak # light" leaves "newmtl Oak ".
std::string_view withoutComment(std::string_view line)
{
    const std::size_t hash = line.find('#');
    return hash == std::string_view::npos ? line : line.substr(0, hash);
}

} // namespace

// A keyword counts only as the first word of the first statement, because short ones such as "d"
// could begin a line in other text. "newmtl" is distinctive enough to count at the start of any
// line.
bool looksLikeMtl(std::string_view text)
{
    bool first = true;
    std::size_t at = 0;
    while (at <= text.size()) {
        // Without a further newline, find() gives npos and min() turns it into the text's end. The
        // next position is then past the size, which ends the loop after the last line.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const auto w = words(withoutComment(text.substr(at, end - at)));
        at = end + 1;
        if (w.empty())
            continue;
        if ((first && isKeyword(w[0])) || sameWord(w[0], "newmtl"))
            return true;
        first = false;
    }
    return false;
}

namespace {

// What one newmtl block holds beyond the sliders' values, for its notes.
struct MtlBlock {
    MaterialBuilder builder;
    QString name;
    int line = 0;
    QStringList maps, physical;
    std::vector<std::pair<QString, int>> seen; // statement, line of its last use
    QStringList repeated;
    QString invisible; // the note on a Tr that may have meant opaque

    void use(const QString& key, int line)
    {
        for (auto& [k, at] : seen)
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                repeated << QStringLiteral("%1 on line %2 replaces the one on line %3").arg(key).arg(line).arg(at);
                at = line;
                return;
            }
        seen.emplace_back(key, line);
    }

    ImportedMaterial finish() const
    {
        ImportedMaterial m = builder.finish(name);
        m.line = line;
        if (!maps.isEmpty())
            m.notes << QStringLiteral("Texture maps are not read: %1.").arg(listed(maps));
        if (!physical.isEmpty())
            m.notes << QStringLiteral("Physically based values are not read: %1.").arg(listed(physical));
        if (!repeated.isEmpty())
            m.notes << QStringLiteral("A later statement wins: %1.").arg(listed(repeated));
        if (!invisible.isEmpty() && m.numbers.colours[7] == 0)
            m.notes << invisible;
        return m;
    }
};

bool isMap(std::string_view key)
{
    static const std::string_view others[] = {"bump", "disp", "decal", "refl", "norm"};
    return (key.size() > 4 && sameWord(key.substr(0, 4), "map_")) ||
           std::any_of(std::begin(others), std::end(others), [key](std::string_view k) { return sameWord(key, k); });
}

bool isPhysical(std::string_view key)
{
    static const std::string_view names[] = {"Pr", "Pm", "Ps", "Pc", "Pcr", "aniso", "anisor"};
    return std::any_of(std::begin(names), std::end(names), [key](std::string_view k) { return sameWord(key, k); });
}

} // namespace

std::vector<ImportedMaterial> readMtl(std::string_view text, const QString& source)
{
    std::vector<ImportedMaterial> materials;
    std::optional<MtlBlock> current;
    int line = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        ++line;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view statement = withoutComment(text.substr(at, end - at));
        at = end + 1;
        const auto w = words(statement);
        if (w.empty())
            continue;
        const std::string_view key = w[0];
        if (sameWord(key, "newmtl")) {
            if (current)
                materials.push_back(current->finish());
            // The name is the rest of the line; some exporters leave spaces in it.
            const std::size_t from = statement.find(key) + key.size();
            std::string_view rest = statement.substr(from);
            while (!rest.empty() && isBlank(rest.front()))
                rest.remove_prefix(1);
            while (!rest.empty() && isBlank(rest.back()))
                rest.remove_suffix(1);
            current.emplace();
            // Some Blender versions write a nameless one; assimp and three.js
            // read it all the same.
            current->name = rest.empty() ? QStringLiteral("unnamed") : textOf(rest);
            current->line = line;
            continue;
        }
        if (current && (isMap(key) || isPhysical(key))) {
            // A map names its file after any options: the rest of the line.
            QString item = textOf(key);
            if (isMap(key) && w.size() > 1) {
                std::string_view rest = statement.substr(statement.find(key) + key.size());
                while (!rest.empty() && isBlank(rest.front()))
                    rest.remove_prefix(1);
                while (!rest.empty() && isBlank(rest.back()))
                    rest.remove_suffix(1);
                item += QLatin1Char(' ') + textOf(rest).left(40);
            }
            (isMap(key) ? current->maps : current->physical) << item + QStringLiteral(" (line %1)").arg(line);
            continue;
        }
        static const std::string_view colours[] = {"Ka", "Kd", "Ks", "Ke"};
        const Colour targets[] = {Ambient, Diffuse, Specular, Emission};
        int colour = -1;
        for (int c = 0; c < 4; ++c)
            if (sameWord(key, colours[c]))
                colour = c;
        const bool single = sameWord(key, "Ns") || sameWord(key, "d") || sameWord(key, "Tr");
        if (colour < 0 && !single)
            continue; // not for the sliders
        const QString keyName =
            QString::fromLatin1(colour >= 0 ? colours[colour].data() : key.data(), qsizetype(key.size()));
        if (!current)
            fail(source, line, QLatin1Char('"') + keyName + QStringLiteral("\" comes before the first \"newmtl\""));

        std::vector<std::string_view> args(w.begin() + 1, w.end());
        if (sameWord(key, "d") && !args.empty() && args.front() == "-halo")
            args.erase(args.begin()); // the halo's shape is not the sliders' business
        if (colour >= 0 && !args.empty() && (sameWord(args[0], "spectral") || sameWord(args[0], "xyz")))
            fail(source, line,
                 keyName + QLatin1Char(' ') + QString::fromUtf8(args[0].data(), qsizetype(args[0].size())) +
                     QStringLiteral(" is not read: give the colour as red, green and blue"));
        const bool countOk = colour >= 0 ? (args.size() == 1 || args.size() == 3) : args.size() == 1;
        if (!countOk)
            fail(source, line,
                 keyName + (colour >= 0 ? QStringLiteral(" takes one or three numbers, not %1")
                                        : QStringLiteral(" takes one number, not %1"))
                               .arg(args.size()));
        std::array<double, 3> values{};
        for (std::size_t i = 0; i < args.size(); ++i) {
            const auto value = parseDecimal(args[i]);
            if (!value)
                fail(source, line,
                     QStringLiteral("a number is expected after %1, not ").arg(keyName) + quoted(args[i]));
            values[i] = *value;
        }
        // d and Tr both set the diffuse alpha: one replaces the other.
        const bool alpha = sameWord(key, "d") || sameWord(key, "Tr");
        current->use(alpha ? QStringLiteral("d or Tr") : keyName, line);
        if (colour >= 0) {
            if (args.size() == 1)
                values[1] = values[2] = values[0];
            current->builder.setRgb(targets[colour], values, keyName);
        } else if (keyName.compare(QLatin1String("Ns"), Qt::CaseInsensitive) == 0) {
            current->builder.setShininess(values[0], QStringLiteral("Ns"));
        } else if (keyName.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0) {
            current->builder.setAlpha(Diffuse, values[0], QStringLiteral("d"));
            current->invisible.clear(); // d says what it means
        } else {
            current->builder.setTransparency(Diffuse, values[0], QStringLiteral("Tr"));
            current->invisible = QStringLiteral("Tr %1 on line %2 makes the body invisible: Tr is the transparency, "
                                                "so the diffuse alpha is 0 (some programs write Tr 1 for opaque; "
                                                "d 1 says opaque for every program).")
                                     .arg(textOf(args[0]))
                                     .arg(line);
        }
    }
    if (current)
        materials.push_back(current->finish());
    if (materials.empty())
        fail(source, QStringLiteral("no material in it: an MTL file starts each material with \"newmtl\""));
    return materials;
}

} // namespace Import
