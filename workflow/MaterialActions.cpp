#include "workflow/MaterialActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "controls/Dispatch.h"
#include "controls/TButton.h"
#include "controls/TNotice.h"
#include "controls/TOpenDialog.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "material/ClassicMaterials.h"
#include "material/ClipboardMaterial.h"
#include "material/MaterialCode.h"
#include "view/GLView.h"
#include "workflow/BackdropActions.h"
#include "workflow/ClipboardReader.h"
#include "workflow/CompareActions.h"
#include "workflow/FileLoading.h"
#include "workflow/LightActions.h"
#include "workflow/MaterialChoiceDialog.h"
#include "workflow/MaterialExportActions.h"
#include "workflow/MaterialUndo.h"
#include "workflow/MaterialValuesDialog.h"
#include "workflow/MouseTurning.h"
#include "workflow/SceneOwner.h"
#include "workflow/ShadingActions.h"
#include "workflow/ShapeActions.h"
#include "workflow/ViewImage.h"

namespace {

// The one local file of a drag, or nothing. Its name does not matter: its
// content decides whether it is a model or a material, and the material's
// format, on the loading's worker. Nothing here touches the file: a drag
// moves over the window many times a second, and a look at a file on a hung
// mount would stop the window; the reader, on its worker thread, refuses
// what is no regular file.
QString droppedFile(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1 || !Data->urls().first().isLocalFile())
        return {};
    return Data->urls().first().toLocalFile();
}

// The application's style, with menus that scroll where they do not fit.
class ScrollingMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        if (Hint == QStyle::SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

} // namespace

MaterialActions::MaterialActions(MaterialWindow Window) : QObject(Window.widget), FWindow(std::move(Window))
{
    QWidget* const form = FWindow.widget;
    // What was done is noted right of the view, never over its picture.
    SetNoticeArea(form, FWindow.view);
    Undo = new MaterialUndo(form, *FWindow.scene, {FWindow.sliders.begin(), FWindow.sliders.end()}, FWindow.readState);

    // No parent widget: the window's children stay the laid-out controls.
    ContextMenu = new QMenu();
    // Too long for a small screen, it scrolls rather than spread into
    // columns wider than the screen.
    auto* scrolling = new ScrollingMenuStyle;
    scrolling->setParent(ContextMenu);
    ContextMenu->setStyle(scrolling);
    buildPresets();
    LoadAction = addAction(QStringLiteral("Load material parameters..."), &MaterialActions::loadClick);
    LoadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    CopyAction = addAction(QStringLiteral("Copy material as OpenGL code"), &MaterialActions::copyClick);
    CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The copy entry moves into a submenu of formats, with the export below.
    Exports = new MaterialExportActions(
        form, FWindow.material, ContextMenu, PresetsMenu, CopyAction,
        [this](const std::function<void()>& Action) { run(Action); }, [this] { releaseKeys(); });
    PasteAction = addAction(QStringLiteral("Paste material"), &MaterialActions::pasteClick);
    PasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    SaveImageAction = addAction(QStringLiteral("Save view as image..."), &MaterialActions::saveImageClick);
    Shapes = new ShapeActions(
        FWindow, ContextMenu, [this](const std::function<void()>& Action) { run(Action); },
        [this](const QString& Path) { FileLoading->start(Path, LoadKind::Model); }, [this] { releaseKeys(); });
    Shadings = new ShadingActions(FWindow, ContextMenu, [this](const std::function<void()>& Action) { run(Action); });
    // The GLSL texts are lit by the scene's light.
    Exports->light = [this] { return FWindow.scene->scene().light; };
    Light = new LightActions(
        FWindow, [this](const std::function<void()>& Action) { run(Action); }, [this] { releaseKeys(); });
    Backdrops = new BackdropActions(FWindow, ContextMenu, [this](const std::function<void()>& Action) { run(Action); });
    Compare = new CompareActions(FWindow, ContextMenu, [this](const std::function<void()>& Action) { run(Action); });
    // Beside the material's code, below its formats: the menu itself stays
    // short enough for a small screen.
    Exports->copyMenu->addSeparator();
    Exports->copyMenu->addAction(Light->copyLightAction);
    UndoAction = addAction(QStringLiteral("Undo"), nullptr);
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(UndoAction, &QAction::triggered, this, [this] { run([this] { Undo->undo(); }); });
    RedoAction = addAction(QStringLiteral("Redo"), nullptr);
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(RedoAction, &QAction::triggered, this, [this] { run([this] { Undo->redo(); }); });
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);
    connect(Undo->stack(), &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    connect(Undo->stack(), &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);

    // The menu offers Paste from what is known without waiting: our own
    // text, or what a read after the last change found (ClipboardReader).
    // Ctrl+V therefore always runs and says so when the clipboard holds no
    // material.
    FClipboard = new ClipboardReader(this);
    connect(FClipboard, &ClipboardReader::mayPasteChanged, this, [this](bool mayPaste) {
        if (ContextMenu->isVisible())
            PasteAction->setEnabled(mayPaste);
    });
    connect(FClipboard, &ClipboardReader::textRead, this, [this](const ClipboardText& read) {
        run([&] { applyImported(pastedMaterials(read), QStringLiteral("paste")); });
    });
    connect(ContextMenu, &QMenu::aboutToShow, this, [this] {
        Dispatch([this] {
            updatePaste();
            // Whole device pixels can make the menu a pixel taller than the
            // free area it was fitted to: it keeps inside.
            if (const QScreen* screen = ContextMenu->screen())
                ContextMenu->setMaximumHeight(screen->availableGeometry().height() - 1);
        });
    });
    connect(ContextMenu, &QMenu::aboutToHide, this, [this] {
        Dispatch([this] {
            PasteAction->setEnabled(true);
            releaseKeys();
        });
    });

    ImageDialog = new TSaveDialog(form);
    ImageDialog->SetTitle(QStringLiteral("Save view as image"));
    ImageDialog->SetFilter(QStringLiteral("PNG image (*.png)|*.png"));
    ImageDialog->SetDefaultExt(QStringLiteral("png"));
    ImageDialog->SetFileName(TOpenDialog::PicturesFilePath(QStringLiteral("Material.png")));

    LoadDialog = new TOpenDialog(form);
    LoadDialog->SetTitle(QStringLiteral("Load material parameters"));
    LoadDialog->SetFilter(
        QStringLiteral("Text file (*.txt)|*.txt|Materials of other programs|"
                       "*.mtl;*.json;*.gltf;*.glb;*.js;*.mjs;*.ts;*.c;*.cc;*.cpp;*.cxx;*.h;*.hpp;*.glsl;*.vert;*.frag|"
                       "All files (*)|*"));
    LoadDialog->SetDefaultExt(QStringLiteral("txt"));

    FileLoading = new MaterialFileLoading(
        form, [this](const QString& Path, const QFuture<LoadedFile>& Read) { loadRead(Path, Read); });
    connect(FileLoading, &MaterialFileLoading::keyboardReturned, this, [this] { Dispatch([this] { releaseKeys(); }); });

    valuesAction = addKeyboardEntry(QStringLiteral("Material values..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                                    &MaterialActions::openValuesClick);
    saveAction = addKeyboardEntry(QStringLiteral("Save material parameters to file..."),
                                  QKeySequence(Qt::CTRL | Qt::Key_S), &MaterialActions::saveClick);

    // The menu in its order, from one list; null is a separator.
    const std::initializer_list<QAction*> order = {PresetsMenu->menuAction(),
                                                   valuesAction,
                                                   nullptr,
                                                   LoadAction,
                                                   saveAction,
                                                   Exports->copyMenu->menuAction(),
                                                   Exports->exportAction,
                                                   PasteAction,
                                                   SaveImageAction,
                                                   Shapes->shapeMenu->menuAction(),
                                                   Shadings->shadingMenu->menuAction(),
                                                   Light->lightAction,
                                                   Backdrops->backdropMenu->menuAction(),
                                                   Compare->compareMenu->menuAction(),
                                                   nullptr,
                                                   UndoAction,
                                                   RedoAction};
    for (QAction* entry : order) {
        if (entry)
            ContextMenu->addAction(entry);
        else
            ContextMenu->addSeparator();
    }
    openValuesOnLabelDoubleClick(FWindow, [this](int index) { openValues(index); });

    form->setAcceptDrops(true);
    form->installEventFilter(this);
}

MaterialActions::~MaterialActions()
{
    delete ContextMenu;
}

QAction* MaterialActions::addAction(const QString& Text, void (MaterialActions::*Handler)())
{
    auto* action = new QAction(Text, FWindow.widget);
    // On the window too, so the shortcut works wherever the window has the
    // keyboard; its dialogs are windows of their own and do not get it.
    action->setShortcutContext(Qt::WindowShortcut);
    FWindow.widget->addAction(action);
    if (Handler)
        connect(action, &QAction::triggered, this, [this, Handler] { run([this, Handler] { (this->*Handler)(); }); });
    return action;
}

void MaterialActions::run(const std::function<void()>& Action)
{
    bool failed = false;
    Dispatch([&] {
        try {
            Action();
        } catch (...) {
            failed = true;
            throw;
        }
    });
    if (failed)
        releaseKeys();
}

void MaterialActions::buildPresets()
{
    PresetsMenu = new QMenu(QStringLiteral("Presets"), ContextMenu);
    const auto add = [this](const QString& Name, const MaterialNumbers& Numbers) {
        QAction* action = PresetsMenu->addAction(Name);
        connect(action, &QAction::triggered, this,
                [this, Name, Numbers] { run([&] { apply(Numbers, QStringLiteral("preset ") + Name); }); });
    };
    add(QStringLiteral("OpenGL defaults"), openGLDefaultNumbers());
    PresetsMenu->addSeparator();
    for (const ClassicMaterial& preset : classicMaterials())
        add(QString::fromLatin1(preset.name), presetNumbers(preset));
}

void MaterialActions::formShown()
{
    if (GLWindow) {
        // Drops over the view may come to its native window, not the form.
        GLWindow->installEventFilter(this);
        FTurning =
            new MouseTurning(FWindow.widget, GLWindow, FWindow.turnBy, [this](QPoint At) { ContextMenu->popup(At); });
        if (auto* container = FWindow.view->findChild<QWidget*>(QStringLiteral("GLContainer")))
            container->setAccessibleName(QStringLiteral("Material preview"));
    }
    Undo->begin();
}

bool MaterialActions::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FWindow.widget && Watched != GLWindow)
        return false;
    switch (Event->type()) {
    case QEvent::Close:
        // A read still under way is abandoned: nothing of it comes after the
        // close, and the close does not wait for it.
        if (Watched == FWindow.widget)
            FileLoading->cancel();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(Event);
        if (!droppedFile(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(Event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // A model or a material file, as its content says.
        run([&] { FileLoading->start(path, LoadKind::ByContent); });
        return true;
    }
    default:
        return false;
    }
}

void MaterialActions::apply(const MaterialNumbers& Numbers, const QString& Text)
{
    Undo->change(stateWithNumbers(FWindow.readState(), Numbers), Text);
}

const ImportedMaterial* MaterialActions::applyImported(const std::vector<ImportedMaterial>& Materials,
                                                       const QString& Text)
{
    const ImportedMaterial* chosen = chooseMaterial(FWindow.widget, Materials);
    if (Materials.size() > 1)
        releaseKeys(); // the choice had the keyboard
    if (!chosen)
        return nullptr;
    apply(chosen->numbers, Text);
    if (!importedMaterialText(*chosen).isEmpty()) {
        showImportNotes(FWindow.widget, *chosen);
        releaseKeys();
    }
    return chosen;
}

void MaterialActions::loadFile(const QString& Path)
{
    FileLoading->start(Path);
}

void MaterialActions::loadRead(const QString& Path, const QFuture<LoadedFile>& Read)
{
    run([&] {
        // Read and checked whole before any slider moves; result() throws
        // a material read's error.
        const LoadedFile loaded = Read.result();
        if (loaded.isModel) {
            Shapes->showModel(Path, loaded.model);
            return;
        }
        const LoadedMaterials& materials = loaded.materials;
        FLastLoaded = QFileInfo(Path).absoluteFilePath();
        FSavesAtLoad = FWindow.saveDialog->Confirmed();
        const ImportedMaterial* chosen = applyImported(materials, QStringLiteral("load"));
        if (!chosen)
            return;
        // The material's name where the file held several to choose from.
        const QString which =
            materials.size() > 1 && !chosen->name.isEmpty() ? chosen->name + QStringLiteral(" from ") : QString();
        ShowNotice(FWindow.widget, QStringLiteral("Loaded ") + which + FLastLoaded);
    });
}

void MaterialActions::loadClick()
{
    // The last file saved or loaded, whichever came later.
    const bool savedSince = FWindow.saveDialog->Confirmed() != FSavesAtLoad;
    LoadDialog->SetFileName(FLastLoaded.isEmpty() || savedSince ? FWindow.saveDialog->FileName() : FLastLoaded);
    const bool accepted = LoadDialog->Execute();
    releaseKeys();
    if (accepted)
        loadFile(LoadDialog->FileName());
}

void MaterialActions::copyClick()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(materialCode(FWindow.material())));
    ShowNotice(FWindow.widget, QStringLiteral("Copied as OpenGL code to the clipboard"));
}

void MaterialActions::pasteClick()
{
    // Our own text is at hand; another program's comes later (textRead).
    if (const std::optional<QString> own = FClipboard->ownText())
        applyImported(pastedMaterials({ClipboardText::Result::Text, *own}), QStringLiteral("paste"));
    else
        FClipboard->readForPaste();
}

void MaterialActions::updatePaste()
{
    PasteAction->setEnabled(FClipboard->mayPaste());
}

void MaterialActions::saveImageClick()
{
    const bool accepted = ImageDialog->Execute();
    releaseKeys();
    if (!accepted)
        return;
    savePng(readBackViewFrame(FWindow.renderFrame), ImageDialog->FileName());
    ShowNotice(FWindow.widget, QStringLiteral("Saved the view's image to ") + ImageDialog->FileName());
}

void MaterialActions::releaseKeys()
{
    FWindow.releaseHeldKeys();
}

// --- The keyboard's way in ---------------------------------------------------

namespace {

// Key codes as the key handlers get them.
constexpr std::uint16_t MenuKeyCode = 0x5D;
constexpr std::uint16_t F10KeyCode = 0x79;
constexpr std::uint16_t EKeyCode = 'E';
constexpr std::uint16_t LKeyCode = 'L';

} // namespace

QAction* MaterialActions::addKeyboardEntry(const QString& text, const QKeySequence& keys,
                                           void (MaterialActions::*handler)())
{
    auto* action = new QAction(text, FWindow.widget);
    // The menu shows the keys, but the window does not take them as a
    // shortcut: that would swallow the press before the key handlers see it
    // (the S of Ctrl+S turns the scene like any S). keyPreviewed runs them.
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, handler] { run([this, handler] { (this->*handler)(); }); });
    return action;
}

void MaterialActions::keyPreviewed(std::uint16_t key, TShiftState shift)
{
    std::function<void()> action;
    if (key == MenuKeyCode || (key == F10KeyCode && shift == ssShift))
        action = [this] { popupFromKeyboard(); };
    else if (key == EKeyCode && shift == ssCtrl)
        action = [this] { valuesAction->trigger(); };
    else if (key == VK_S && shift == ssCtrl)
        action = [this] { saveAction->trigger(); };
    else if (key == LKeyCode && shift == ssCtrl)
        action = [this] { Light->lightAction->trigger(); };
    if (!action)
        return;
    // Once the key has reached the focused control too; and only while the
    // window has the keyboard (a second press queued behind the first finds
    // its dialog open).
    QTimer::singleShot(0, this, [this, action] {
        if (FWindow.widget->isActiveWindow() && !QApplication::activeModalWidget() &&
            !QApplication::activePopupWidget())
            run(action);
    });
}

void MaterialActions::popupFromKeyboard()
{
    // At the pointer when it is over the view, else at the view's centre.
    const QRect view(FWindow.view->mapToGlobal(QPoint(0, 0)), FWindow.view->size());
    const QPoint pointer = QCursor::pos();
    ContextMenu->popup(view.contains(pointer) ? pointer : view.center());
    // Opened by a key, it starts on its first entry, as a keyboard user
    // expects: the menu's own Down from nothing chosen (choosing the entry
    // directly would open the presets' submenu).
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(ContextMenu, &down);
}

void MaterialActions::openValuesClick()
{
    openValues(0);
}

void MaterialActions::openValues(int selected)
{
    if (valuesDialog)
        return;
    valuesDialog = new MaterialValuesDialog(FWindow, *Undo);
    valuesDialog->setAttribute(Qt::WA_DeleteOnClose);
    if (FWindow.scene->scene().compare.active)
        valuesDialog->setAccessibleDescription(QString::fromLatin1(EditsMaterialAText));
    // Keys let go while the dialog had the keyboard come up now.
    connect(valuesDialog, &QDialog::finished, this, [this] { Dispatch([this] { releaseKeys(); }); });
    valuesDialog->fitToScreen();
    valuesDialog->select(selected);
    valuesDialog->show();
}

void MaterialActions::saveClick()
{
    FWindow.saveMaterialFile();
    releaseKeys();
}
