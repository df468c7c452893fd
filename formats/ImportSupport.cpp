/*
 * Turns values read from other programs' material text into slider numbers, and holds the text
 * parsing that this rests on. MaterialBuilder keeps 17 slots; its setters, apart from setNumbers,
 * go through the private set, which clamps, rounds and remembers each clamp, and finish copies the
 * result out. takeStoredNumbers can then swap in exact numbers stored beside the file's own
 * values. For C-like code, tokenize cuts the text into tokens and numberValue reads a number
 * token, passing decimals to parseDecimal. Malformed input that must stop the reading leaves
 * through fail as an exception, while text that is simply no number gives an empty optional.
 */
#include "formats/ImportSupport.h"

#include "material/SliderScale.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Import {

namespace {

// The colours fill slots 0 to 15 and the shininess follows them, although the file's order puts it
// before the emission. finish and takeStoredNumbers both have to bridge that difference.
constexpr int ShininessSlot = 16;

const char* const ComponentNames[4] = {"red", "green", "blue", "alpha"};

// Compares the characters directly, so neither the locale nor a negative char matters, as they
// would for std::isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result views the same characters as the argument, so it lives no longer than they do. Text
// of nothing but spaces gives an empty view.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The dollar sign is there for JavaScript names. Bytes beyond ASCII are not accepted, so outside
// strings and comments tokenize makes each of them a punctuation token.
bool isIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isIdentifierChar(char c)
{
    return isIdentifierStart(c) || isDigit(c);
}

} // namespace

MaterialBuilder::MaterialBuilder()
{
    // OpenGL's initial material, at the nearest slider steps.
    const double initial[16] = {0.2, 0.2, 0.2, 1, 0.8, 0.8, 0.8, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        values[i] = int(std::lround(initial[i] * SliderScale::ColourMax));
        // written takes the export's conversion instead of lround, so the two arrays may differ by
        // a step for a value such as 0.2 that falls between steps.
        written[i] = SliderScale::exportColourValue(float(initial[i]));
    }
    values[ShininessSlot] = 0;
}

// The one place where a single value enters the slots. It keeps three things in step for the slot:
// the slider number, the number an export would write, and the clamp, if there was one. The value
// is in the text's unit, from 0 to max.
void MaterialBuilder::set(int slot, double value, double max, QString what, bool inverted)
{
    double taken = value;
    if (value < 0)
        taken = 0;
    else if (value > max)
        taken = max;
    // An unclamped value has to clear the slot, or a clamp from an earlier assignment would still
    // be reported after a later one replaced it.
    if (taken != value)
        clamps[slot] = ClampedValue{std::move(what), value, taken};
    else
        clamps[slot].reset();
    // Inverting comes after the clamp is recorded, so the message speaks of the transparency the
    // text gave. A transparency of 1.2 is reported as 1.2 taken as 1, and the alpha stored is 0.
    if (inverted)
        taken = 1.0 - taken;
    // The shininess is already in slider units and is only rounded; a colour component is a
    // fraction of 1 and is scaled first.
    values[slot] = int(std::lround(slot == ShininessSlot ? taken : taken * SliderScale::ColourMax));
    written[slot] = slot == ShininessSlot ? values[slot] : SliderScale::exportColourValue(float(taken));
}

// Four slots per colour: Specular blue is 2 * 4 + 2, slot 10. The component must be 0 to 3, as it
// also indexes the names.
void MaterialBuilder::setComponent(Colour colour, int component, double value, const QString& what)
{
    set(colour * 4 + component, value, 1.0, what + QLatin1Char(' ') + QLatin1String(ComponentNames[component]));
}

void MaterialBuilder::setRgb(Colour colour, const std::array<double, 3>& rgb, const QString& what)
{
    for (int c = 0; c < 3; ++c)
        setComponent(colour, c, rgb[c], what);
}

void MaterialBuilder::setAlpha(Colour colour, double value, const QString& what)
{
    set(colour * 4 + 3, value, 1.0, what);
}

void MaterialBuilder::setTransparency(Colour colour, double value, const QString& what)
{
    set(colour * 4 + 3, value, 1.0, what, true);
}

void MaterialBuilder::setShininess(double value, const QString& what)
{
    set(ShininessSlot, value, SliderScale::ShininessMax, what);
}

void MaterialBuilder::setIntegerComponent(Colour colour, int component, double given, const QString& what)
{
    // The clamp comes first, so that the cast-free truncation yields a value within the int range
    // even for a number far outside it, such as 3e9.
    const double asInt = std::trunc(std::clamp(given, double(INT_MIN), double(INT_MAX)));
    const int slot = colour * 4 + component;
    // The mapping takes INT_MAX to exactly 1.0 and INT_MIN to -1.0. Negative integers come out
    // below 0, so set clamps them and records a clamp in floating units, which is replaced below.
    setComponent(colour, component, (2.0 * asInt + 1.0) / 4294967295.0, what);
    // In the text's own unit: the int that was given, and the one that stands
    // for the end it was set to (0, or the largest int for 1.0).
    if (clamps[slot] || asInt != std::trunc(given))
        clamps[slot] = ClampedValue{what + QLatin1Char(' ') + QLatin1String(ComponentNames[component]),
                                    std::trunc(given), asInt < 0 ? 0.0 : double(INT_MAX)};
}

// Writes the slots directly, without set, since these are slider numbers already. Both arrays get
// the same numbers, and the clamps go because the values they described are gone.
void MaterialBuilder::setNumbers(const MaterialNumbers& numbers)
{
    for (int i = 0; i < 16; ++i)
        values[i] = written[i] = numbers.colours[i];
    values[ShininessSlot] = written[ShininessSlot] = numbers.shininess;
    clamps = {};
}

// Changes nothing in the builder, so a reader may go on setting values and finish again.
ImportedMaterial MaterialBuilder::finish(const QString& name) const
{
    ImportedMaterial material;
    material.name = name;
    for (int i = 0; i < 16; ++i) {
        material.numbers.colours[i] = values[i];
        material.asWritten.colours[i] = written[i];
    }
    material.numbers.shininess = values[ShininessSlot];
    material.asWritten.shininess = written[ShininessSlot];
    // The file's order: ambient, diffuse, specular, shininess, emission.
    const int order[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, ShininessSlot, 12, 13, 14, 15};
    // The clamps are gathered in this order rather than by slot, which puts a clamped shininess
    // (slot 16) before a clamped emission (slots 12 to 15).
    for (int slot : order)
        if (clamps[slot])
            material.clamped.push_back(*clamps[slot]);
    return material;
}

// Compares the asWritten numbers, not the slider numbers, because only those say whether the
// file's text is still what the export wrote. The decision is made per component: if just the
// diffuse red was edited, the other diffuse components still take their stored numbers, while the
// note names the diffuse as a whole.
void takeStoredNumbers(ImportedMaterial& read, const MaterialNumbers& stored, const MaterialNumbers& storedAsWritten,
                       const QString& where)
{
    // The groups in the file's order: ambient, diffuse, specular, shininess,
    // emission.
    static const char* const groups[] = {"ambient", "diffuse", "specular", "shininess", "emission"};
    bool differs[5] = {};
    for (int i = 0; i < 16; ++i) {
        if (read.asWritten.colours[i] == storedAsWritten.colours[i])
            read.numbers.colours[i] = stored.colours[i];
        else
            differs[i < 12 ? i / 4 : 4] = true;
    }
    if (read.asWritten.shininess == storedAsWritten.shininess)
        read.numbers.shininess = stored.shininess;
    else
        differs[3] = true;
    QStringList changed;
    for (int g = 0; g < 5; ++g)
        if (differs[g])
            changed << QLatin1String(groups[g]);
    if (!changed.isEmpty())
        read.notes << QStringLiteral("The exact numbers stored in the file (%1) were not used for the %2: the "
                                     "file's own values there differ from them, so it was changed after it was "
                                     "written, and its own values were loaded.")
                          .arg(where, listed(changed));
}

// The slider position runs against the number, so a number of ColourMax is position 0; hence the
// subtraction before the conversion.
TMaterial materialOf(const MaterialNumbers& numbers)
{
    TMaterial m;
    float* colours[4] = {m.Ambient, m.Diffuse, m.Specular, m.Emission};
    for (int i = 0; i < 16; ++i)
        colours[i / 4][i % 4] = SliderScale::componentFromPosition(SliderScale::ColourMax - numbers.colours[i]);
    m.Shininess = numbers.shininess;
    return m;
}

QString textOf(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // decode converts only when its result is assigned to the QString, so the error state can be
    // asked for only after that. Latin-1 gives every byte a character, so the fallback cannot
    // fail.
    if (utf8.hasError())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text;
}

// An empty list gives an empty string. With the default limit, seven items become the first five
// and "and 2 more".
QString listed(const QStringList& items, qsizetype most)
{
    if (items.size() <= 1)
        return items.value(0);
    if (items.size() > most)
        return QStringList(items.mid(0, most)).join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(items.size() - most);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.back();
}

void fail(const QString& source, int line, const QString& what)
{
    throw std::runtime_error(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(what).toStdString());
}

void fail(const QString& source, const QString& what)
{
    throw std::runtime_error((source + QStringLiteral(": ") + what).toStdString());
}

QString quoted(std::string_view text)
{
    constexpr std::size_t MaxQuoted = 40;
    const bool cut = text.size() > MaxQuoted;
    const QString shown = textOf(text.substr(0, cut ? MaxQuoted : text.size()));
    return QLatin1Char('"') + shown + (cut ? QStringLiteral("...\"") : QStringLiteral("\""));
}

// Accepts the text only as a whole: "1e", "1.2.3" and "5 " are refused, and so is "1e999", which
// overflows.
std::optional<double> parseDecimal(std::string_view text)
{
    // from_chars takes no leading plus, so one is removed here. Before a minus it stays, so that
    // "+-5" fails instead of reading as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // Letters other than an exponent would let "inf", "nan" and hex through.
    for (char c : text)
        if (!(isDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Strict on purpose of exactness: five groups of fixed sizes, each number a whole one in its
// slider's range, or fail throws.
MaterialNumbers parseNumbersComment(std::string_view body, const QString& source, int line)
{
    const QString what = QStringLiteral("the material comment ");
    const QStringList groups = QString::fromUtf8(body.data(), qsizetype(body.size())).split(QLatin1Char('/'));
    const int sizes[5] = {4, 4, 4, 1, 4}; // ambient, diffuse, specular, shininess, emission
    if (groups.size() != 5)
        fail(source, line, what + QStringLiteral("should hold five groups separated by \"/\""));
    MaterialNumbers numbers;
    // Runs on across the groups and is not advanced by the shininess, so the emission lands in
    // slots 12 to 15.
    int colour = 0;
    for (int g = 0; g < 5; ++g) {
        const QStringList items = groups[g].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (items.size() != sizes[g])
            fail(source, line,
                 what + QStringLiteral("should hold %1 numbers in group %2, not %3")
                            .arg(sizes[g])
                            .arg(g + 1)
                            .arg(items.size()));
        const int max = g == 3 ? SliderScale::ShininessMax : SliderScale::ColourMax;
        for (const QString& item : items) {
            const QByteArray digits = item.toLatin1();
            int value = 0;
            const auto [ptr, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
            // from_chars would read "-0" as 0, which passes the range test; asking for a digit in
            // front refuses it. front is valid because SkipEmptyParts leaves no empty item.
            if (ec != std::errc() || ptr != digits.constData() + digits.size() || value < 0 || value > max ||
                !isDigit(digits.front()))
                fail(source, line,
                     what + QStringLiteral("should hold numbers from 0 to %1, not ").arg(max) +
                         quoted(digits.toStdString()));
            if (g == 3)
                numbers.shininess = value;
            else
                numbers.colours[colour++] = value;
        }
    }
    return numbers;
}

// Blank lines and other comments are passed over, and the first line that is neither ends the
// search with nothing. A comment that does begin with "material:" must parse, or an exception
// names its line.
std::optional<MaterialNumbers> leadingNumbersComment(std::string_view text, const QString& source,
                                                     std::string_view mark)
{
    int line = 0;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view current = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (current.empty())
            continue;
        if (current.substr(0, mark.size()) != mark)
            return std::nullopt;
        const std::string_view comment = trimmed(current.substr(mark.size()));
        constexpr std::string_view Start = "material:";
        if (comment.substr(0, Start.size()) == Start)
            return parseNumbersComment(comment.substr(Start.size()), source, line);
    }
    return std::nullopt;
}

// The tokens view into the text, which must outlive them. Signs are punctuation, so "-0.5" gives
// two tokens, and an operator such as "==" gives one token per character.
std::vector<Token> tokenize(std::string_view text, const QString& source)
{
    std::vector<Token> tokens;
    int line = 1;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (isSpace(c)) {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const int start = line;
            const std::size_t close = text.find("*/", i + 2);
            if (close == std::string_view::npos)
                fail(source, start, QStringLiteral("a comment that is never closed starts here"));
            for (std::size_t k = i; k < close; ++k)
                line += text[k] == '\n';
            i = close + 2;
        } else if (c == '"' || c == '\'' || c == '`') {
            // A string ends at its quote or, if that is missing, at the line end.
            const int start = line;
            std::size_t k = i + 1;
            while (k < n && text[k] != c && (text[k] != '\n' || c == '`')) {
                // Steps over the escaped character, so an escaped quote does not end the string.
                // An escaped newline does not end it either and is counted on the next line.
                if (text[k] == '\\' && k + 1 < n)
                    ++k;
                line += text[k] == '\n';
                ++k;
            }
            tokens.push_back({Token::String, text.substr(i + 1, k - i - 1), start});
            // Without a closing quote, i stays on the newline, so that the main loop counts it.
            i = k < n && text[k] == c ? k + 1 : k;
        } else if (isIdentifierStart(c)) {
            std::size_t k = i + 1;
            while (k < n && isIdentifierChar(text[k]))
                ++k;
            tokens.push_back({Token::Identifier, text.substr(i, k - i), line});
            i = k;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text[i + 1]))) {
            const bool hex = c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X');
            std::size_t k = i + 1;
            while (k < n) {
                const char d = text[k];
                const char before = text[k - 1];
                // A sign belongs to the number only right after its exponent letter. "1e-3" is one
                // token, but "0x1E+2" is three, because E is a digit in hex, where the exponent
                // letter is p.
                const bool exponentSign = (d == '+' || d == '-') &&
                                          (hex ? (before == 'p' || before == 'P') : (before == 'e' || before == 'E'));
                if (!(isIdentifierChar(d) || d == '.' || exponentSign))
                    break;
                ++k;
            }
            tokens.push_back({Token::Number, text.substr(i, k - i), line});
            i = k;
        } else {
            tokens.push_back({Token::Punct, text.substr(i, 1), line});
            ++i;
        }
    }
    return tokens;
}

std::string joinContinuedLines(std::string_view text)
{
    std::string joined;
    joined.reserve(text.size());
    int held = 0; // newlines taken out of the line being joined
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            std::size_t k = i + 1;
            if (k < text.size() && text[k] == '\r')
                ++k;
            if (k < text.size() && text[k] == '\n') {
                ++held;
                i = k;
                continue;
            }
        }
        joined += c;
        if (c == '\n') {
            joined.append(std::size_t(held), '\n');
            held = 0;
        }
    }
    // Covers a last line that was continued but has no newline of its own.
    joined.append(std::size_t(held), '\n');
    return joined;
}

std::optional<double> numberValue(std::string_view token)
{
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    // C's suffixes; in hex, f is a digit.
    auto suffix = [hex](char c) {
        return c == 'u' || c == 'U' || c == 'l' || c == 'L' || (!hex && (c == 'f' || c == 'F'));
    };
    while (!token.empty() && suffix(token.back()))
        token.remove_suffix(1);
    // A leading 0 means octal only if all digits are octal: "010" is 8, while "0.5" and "09" go on
    // to the decimal reading. A lone "0" does too.
    if (hex || (token.size() > 1 && token[0] == '0' && token.find_first_not_of("01234567") == std::string_view::npos)) {
        const std::string_view digits = hex ? token.substr(2) : token.substr(1);
        unsigned long long value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 8);
        // Also refuses a bare "0x" left after its suffix is removed, hex floats, and integers too
        // large for 64 bits.
        if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
            return std::nullopt;
        return double(value);
    }
    // parseDecimal would accept a sign, but a number token never starts with one.
    if (token.empty() || !(isDigit(token[0]) || token[0] == '.'))
        return std::nullopt;
    return parseDecimal(token);
}

} // namespace Import
