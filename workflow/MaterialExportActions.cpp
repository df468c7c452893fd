#include "workflow/MaterialExportActions.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QUuid>
#include <QWidget>

#include <array>

#include "controls/TNotice.h"
#include "controls/TSaveDialog.h"
#include "files/FileSaving.h"
#include "formats/GltfExport.h"
#include "formats/MaterialExport.h"
#include "material/ClassicMaterials.h"
#include "shaders/LightingShader.h"
#include "workflow/GlslProgramDialog.h"

namespace {

// The export's file types, in the order of the dialog's filter.
enum class ExportType { Mtl, ThreeJsJson, CHeader, Gltf, Glb, GlslProgram };

struct ExportTypeInfo {
    ExportType type;
    const char* description;
    const char* extension;
    const char* otherExtension = nullptr; // a type written as two files
};

constexpr std::array<ExportTypeInfo, 6> ExportTypes = {{
    {ExportType::Mtl, "Wavefront material", "mtl"},
    {ExportType::ThreeJsJson, "three.js material", "json"},
    {ExportType::CHeader, "C header", "h"},
    {ExportType::Gltf, "glTF 2.0", "gltf"},
    {ExportType::Glb, "glTF 2.0 binary", "glb"},
    {ExportType::GlslProgram, "GLSL program", "vert", "frag"},
}};

QString exportFilter()
{
    QStringList parts;
    for (const ExportTypeInfo& t : ExportTypes) {
        QStringList patterns = {QStringLiteral("*.") + QLatin1String(t.extension)};
        if (t.otherExtension)
            patterns << QStringLiteral("*.") + QLatin1String(t.otherExtension);
        parts << QLatin1String(t.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                     QLatin1Char(')')
              << patterns.join(QLatin1Char(';'));
    }
    return parts.join(QLatin1Char('|'));
}

// The numbers a preset of the menu sets, found by its entry's text.
std::optional<MaterialNumbers> presetNamed(const QString& name)
{
    if (name == QLatin1String("OpenGL defaults"))
        return openGLDefaultNumbers();
    for (const ClassicMaterial& preset : classicMaterials())
        if (name == QLatin1String(preset.name))
            return presetNumbers(preset);
    return std::nullopt;
}

} // namespace

MaterialExportActions::MaterialExportActions(QWidget* window, std::function<TMaterial()> currentMaterial, QMenu* menu,
                                             QMenu* presets, QAction* openGLCopy, Runner runAction,
                                             std::function<void()> releaseHeldKeys)
    : QObject(window), form(window), material(std::move(currentMaterial)), run(std::move(runAction)),
      releaseKeys(std::move(releaseHeldKeys))
{
    copyMenu = new QMenu(QStringLiteral("Copy material as"), menu);
    exportAction = new QAction(QStringLiteral("Export material..."), form);
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // On the window too, so the shortcut works wherever the window has the
    // keyboard, as the menu's other shortcuts do.
    exportAction->setShortcutContext(Qt::WindowShortcut);
    form->addAction(exportAction);
    connect(exportAction, &QAction::triggered, this, [this] { run([this] { exportClick(); }); });

    // One entry for the OpenGL code, with its Ctrl+C, in the submenu.
    openGLCopy->setText(QStringLiteral("OpenGL code"));
    copyMenu->addAction(openGLCopy);
    copyGlslAction = addCopy(QStringLiteral("GLSL constants"), [this] { return materialGlslConstants(material()); });
    copyMtlAction =
        addCopy(QStringLiteral("Wavefront MTL"), [this] { return materialMtl(material(), mtlName().toStdString()); });
    copyThreeJsAction = addCopy(QStringLiteral("three.js code"), [this] { return materialThreeJsCode(material()); });
    copyLightingAction = addCopy(QStringLiteral("GLSL lighting function"),
                                 [this] { return lightingFunction(material(), exportedLight()); });

    exportDialog = new TSaveDialog(form);
    exportDialog->SetTitle(QStringLiteral("Export material"));
    exportDialog->SetFilter(exportFilter());
    // No default extension: the one added is the chosen filter's (below).
    exportDialog->SetFileName(TSaveDialog::DocumentsFilePath(QStringLiteral("Material.mtl")));

    watchPresets(presets);
}

QAction* MaterialExportActions::addCopy(const QString& text, std::function<std::string()> code)
{
    QAction* action = copyMenu->addAction(text);
    connect(action, &QAction::triggered, this, [this, text, code = std::move(code)] {
        run([&] {
            QGuiApplication::clipboard()->setText(QString::fromStdString(code()));
            ShowNotice(form, QStringLiteral("Copied as %1 to the clipboard").arg(text));
        });
    });
    return action;
}

void MaterialExportActions::watchPresets(QMenu* presets)
{
    // Connected after the menu's own handler, so this runs once the preset
    // is applied; the numbers come from the table, not from the sliders, so
    // a preset that failed to apply names nothing.
    for (QAction* action : presets->actions()) {
        if (action->isSeparator())
            continue;
        connect(action, &QAction::triggered, this, [this, action] {
            const QString name = action->text();
            if (const std::optional<MaterialNumbers> numbers = presetNamed(name))
                lastPreset = Preset{name, *numbers};
        });
    }
}

LightSettings MaterialExportActions::exportedLight() const
{
    // A lamp fixed to the bodies is written where it stands before any turn.
    const LightSettings shown = light();
    return shown.movesWithBodies ? lightInEyeSpace(shown, startCamera()) : shown;
}

QString MaterialExportActions::mtlName() const
{
    if (lastPreset && materialNumbers(material()) == lastPreset->numbers)
        return lastPreset->name;
    return QStringLiteral("material");
}

void MaterialExportActions::exportClick()
{
    const bool accepted = exportDialog->Execute();
    releaseKeys();
    if (!accepted)
        return;
    QString path = exportDialog->FileName();
    // A typed extension of one of the types wins over the filter; a name
    // without any gets the filter's, as a default extension would be added.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const ExportTypeInfo* chosen = nullptr;
    for (const ExportTypeInfo& t : ExportTypes)
        if (suffix == QLatin1String(t.extension) || (t.otherExtension && suffix == QLatin1String(t.otherExtension)))
            chosen = &t;
    if (!chosen) {
        const int filter = exportDialog->FilterIndex();
        chosen = &ExportTypes[filter >= 1 && filter <= int(ExportTypes.size()) ? filter - 1 : 0];
        if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QLatin1Char('.') + QLatin1String(chosen->extension);
    }
    // Offered again next time, as the save button's dialog offers its name.
    exportDialog->SetFileName(path);

    const TMaterial current = material();
    if (chosen->type == ExportType::GlslProgram) {
        exportGlslProgram(path, current);
        return;
    }
    // A glTF material is named after the preset as an MTL is; "Material"
    // (formats/GltfExport) otherwise.
    const std::string gltfName =
        lastPreset && materialNumbers(current) == lastPreset->numbers ? lastPreset->name.toStdString() : "";
    std::string text;
    switch (chosen->type) {
    case ExportType::Mtl:
        text = materialMtl(current, mtlName().toStdString());
        break;
    case ExportType::ThreeJsJson:
        text = materialThreeJsJson(current, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
        break;
    case ExportType::CHeader:
        text = materialCHeader(current, mtlName().toStdString());
        break;
    case ExportType::Gltf:
        text = materialGltf(current, gltfName);
        break;
    case ExportType::Glb: // binary: the string holds its bytes as they are
        text = materialGlb(current, gltfName).toStdString();
        break;
    case ExportType::GlslProgram: // written above
        break;
    }
    saveBytesToFile(path, QByteArray::fromStdString(text));
    ShowNotice(form, QStringLiteral("Exported to ") + path);
}

void MaterialExportActions::exportGlslProgram(const QString& path, const TMaterial& current)
{
    const std::optional<GlslProgramChoice> choice = askGlslProgram(form);
    releaseKeys();
    if (!choice)
        return;
    // The two stages side by side: name.vert and name.frag, whichever of
    // them was typed.
    QString base = path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vert") || suffix == QLatin1String("frag"))
        base.chop(suffix.size() + 1);
    const GlslProgram program = lightingProgram(current, exportedLight(), choice->dialect, choice->rate);
    saveBytesToFile(base + QStringLiteral(".vert"), QByteArray::fromStdString(program.vertex));
    saveBytesToFile(base + QStringLiteral(".frag"), QByteArray::fromStdString(program.fragment));
    ShowNotice(form, QStringLiteral("Exported to %1.vert and %1.frag").arg(base));
}
