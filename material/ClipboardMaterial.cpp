/*
 * Hands clipboard text to the shared material reader, so the menu check and the paste follow the
 * same rules.
 */
#include "material/ClipboardMaterial.h"

#include "material/MaterialText.h"

#include <stdexcept>

bool looksLikeMaterial(const QString& text)
{
    return wouldLoad(text);
}

MaterialNumbers parseClipboardMaterial(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Checked first, because the reader would report unrelated text as an error in its first line.
    if (!startsLikeMaterial(bytes))
        throw std::runtime_error("The clipboard holds no material: neither the text of a material file nor code "
                                 "copied by \"Copy material as OpenGL code\"");
    return readMaterialText(bytes, QStringLiteral("The material text on the clipboard"));
}
