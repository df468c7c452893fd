#include "workflow/MaterialActions.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "controls/Dispatch.h"
#include "controls/TOpenDialog.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "material/ClassicMaterials.h"
#include "material/ClipboardMaterial.h"
#include "material/MaterialCode.h"
#include "material/MaterialReader.h"
#include "view/GLView.h"
#include "workflow/MaterialUndo.h"
#include "workflow/MouseTurning.h"
#include "workflow/ViewImage.h"

namespace {

// The one local .txt file of a drag, or nothing.
QString DroppedMaterialFile(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1 || !Data->urls().first().isLocalFile())
        return {};
    const QString path = Data->urls().first().toLocalFile();
    return path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? path : QString();
}

} // namespace

TMaterialActions::TMaterialActions(MaterialWindow Window) : QObject(Window.widget), FWindow(std::move(Window))
{
    QWidget* const form = FWindow.widget;
    Undo = new TMaterialUndo(form, {FWindow.sliders.begin(), FWindow.sliders.end()}, FWindow.readState,
                             FWindow.applyState);

    // No parent widget: the window's children stay the laid-out controls.
    ContextMenu = new QMenu();
    BuildPresets();
    ContextMenu->addSeparator();
    LoadAction = AddAction(QStringLiteral("Load material parameters..."), &TMaterialActions::LoadClick);
    LoadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    CopyAction = AddAction(QStringLiteral("Copy material as OpenGL code"), &TMaterialActions::CopyClick);
    CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteAction = AddAction(QStringLiteral("Paste material"), &TMaterialActions::PasteClick);
    PasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    SaveImageAction = AddAction(QStringLiteral("Save view as image..."), &TMaterialActions::SaveImageClick);
    ContextMenu->addSeparator();
    UndoAction = AddAction(QStringLiteral("Undo"), nullptr);
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(UndoAction, &QAction::triggered, this, [this] { Run([this] { Undo->Undo(); }); });
    RedoAction = AddAction(QStringLiteral("Redo"), nullptr);
    RedoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(RedoAction, &QAction::triggered, this, [this] { Run([this] { Undo->Redo(); }); });
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);
    connect(Undo->Stack(), &QUndoStack::canUndoChanged, UndoAction, &QAction::setEnabled);
    connect(Undo->Stack(), &QUndoStack::canRedoChanged, RedoAction, &QAction::setEnabled);

    // The clipboard is read only when the menu opens or a paste is asked
    // for: another program that owns it may be slow to answer, and the window
    // must not wait for it at start or on every change it makes. Ctrl+V
    // therefore always runs and says so when the clipboard holds no material.
    connect(ContextMenu, &QMenu::aboutToShow, this, [this] { Dispatch([this] { UpdatePaste(); }); });
    connect(ContextMenu, &QMenu::aboutToHide, this, [this] {
        Dispatch([this] {
            PasteAction->setEnabled(true);
            ReleaseKeys();
        });
    });

    ImageDialog = new TSaveDialog(form);
    ImageDialog->SetTitle(QStringLiteral("Save view as image"));
    ImageDialog->SetFilter(QStringLiteral("PNG image (*.png)|*.png"));
    ImageDialog->SetDefaultExt(QStringLiteral("png"));
    ImageDialog->SetFileName(TOpenDialog::PicturesFilePath(QStringLiteral("Material.png")));

    LoadDialog = new TOpenDialog(form);
    LoadDialog->SetTitle(QStringLiteral("Load material parameters"));
    LoadDialog->SetFilter(QStringLiteral("Text file (*.txt)|*.txt"));
    LoadDialog->SetDefaultExt(QStringLiteral("txt"));

    form->setAcceptDrops(true);
    form->installEventFilter(this);
}

TMaterialActions::~TMaterialActions()
{
    delete ContextMenu;
}

QAction* TMaterialActions::AddAction(const QString& Text, void (TMaterialActions::*Handler)())
{
    auto* action = new QAction(Text, FWindow.widget);
    // On the window too, so the shortcut works wherever the window has the
    // keyboard; its dialogs are windows of their own and do not get it.
    action->setShortcutContext(Qt::WindowShortcut);
    FWindow.widget->addAction(action);
    ContextMenu->addAction(action);
    if (Handler)
        connect(action, &QAction::triggered, this, [this, Handler] { Run([this, Handler] { (this->*Handler)(); }); });
    return action;
}

void TMaterialActions::Run(const std::function<void()>& Action)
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
        ReleaseKeys();
}

void TMaterialActions::BuildPresets()
{
    PresetsMenu = ContextMenu->addMenu(QStringLiteral("Presets"));
    const auto add = [this](const QString& Name, const MaterialNumbers& Numbers) {
        QAction* action = PresetsMenu->addAction(Name);
        connect(action, &QAction::triggered, this,
                [this, Name, Numbers] { Run([&] { Apply(Numbers, QStringLiteral("preset ") + Name); }); });
    };
    add(QStringLiteral("OpenGL defaults"), openGLDefaultNumbers());
    PresetsMenu->addSeparator();
    for (const ClassicMaterial& preset : classicMaterials())
        add(QString::fromLatin1(preset.name), presetNumbers(preset));
}

void TMaterialActions::FormShown()
{
    if (GLWindow) {
        // Drops over the view may come to its native window, not the form.
        GLWindow->installEventFilter(this);
        FTurning =
            new TMouseTurning(FWindow.widget, GLWindow, FWindow.turnBy, [this](QPoint At) { ContextMenu->popup(At); });
        if (auto* container = FWindow.view->findChild<QWidget*>(QStringLiteral("GLContainer")))
            container->setAccessibleName(QStringLiteral("Material preview"));
    }
    Undo->Begin();
}

bool TMaterialActions::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FWindow.widget && Watched != GLWindow)
        return false;
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(Event);
        if (!DroppedMaterialFile(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(Event);
        const QString path = DroppedMaterialFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        Run([&] { LoadFile(path); });
        return true;
    }
    default:
        return false;
    }
}

void TMaterialActions::Apply(const MaterialNumbers& Numbers, const QString& Text)
{
    Undo->Change(stateWithNumbers(FWindow.readState(), Numbers), Text);
}

void TMaterialActions::LoadFile(const QString& Path)
{
    // Read and checked whole before any slider moves.
    const MaterialNumbers numbers = readMaterialFile(Path);
    FLastLoaded = QFileInfo(Path).absoluteFilePath();
    FSavesAtLoad = FWindow.exportDialog->Confirmed();
    Apply(numbers, QStringLiteral("load"));
}

void TMaterialActions::LoadClick()
{
    // The last file saved or loaded, whichever came later.
    const bool savedSince = FWindow.exportDialog->Confirmed() != FSavesAtLoad;
    LoadDialog->SetFileName(FLastLoaded.isEmpty() || savedSince ? FWindow.exportDialog->FileName() : FLastLoaded);
    const bool accepted = LoadDialog->Execute();
    ReleaseKeys();
    if (accepted)
        LoadFile(LoadDialog->FileName());
}

void TMaterialActions::CopyClick()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(materialCode(FWindow.material())));
}

void TMaterialActions::PasteClick()
{
    Apply(parseClipboardMaterial(QGuiApplication::clipboard()->text()), QStringLiteral("paste"));
}

void TMaterialActions::UpdatePaste()
{
    PasteAction->setEnabled(looksLikeMaterial(QGuiApplication::clipboard()->text()));
}

void TMaterialActions::SaveImageClick()
{
    const bool accepted = ImageDialog->Execute();
    ReleaseKeys();
    if (accepted)
        SavePng(ReadBackViewFrame(FWindow.renderFrame), ImageDialog->FileName());
}

void TMaterialActions::ReleaseKeys()
{
    FWindow.releaseHeldKeys();
}
