// Any bytes into the readers of other programs' materials: they either
// return materials the sliders can hold, or throw one error that names the
// source; notes and clamps say something. Crashes, leaks, out-of-bounds access and undefined behaviour are
// caught by the sanitizers; a hang by libFuzzer's -timeout.

#include "formats/MaterialImport.h"
#include "material/SliderScale.h"

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

bool inRange(const MaterialNumbers& n)
{
    for (int c : n.colours)
        if (c < 0 || c > SliderScale::ColourMax)
            return false;
    return n.shininess >= 0 && n.shininess <= SliderScale::ShininessMax;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const bool looks = looksImportable(bytes);
    try {
        const std::vector<ImportedMaterial> materials = importMaterials(bytes, QStringLiteral("Fuzz"));
        // What reads was recognised, and every material fits the sliders.
        if (!looks || materials.empty())
            __builtin_trap();
        for (const ImportedMaterial& m : materials) {
            if (!inRange(m.numbers))
                __builtin_trap();
            for (const QString& note : m.notes)
                if (note.isEmpty())
                    __builtin_trap();
            for (const ClampedValue& c : m.clamped)
                // Taken as a slider's end, or for glMaterialiv as GL's largest int.
                if (c.what.isEmpty() || c.from == c.to || c.to < 0 ||
                    (c.to > SliderScale::ShininessMax && c.to != double(INT_MAX)))
                    __builtin_trap();
        }
    } catch (const std::runtime_error& e) {
        if (!QString::fromUtf8(e.what()).startsWith(QLatin1String("Fuzz")) &&
            !QString::fromUtf8(e.what()).startsWith(QLatin1String("The material code on the clipboard")))
            __builtin_trap();
    }
    return 0;
}
