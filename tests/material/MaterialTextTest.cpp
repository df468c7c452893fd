/*
 * Writes each text of one table to a file and loads it, then pastes the same text, and expects the
 * same numbers or the same error from both. The two messages differ in how they name the source,
 * so that prefix is cut off before comparing. The quick checks that tell whether a text would load
 * must agree with the outcome. Two more tests cover texts of no known kind and texts over the size
 * limit.
 */
#include "material/MaterialText.h"
#include "material/ClipboardMaterial.h"
#include "material/MaterialCode.h"
#include "material/MaterialReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <utime.h>

// Load and paste take the same texts: one table, run through the file reader
// and the clipboard reader alike.

namespace {

const QByteArray ExportText =
    "#This file contains values off all material parameters\r\n[Ambient]\r\n84\r\n57\r\n7\r\n255\r\n"
    "[Diffuse]\r\n199\r\n145\r\n29\r\n255\r\n[Specular]\r\n253\r\n240\r\n206\r\n255\r\n[Shininess]\r\n28\r\n"
    "[Emission]\r\n1\r\n2\r\n3\r\n254\r\n";
// Carries the same numbers as ExportText, so both shapes share one expected result.
const QByteArray Comment = "/* material: 84 57 7 255 / 199 145 29 255 / 253 240 206 255 / 28 / 1 2 3 254 */";
// The UTF-8 byte-order mark, which counts neither as content nor as a line.
const QByteArray Bom = "\xEF\xBB\xBF";

// Sixteen colour values by group, then the shininess, as both texts above spell them.
MaterialNumbers expectedNumbers()
{
    MaterialNumbers n;
    n.colours = {84, 57, 7, 255, 199, 145, 29, 255, 253, 240, 206, 255, 1, 2, 3, 254};
    n.shininess = 28;
    return n;
}

// The numbers, or the error's text after its prefix.
struct Outcome {
    // Empty when the text was refused.
    std::optional<MaterialNumbers> numbers;
    // Empty when the text was accepted, so each outcome fills exactly one of the two fields.
    std::string error;
};

template <class F>
Outcome outcomeOf(F&& read, const std::string& prefix)
{
    try {
        return {read(), {}};
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // Searching backwards from position 0 can match at the very start and nowhere else. A
        // message with another beginning is kept whole behind a marker, so the comparison fails
        // and shows it.
        if (what.rfind(prefix, 0) != 0)
            return {std::nullopt, "<unexpected prefix> " + what};
        return {std::nullopt, what.substr(prefix.size())};
    }
}

} // namespace

TEST(LoadAndPaste, TakeTheSameTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TMaterial m;
    // Made from a default material, so its numbers are not those of ExportText and are worked out
    // separately.
    const QByteArray code = QByteArray::fromStdString(materialCode(m));
    const MaterialNumbers codeNumbers = materialNumbers(m);

    const struct {
        const char* name;
        QByteArray text;
        std::optional<MaterialNumbers> numbers; // none: refused
        std::string error;                      // after "<source>, "
    } cases[] = {
        {"as exported", ExportText, expectedNumbers(), {}},
        {"byte-order mark", Bom + ExportText, expectedNumbers(), {}},
        {"blank lines first", "\r\n  \t\r\n\n" + ExportText, expectedNumbers(), {}},
        {"mark and blank lines", Bom + "\n\n" + ExportText, expectedNumbers(), {}},
        {"copied code", code, codeNumbers, {}},
        {"code after a blank line", "\n" + code, codeNumbers, {}},
        {"code with a mark", Bom + code, codeNumbers, {}},
        {"spaces inside the comment",
         "/*   material :  84 57  7 255 /199 145 29 255/ 253\t240 206 255 / 28 / 1 2 3 254   */\n",
         expectedNumbers(),
         {}},
        {"comment without spaces",
         "/*material:84 57 7 255/199 145 29 255/253 240 206 255/28/1 2 3 254*/",
         expectedNumbers(),
         {}},
        {"the comment alone, spaces around", "  " + Comment + "  ", expectedNumbers(), {}},
        // Refused alike, with the same message.
        {"comment with shininess 300", QByteArray(Comment).replace("/ 28 /", "/ 300 /"), std::nullopt,
         "line 1: a number from 0 to 128 is expected, not \"300\""},
        {"comment after blank lines, one number short", "\n\n" + QByteArray(Comment).replace(" 254 */", " */"),
         std::nullopt, "line 3: group 5 of the comment should hold 4 numbers, not 3"},
        {"comment without its end", Comment.left(Comment.size() - 2), std::nullopt,
         "line 1: the comment does not end with \"*/\""},
        {"comment with four groups", QByteArray(Comment).replace("/ 28 ", ""), std::nullopt,
         "line 1: five groups separated by \"/\" are expected in the comment"},
        {"comment with a sign", QByteArray(Comment).replace(" 84 ", " +84 "), std::nullopt,
         "line 1: a number from 0 to 255 is expected, not \"+84\""},
        {"blank lines count in the line number", "\n\n" + QByteArray(ExportText).replace("\r\n28\r\n", "\r\n200\r\n"),
         std::nullopt, "line 20: a number from 0 to 128 is expected, not \"200\""},
        // The message quotes what the user sees, without the mark.
        {"mark before a header with a typo", Bom + QByteArray(ExportText).replace("parameters", "parametres"),
         std::nullopt,
         "line 1: \"#This file contains values off all material parameters\" is expected, not "
         "\"#This file contains values off all mater...\""},
    };
    int fileNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so no case meets the file of an earlier one.
        const QString path = dir.filePath(QStringLiteral("case-%1").arg(++fileNumber)); // no .txt: the name is free
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        // Written long ago: the reader need not wait for it to settle.
        const utimbuf old{1000000000, 1000000000};
        // Has to follow the close, since writing would set the time to now again.
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &old), 0);

        const Outcome loaded =
            outcomeOf([&] { return readMaterialFile(path); }, "Material file " + path.toStdString() + ", ");
        const QString clipboard = QString::fromUtf8(c.text);
        const Outcome pasted =
            outcomeOf([&] { return parseClipboardMaterial(clipboard); }, "The material text on the clipboard, ");
        // Both sides are held against the table and not just against each other, so a mistake they
        // share is found too.
        EXPECT_EQ(loaded.numbers, c.numbers);
        EXPECT_EQ(pasted.numbers, c.numbers);
        EXPECT_EQ(loaded.error, c.error);
        EXPECT_EQ(pasted.error, c.error);
        // The menu's entry is enabled exactly for what would load.
        EXPECT_EQ(looksLikeMaterial(clipboard), c.numbers.has_value());
        // The same question asked of the bytes, as the line above asks it of the clipboard's
        // string.
        EXPECT_EQ(wouldLoad(c.text), c.numbers.has_value());
    }
}

TEST(LoadAndPaste, TextOfNoKindIsNamedAsSuch)
{
    // A paste says the clipboard holds no material at all; a load points at
    // the first line, where the file departs from the export.
    for (const QByteArray& text : {QByteArray("hello"), QByteArray(), Bom + "\n \n", QByteArray("/* material */")}) {
        // The last text has the word but no colon and no groups, and is still of no kind.
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(startsLikeMaterial(text));
        EXPECT_FALSE(looksLikeMaterial(QString::fromUtf8(text)));
        try {
            parseClipboardMaterial(QString::fromUtf8(text));
            // Reached when nothing was thrown; without it a wrongly accepted text would pass
            // unnoticed.
            ADD_FAILURE() << "pasted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "The clipboard holds no material: neither the text of a material file nor code "
                                   "copied by \"Copy material as OpenGL code\"");
        }
    }
    try {
        readMaterialText(Bom + "\n \n", QStringLiteral("Material file f"));
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Material file f, line 3: \"#This file contains values off all material parameters\" "
                               "is expected, but the text ends");
    }
}

TEST(LoadAndPaste, TextOverTheLimitIsRefusedWithoutReadingIt)
{
    // Code whose comment is right, and whose rest (never read) is long.
    const QByteArray padded = Comment + "\n" + QByteArray(MaxMaterialTextSize, '/');
    // Cut to exactly the limit it still loads: the comment alone is read, and the slashes after it
    // do no harm. The full text is longer by the comment and one line end, and is refused.
    EXPECT_TRUE(wouldLoad(padded.left(MaxMaterialTextSize)));
    EXPECT_FALSE(wouldLoad(padded));
    EXPECT_FALSE(looksLikeMaterial(QString::fromLatin1(padded)));
    try {
        parseClipboardMaterial(QString::fromLatin1(padded));
        ADD_FAILURE() << "pasted";
    } catch (const std::runtime_error& e) {
        // Names no line, because the size is judged before the content.
        EXPECT_STREQ(e.what(), "The material text on the clipboard is larger than 64 KiB");
    }
}
