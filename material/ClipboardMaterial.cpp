#include "material/ClipboardMaterial.h"

#include "material/MaterialCode.h"
#include "material/MaterialReader.h"

#include <stdexcept>

namespace {

bool startsWithHeader(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("#This file contains values of"));
}

bool startsWithComment(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String(MaterialCodeCommentStart));
}

} // namespace

bool looksLikeMaterial(const QString& text)
{
    // "values of" starts both spellings of the header.
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    return startsWithHeader(first) || startsWithComment(first);
}

MaterialNumbers parseClipboardMaterial(const QString& text)
{
    if (const auto numbers = parseMaterialCodeComment(text))
        return *numbers;
    if (!looksLikeMaterial(text))
        throw std::runtime_error("The clipboard holds no material: neither the text of a material file nor code "
                                 "copied by \"Copy material as OpenGL code\"");
    return parseMaterialText(text.toUtf8(), QStringLiteral("The material text on the clipboard"));
}
