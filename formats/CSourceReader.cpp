// C and C++ source that sets a material the classic way: float arrays
// declared with a name and initialised with numbers, and the glMaterial*
// calls that use them or literal values; also the GLSL constants of a shader
// ("const vec4 materialAmbient = vec4(...)"). Only what the calls do for the
// front faces counts; the last call for a parameter wins, as in GL, and a note
// says so. Continued lines are joined first, as the preprocessor joins them;
// macros are not expanded, but a value that comes from one is named as such.
// Comments and all other code are skipped.
//
// glMaterialiv and glMateriali take integers as GL does: a colour component i
// becomes (2i + 1) / (2^32 - 1), so the largest int is 1.0 and 0 is nearly 0;
// the shininess is taken as is.

#include "formats/ImportSupport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>

namespace Import {

namespace {

struct ArrayDeclaration {
    std::size_t at; // token index of the name
    int line;
    std::vector<double> values;
    bool numbers = true;         // false: the initialiser holds more than numbers
    bool scalar = false;         // "GLfloat shine = 50.0;"
    std::string_view macro = {}; // "GLfloat red[] = RED;": the macro it is initialised from
};

// A #define: its name, line, parameters (function-like) and the tokens of its
// body [first, last).
struct Macro {
    int line;
    std::vector<std::string_view> parameters;
    std::size_t first, last;
};

using Range = std::pair<std::size_t, std::size_t>; // tokens [first, last)

// Skipped is a valid name that sets nothing here; a name that is no parameter at all has no
// enumerator and is reported as an error.
enum class Parameter { Ambient, Diffuse, Specular, Emission, Shininess, AmbientAndDiffuse, Skipped };

std::optional<Parameter> parameterOf(std::string_view name)
{
    static const std::pair<std::string_view, Parameter> names[] = {
        {"GL_AMBIENT", Parameter::Ambient},       {"GL_DIFFUSE", Parameter::Diffuse},
        {"GL_SPECULAR", Parameter::Specular},     {"GL_EMISSION", Parameter::Emission},
        {"GL_SHININESS", Parameter::Shininess},   {"GL_AMBIENT_AND_DIFFUSE", Parameter::AmbientAndDiffuse},
        {"GL_COLOR_INDEXES", Parameter::Skipped}, // colour-index mode only
    };
    for (const auto& [text, parameter] : names)
        if (name == text)
            return parameter;
    return std::nullopt;
}

QString text(std::string_view s)
{
    // The length is passed along because a view into the text has no terminating zero of its own.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool endsWithNoCase(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), s.end() - std::ptrdiff_t(suffix.size()), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char of a non-ASCII byte
               // may have, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

class Reader {
public:
    Reader(std::string_view text, const QString& source)
        : joined(joinContinuedLines(text)), t(tokenize(joined, source)), source(source)
    {
    }

    ImportedMaterial read()
    {
        matchBrackets();
        collectMacros();
        collectArrays();
        bool found = false;
        bool applied = false;
        for (i = 0; i < t.size(); ++i) {
            const Token& name = t[i];
            if (name.kind == Token::Identifier && next("(") &&
                (name.text == "glMaterialf" || name.text == "glMateriali" || name.text == "glMaterialfv" ||
                 name.text == "glMaterialiv")) {
                found = true;
                applied |= call(name);
            } else if (shaderConstant(i)) {
                found = applied = true;
            }
        }
        if (!found)
            fail(source, QStringLiteral("no material in it: no glMaterial call and no GLSL material constant"));
        if (!applied)
            fail(source, QStringLiteral("no material in it: every glMaterial call is for GL_BACK alone"));
        ImportedMaterial material = builder.finish({});
        QStringList repeated;
        for (const auto& [parameter, lines] : calls)
            if (lines.size() > 1) {
                QStringList numbers;
                for (int line : lines)
                    numbers << QString::number(line);
                repeated << QStringLiteral("%1 on lines %2").arg(text(parameter), listed(numbers));
            }
        if (!repeated.isEmpty())
            material.notes << QStringLiteral("A later call wins: %1.").arg(listed(repeated));
        const QStringList later = laterAssignments();
        if (!later.isEmpty())
            material.notes << QStringLiteral("Later assignments are not read, the declared values were used: %1.")
                                  .arg(listed(later));
        return material;
    }

private:
    bool punct(std::size_t k, std::string_view p) const
    {
        return k < t.size() && t[k].kind == Token::Punct && t[k].text == p;
    }
    bool next(std::string_view p) const { return punct(i + 1, p); }

    // The token after the bracket that closes the one at k; npos when k is
    // not an opening bracket or it is never closed.
    std::size_t closing(std::size_t k) const { return k < after.size() ? after[k] : std::string_view::npos; }

    // Every bracket's partner in one pass, so that no look-up rescans the text.
    void matchBrackets()
    {
        // A bracket that is never closed keeps npos, which callers test before they calculate with
        // the index.
        after.assign(t.size(), std::string_view::npos);
        std::vector<std::size_t> open;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (t[k].kind != Token::Punct)
                continue;
            const char c = t[k].text[0];
            if (c == '(' || c == '[' || c == '{') {
                open.push_back(k);
            } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
                // The index stored is one past the partner: for the tokens f ( a ) at 0 to 3,
                // entry 1 becomes 4. Callers that want the closing bracket itself subtract one.
                after[open.back()] = k + 1;
                open.pop_back();
            }
        }
    }

    // Every #define: a "#" that starts its (joined) line, "define", a name.
    void collectMacros()
    {
        inMacro.assign(t.size(), nullptr);
        for (std::size_t k = 0; k + 2 < t.size(); ++k) {
            if (!punct(k, "#") || (k > 0 && t[k - 1].line == t[k].line) || t[k + 1].text != "define" ||
                t[k + 2].kind != Token::Identifier)
                continue;
            Macro macro{t[k].line, {}, k + 3, k + 3};
            std::size_t body = k + 3;
            // Function-like: the "(" right after the name, no blank between.
            const std::string_view name = t[k + 2].text;
            if (punct(body, "(") && t[body].text.data() == name.data() + name.size() && t[body].line == t[k].line) {
                for (++body; body < t.size() && !punct(body, ")") && t[body].line == t[k].line; ++body)
                    if (t[body].kind == Token::Identifier)
                        macro.parameters.push_back(t[body].text);
                if (punct(body, ")"))
                    ++body;
            }
            macro.first = body;
            while (body < t.size() && t[body].line == t[k].line)
                ++body;
            macro.last = body;
            const auto entry = macros.insert_or_assign(name, std::move(macro)).first;
            for (std::size_t m = entry->second.first; m < entry->second.last; ++m)
                inMacro[m] = &*entry;
            k = body - 1;
        }
    }

    const Macro* macroNamed(std::string_view name) const
    {
        const auto found = macros.find(name);
        return found == macros.end() ? nullptr : &found->second;
    }

    // The macro whose body holds the token k, if any.
    const std::pair<const std::string_view, Macro>* macroAround(std::size_t k) const
    {
        return k < inMacro.size() ? inMacro[k] : nullptr;
    }

    // An argument that is a macro's name, or inside a macro's body one of its
    // parameters: its value is not in the text as it stands.
    void failIfFromMacro(const QString& function, int line, std::size_t k, std::size_t argument)
    {
        if (t[argument].kind != Token::Identifier)
            return;
        const std::string_view name = t[argument].text;
        if (const auto* around = macroAround(k)) {
            const auto& parameters = around->second.parameters;
            if (std::find(parameters.begin(), parameters.end(), name) != parameters.end())
                fail(source, line,
                     function + QStringLiteral(": %1 comes from a macro (%2, line %3), which is not expanded")
                                    .arg(text(name), text(around->first))
                                    .arg(around->second.line));
        }
        if (const Macro* macro = macroNamed(name))
            fail(source, line,
                 function + QStringLiteral(": %1 comes from a macro (line %2), which is not expanded")
                                .arg(text(name))
                                .arg(macro->line));
    }

    // Name appears in the text elsewhere than at Use (declared without values,
    // a parameter, set element by element): its values are made at run time.
    [[noreturn]] void failNotInText(const QString& function, int line, std::size_t use, const QString& notDeclared)
    {
        const std::string_view name = t[use].text;
        for (std::size_t k = 0; k < t.size(); ++k) {
            if (k == use || t[k].kind != Token::Identifier || t[k].text != name || (k > 0 && punct(k - 1, ".")))
                continue;
            // Only passed on, as in another glMaterial call: not a sign of where it is set.
            const bool passed = k > 0 && (punct(k - 1, ",") || punct(k - 1, "&")) && (punct(k + 1, ")"));
            if (!passed)
                fail(source, line,
                     function + QStringLiteral(": %1 is set at run time, not in the text").arg(text(name)));
        }
        fail(source, line, function + notDeclared.arg(text(name)));
    }

    // "mat_diffuse[1] = 0.5;" after a declaration with numbers: run time's.
    QStringList laterAssignments() const
    {
        QStringList found;
        for (std::size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k].kind != Token::Identifier || !punct(k + 1, "[") || (k > 0 && punct(k - 1, ".")))
                continue;
            const std::size_t afterIndex = closing(k + 1);
            // Not "==", and not a declaration's "= {".
            if (afterIndex == std::string_view::npos || !punct(afterIndex, "=") || punct(afterIndex + 1, "=") ||
                punct(afterIndex + 1, "{"))
                continue;
            const ArrayDeclaration* d = declaration(t[k].text, k);
            if (d && d->numbers && !d->scalar && d->macro.empty() && d->at < k)
                found << QStringLiteral("%1 (line %2)").arg(tokensText({k, afterIndex})).arg(t[k].line);
        }
        return found;
    }

    // "(GLfloat)", "(const float)": casts before a number.
    std::size_t skipCasts(std::size_t k, std::size_t end) const
    {
        // Takes one cast per turn, so "(const GLfloat)(float)2" leaves k at the 2. Parentheses
        // that are empty or hold anything but identifiers are no cast: k stays on them, and
        // scalar() then rejects the range.
        while (punct(k, "(")) {
            std::size_t m = k + 1;
            while (m < end && t[m].kind == Token::Identifier)
                ++m;
            if (m == k + 1 || !punct(m, ")"))
                break;
            k = m + 1;
        }
        return k;
    }

    // A signed number literal that fills [k, end) exactly, casts allowed.
    std::optional<double> scalar(std::size_t k, std::size_t end) const
    {
        k = skipCasts(k, end);
        double sign = 1;
        // Each minus flips the sign, so "- - 5" gives 5. Casts are taken before the signs only;
        // "-(float)5" is not accepted.
        while (k < end && (punct(k, "-") || punct(k, "+")))
            sign *= t[k++].text == "-" ? -1 : 1;
        // Exactly one token must be left. This turns away an empty range as well as an expression
        // such as "2 * x", and it is tested first so that t[k] is not read beyond the range.
        if (k + 1 != end || t[k].kind != Token::Number)
            return std::nullopt;
        const auto value = numberValue(t[k].text);
        return value ? std::optional<double>(sign * *value) : std::nullopt;
    }

    // The numbers of "{ a, b, c }" starting at the brace k; nothing when it
    // holds anything else or is never closed.
    std::optional<std::vector<double>> initialiser(std::size_t k) const
    {
        // Tested before the subtraction below, which would otherwise turn npos into a huge but
        // ordinary-looking end.
        if (closing(k) == std::string_view::npos)
            return std::nullopt;
        const std::size_t end = closing(k) - 1; // the closing brace
        std::vector<double> values;
        std::size_t from = k + 1;
        // The closing brace is included in the walk because it ends the last value as a comma ends
        // the others. For "{ 1, 2 }" with the brace at token 0, the comma at 2 yields token 1 and
        // the brace at 4 yields token 3.
        for (std::size_t m = from; m <= end; ++m) {
            if (m < end && !punct(m, ","))
                continue;
            // Only the end of the list may be empty, as in "{ 1, }". In "{ , 1 }" the empty range
            // goes to scalar() and the whole initialiser is refused.
            if (m == from && m == end)
                break; // empty braces, or nothing after a last comma
            const auto value = scalar(from, m);
            if (!value)
                return std::nullopt;
            values.push_back(*value);
            from = m + 1;
        }
        return values;
    }

    // "GLfloat shine = 50.0;": a named number, for glMaterialf or &shine.
    void collectScalar(std::size_t k)
    {
        static const std::string_view types[] = {"float", "GLfloat", "double", "GLdouble", "int", "GLint"};
        // The tokens are type, name, "=" and value at k to k + 3. A type of two words matches at
        // its last word, so "const float shine = 5;" is found when k reaches "float".
        if (std::find(std::begin(types), std::end(types), t[k].text) == std::end(types) || k + 3 >= t.size() ||
            t[k + 1].kind != Token::Identifier || !punct(k + 2, "="))
            return;
        // At most nine tokens are looked at, enough for a sign and casts, so a long expression is
        // not scanned to its end. Stopping at a comma lets "float a = 1, b = 2;" record a; b has
        // no type in front of it and is not recorded.
        std::size_t end = k + 3;
        while (end < t.size() && end < k + 12 && !punct(end, ";") && !punct(end, ","))
            ++end;
        // Anything but a plain number is passed over silently, as most variables in a program have
        // nothing to do with a material. Only a call that uses the name makes its absence an
        // error.
        if (const auto value = scalar(k + 3, end))
            arrays[t[k + 1].text].push_back({k + 1, t[k + 1].line, {*value}, true, true});
    }

    // name [size] = { numbers }; also without "=" (C++ brace initialisation).
    void collectArrays()
    {
        for (std::size_t k = 0; k + 1 < t.size(); ++k) {
            if (t[k].kind == Token::Identifier)
                collectScalar(k);
            if (t[k].kind != Token::Identifier || !punct(k + 1, "["))
                continue;
            const std::size_t afterSize = closing(k + 1);
            if (afterSize == std::string_view::npos)
                continue;
            std::optional<std::size_t> size;
            if (afterSize == k + 4 && t[k + 2].kind == Token::Number)
                if (const auto n = numberValue(t[k + 2].text); n && *n <= 4096)
                    size = std::size_t(*n);
            std::size_t brace = afterSize;
            if (punct(brace, "="))
                ++brace;
            if (brace != afterSize && brace < t.size() && t[brace].kind == Token::Identifier &&
                macroNamed(t[brace].text) && !(k > 0 && punct(k - 1, "."))) {
                ArrayDeclaration fromMacro{k, t[k].line, {}, false};
                fromMacro.macro = t[brace].text;
                arrays[t[k].text].push_back(fromMacro);
                continue;
            }
            if (!punct(brace, "{"))
                continue; // a use such as mat[0] = 1, or no initialiser
            ArrayDeclaration declaration{k, t[k].line, {}, true};
            if (punct(afterSize, "[")) {
                declaration.numbers = false; // two dimensions
            } else if (const auto values = initialiser(brace)) {
                declaration.values = *values;
                // The elements not given are zero.
                if (size && declaration.values.size() < *size)
                    declaration.values.resize(*size, 0.0);
            } else {
                declaration.numbers = false;
            }
            arrays[t[k].text].push_back(std::move(declaration));
        }
    }

    // The last declaration of Name before the call, else the first after it.
    const ArrayDeclaration* declaration(std::string_view name, std::size_t at) const
    {
        const auto found = arrays.find(name);
        if (found == arrays.end())
            return nullptr;
        // Starts with the first declaration, which stays the answer when none stands before the
        // call. With declarations at tokens 10 and 50, a call at 70 gets the second, one at 30 the
        // first, and one at 5 also the first.
        const ArrayDeclaration* best = &found->second.front();
        for (const ArrayDeclaration& d : found->second)
            if (d.at < at)
                best = &d;
        return best;
    }

    // An argument quoted for an error message, its tokens joined without spaces. No token is added
    // once 60 characters are reached, so a long argument does not swamp the message.
    QString tokensText(const Range& r) const
    {
        QString s;
        for (std::size_t k = r.first; k < r.second && s.size() < 60; ++k)
            s += text(t[k].text);
        return s;
    }

    // One glMaterial call at i; whether it set the front faces.
    bool call(const Token& name)
    {
        const QString function = text(name.text);
        const std::size_t open = i + 1;
        const std::size_t end = closing(open);
        if (end == std::string_view::npos)
            fail(source, name.line, function + QStringLiteral(": the call is not closed by \")\""));
        std::vector<Range> args;
        std::size_t from = open + 1;
        int depth = 0;
        for (std::size_t k = open + 1; k < end - 1; ++k) {
            if (t[k].kind == Token::Punct) {
                const char c = t[k].text[0];
                depth += (c == '(' || c == '[' || c == '{') - (c == ')' || c == ']' || c == '}');
                if (depth == 0 && c == ',') {
                    args.emplace_back(from, k);
                    from = k + 1;
                }
            }
        }
        args.emplace_back(from, end - 1);
        i = end - 1;
        if (args.size() != 3)
            fail(source, name.line, function + QStringLiteral(" takes three arguments, not %1").arg(args.size()));

        const auto single = [&](const Range& r) -> std::string_view {
            return r.second == r.first + 1 && t[r.first].kind == Token::Identifier ? t[r.first].text
                                                                                   : std::string_view();
        };
        const std::string_view face = single(args[0]);
        if (face == "GL_BACK")
            return false;
        if (face != "GL_FRONT" && face != "GL_FRONT_AND_BACK")
            fail(source, name.line,
                 function + QStringLiteral(": the face should be GL_FRONT, GL_FRONT_AND_BACK or GL_BACK, not \"") +
                     tokensText(args[0]) + QLatin1Char('"'));
        const std::string_view pname = single(args[1]);
        const auto parameter = parameterOf(pname);
        if (!parameter)
            failIfFromMacro(function, name.line, args[1].first, args[1].first);
        if (!parameter)
            fail(source, name.line,
                 function + QStringLiteral(": \"") + tokensText(args[1]) +
                     QStringLiteral("\" is not a material parameter"));
        if (*parameter == Parameter::Skipped)
            return true;
        const QString what = text(pname);
        const bool integers = name.text.substr(10, 1) == "i";
        const bool vector = name.text.size() == 12;

        std::vector<double> values;
        if (!vector) {
            if (*parameter != Parameter::Shininess)
                fail(source, name.line, function + QStringLiteral(" sets only GL_SHININESS, not ") + what);
            std::optional<double> value = scalar(args[2].first, args[2].second);
            const std::string_view variable = single(args[2]);
            if (!value && !variable.empty()) {
                failIfFromMacro(function, name.line, args[2].first, args[2].first);
                const ArrayDeclaration* d = declaration(variable, args[2].first);
                const QString notDeclared = QStringLiteral(" uses %1, which is not declared as a number in the text");
                if (!d)
                    failNotInText(function, name.line, args[2].first, notDeclared);
                if (!d->scalar)
                    fail(source, name.line, function + notDeclared.arg(text(variable)));
                value = d->values.front();
            }
            if (!value)
                fail(source, name.line,
                     function + QStringLiteral(": a number is expected, not \"") + tokensText(args[2]) +
                         QLatin1Char('"'));
            values.push_back(*value);
        } else {
            values = arrayArgument(function, name.line, args[2]);
        }

        const std::size_t needed = *parameter == Parameter::Shininess ? 1 : 4;
        if (values.size() < needed)
            fail(source, name.line,
                 function +
                     QStringLiteral(": %1 takes %2 values, the array has %3").arg(what).arg(needed).arg(values.size()));
        const auto known = std::find_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == pname; });
        if (known == calls.end())
            calls.emplace_back(pname, std::vector<int>{name.line});
        else
            known->second.push_back(name.line);
        if (*parameter == Parameter::Shininess) {
            // An integer shininess is taken as is: only the sliders' range
            // clamps it, and the message shows it as given.
            builder.setShininess(integers ? std::trunc(values[0]) : values[0], what);
            return true;
        }
        const auto set = [&](Colour colour) {
            for (int c = 0; c < 4; ++c) {
                if (integers)
                    builder.setIntegerComponent(colour, c, values[std::size_t(c)], what);
                else
                    builder.setComponent(colour, c, values[std::size_t(c)], what);
            }
        };
        switch (*parameter) {
        case Parameter::Ambient:
            set(Ambient);
            break;
        case Parameter::Diffuse:
            set(Diffuse);
            break;
        case Parameter::Specular:
            set(Specular);
            break;
        case Parameter::Emission:
            set(Emission);
            break;
        default:
            set(Ambient);
            set(Diffuse);
            break;
        }
        return true;
    }

    // A named array, "&name[0]", or a compound literal "(GLfloat[]){...}".
    std::vector<double> arrayArgument(const QString& function, int line, const Range& r)
    {
        std::size_t k = r.first;
        if (punct(k, "(") && punct(closing(k), "{") && closing(closing(k)) == r.second) {
            if (const auto values = initialiser(closing(k)))
                return *values;
            fail(source, line, function + QStringLiteral(": the array holds more than numbers"));
        }
        const bool address = punct(k, "&");
        if (address)
            ++k;
        const bool name = k < r.second && t[k].kind == Token::Identifier;
        // name, &name or &name[0]
        const bool whole = name && (r.second == k + 1 || (address && r.second == k + 4 && punct(k + 1, "[") &&
                                                          t[k + 2].text == "0" && punct(k + 3, "]")));
        if (name)
            failIfFromMacro(function, line, k, k);
        if (!whole)
            fail(source, line,
                 function + QStringLiteral(": an array's name is expected, not \"") + tokensText(r) + QLatin1Char('"'));
        const ArrayDeclaration* d = declaration(t[k].text, k);
        if (!d)
            failNotInText(function, line, k, QStringLiteral(" uses %1, which is not declared in the text"));
        if (!d->macro.empty())
            fail(source, line,
                 function + QStringLiteral(": %1 comes from a macro (%2, line %3), which is not expanded")
                                .arg(text(t[k].text), text(d->macro))
                                .arg(macroNamed(d->macro)->line));
        if (d->scalar && !address)
            fail(source, line,
                 function + QStringLiteral(" uses %1, a number where an array is expected").arg(text(t[k].text)));
        if (!d->numbers)
            fail(source, line,
                 function + QStringLiteral(" uses %1, whose declaration on line %2 holds more than numbers")
                                .arg(text(t[k].text))
                                .arg(d->line));
        return d->values;
    }

    // "const vec4 materialAmbient = vec4(0.2, 0.2, 0.2, 1.0);" or
    // "const float materialShininess = 0.0;" at k (the type).
    bool shaderConstant(std::size_t k)
    {
        // Matching starts at the type, so a "const" in front is neither needed nor checked. A
        // false return means that this is not a material constant and the walk goes on; once the
        // name and type fit, a malformed value is an error.
        if (t[k].kind != Token::Identifier || k + 3 >= t.size() || t[k + 1].kind != Token::Identifier ||
            !punct(k + 2, "="))
            return false;
        const std::string_view type = t[k].text;
        const std::string_view name = t[k + 1].text;
        // The name must go on after "material". Only its own characters are lowered, the literal
        // being in lower case already, so "MaterialAmbient" fits too.
        if (name.size() <= 8 || !std::equal(name.begin(), name.begin() + 8, "material", [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return false;
        // Two endings lead to the emission colour, as shaders use both words.
        static const std::pair<std::string_view, Colour> colours[] = {{"Ambient", Ambient},
                                                                      {"Diffuse", Diffuse},
                                                                      {"Specular", Specular},
                                                                      {"Emission", Emission},
                                                                      {"Emissive", Emission}};
        const QString what = text(name);
        if (type == "float" && endsWithNoCase(name, "Shininess")) {
            // A number, maybe signed and cast: a few tokens up to the ";".
            std::size_t end = k + 3;
            // The same nine-token limit as for named numbers, but here a value that is no number
            // fails, since the name already claims to be a material's.
            while (end < t.size() && end < k + 12 && !punct(end, ";"))
                ++end;
            const auto value = scalar(k + 3, end);
            if (!value)
                fail(source, t[k].line, what + QStringLiteral(": a number is expected"));
            builder.setShininess(*value, what);
            return true;
        }
        if (type != "vec4")
            return false;
        // The ending of the name chooses the colour. A vec4 with none of these endings, such as
        // materialTint, falls through to the false below and is ignored.
        for (const auto& [suffix, colour] : colours) {
            if (!endsWithNoCase(name, suffix))
                continue;
            if (!(k + 4 < t.size() && t[k + 3].text == "vec4" && punct(k + 4, "(")))
                fail(source, t[k].line, what + QStringLiteral(": vec4(red, green, blue, alpha) is expected"));
            // One past the closing parenthesis, so m + 1 == end below marks the parenthesis that
            // ends the last value. In "vec4(0.2)" the number is at k + 5 and the parenthesis at k
            // + 6, where scalar() gets just the number.
            const std::size_t end = closing(k + 4);
            if (end == std::string_view::npos)
                fail(source, t[k].line, what + QStringLiteral(": vec4( is not closed"));
            std::vector<double> values;
            std::size_t from = k + 5;
            for (std::size_t m = from; m < end; ++m) {
                if (!punct(m, ",") && m + 1 != end)
                    continue;
                const auto value = scalar(from, m);
                if (!value)
                    fail(source, t[k].line, what + QStringLiteral(": vec4 of numbers is expected"));
                values.push_back(*value);
                from = m + 1;
            }
            // As in GLSL, a single number fills all four components: vec4(0.5) also has an alpha
            // of 0.5.
            if (values.size() == 1)
                values.resize(4, values[0]);
            if (values.size() != 4)
                fail(source, t[k].line, what + QStringLiteral(": vec4 takes one or four numbers"));
            for (int c = 0; c < 4; ++c)
                builder.setComponent(colour, c, values[std::size_t(c)], what);
            return true;
        }
        return false;
    }

    std::string joined; // the text with its continued lines joined; t points into it
    std::vector<Token> t;
    std::vector<std::size_t> after; // see closing()
    std::map<std::string_view, Macro> macros;
    std::vector<const std::pair<const std::string_view, Macro>*> inMacro; // the macro whose body holds each token
    std::vector<std::pair<std::string_view, std::vector<int>>> calls;     // each parameter's front calls, by line
    const QString& source;
    std::map<std::string_view, std::vector<ArrayDeclaration>> arrays;
    MaterialBuilder builder;
    std::size_t i = 0;
};

} // namespace

// A cheap test on the raw text, comments included, so a match does not promise a material; the
// reader decides that and fails if there is none.
bool looksLikeCSource(std::string_view text)
{
    if (text.find("glMaterial") != std::string_view::npos)
        return true;
    // Looking behind the first vec4 is enough: a "material" that follows a later one follows the
    // first as well.
    const std::size_t vec4 = text.find("vec4");
    return vec4 != std::string_view::npos && (text.find("material", vec4) != std::string_view::npos ||
                                              text.find("Material", vec4) != std::string_view::npos);
}

// One text gives one material, however many calls it holds, because they all write to the same
// builder.
std::vector<ImportedMaterial> readCSource(std::string_view text, const QString& source)
{
    return {Reader(text, source).read()};
}

} // namespace Import
