#include "tests/app/AppFixture.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>

#include <vector>

#include "controls/Dispatch.h"
#include "controls/TLabel.h"
#include "controls/TNotice.h"
#include "controls/TPanel.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "tests/support/QtGeometryPrinters.h"
#include "tests/support/QtPrinters.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialChoiceDialog.h"
#include "workflow/MaterialExportActions.h"
#include "workflow/MaterialUndo.h"
#include "workflow/MaterialValuesDialog.h"

// The window used from the keyboard alone: the view's menu, the typed
// values, saving; and the same on small screens, where the lower controls lie
// below the window's edge (tests/app/CMakeLists.txt runs the SmallScreen
// tests on X servers of their own).

namespace {

// The 17 numbers in the file's order (ambient, diffuse, specular, shininess,
// emission) as the export writes them.
QByteArray FileOf(const std::vector<int>& numbers)
{
    const char* const sections[] = {"[Ambient]", "[Diffuse]", "[Specular]", "[Shininess]", "[Emission]"};
    const int counts[] = {4, 4, 4, 1, 4};
    QByteArray file = "#This file contains values off all material parameters\r\n";
    std::size_t next = 0;
    for (int s = 0; s < 5; ++s) {
        file += QByteArray(sections[s]) + "\r\n";
        for (int i = 0; i < counts[s]; ++i)
            file += QByteArray::number(numbers.at(next++)) + "\r\n";
    }
    return file;
}

QByteArray Bytes(const TMaterial& m)
{
    return QByteArray(reinterpret_cast<const char*>(&m), sizeof m);
}

QString AccessibleName(QObject* o)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
}

QStringList LabelTexts(TForm1& f)
{
    QStringList texts;
    for (TLabel* label : f.findChildren<TLabel*>())
        texts << label->text();
    return texts;
}

// The screen's free area, in which everything the keyboard reaches must lie.
QRect FreeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " +
           std::to_string(r.y());
}

QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

struct KeyboardUse : AppFixture {
    MaterialActions& actions() { return *form->Actions; }

    // A key to the main window, as typed: the window must have the keyboard
    // (with no window manager nothing gives it back after a dialog closed).
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    // A key to whatever window has the keyboard now (a dialog, the menu).
    static void KeyToActive(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, key, modifiers);
        QCoreApplication::processEvents();
    }

    static void TypeToActive(const QString& text)
    {
        for (QChar c : text)
            KeyToActive(Qt::Key(c.toLatin1()));
    }

    QMenu* OpenedMenu()
    {
        QMenu* menu = actions().ContextMenu;
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << "the menu did not open";
        return menu;
    }

    MaterialValuesDialog* OpenedValues()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return actions().valuesDialog && QApplication::activeWindow() == actions().valuesDialog; }, 5000))
            << "the values dialog did not come up";
        return actions().valuesDialog;
    }

    void ExpectValuesClosed()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !actions().valuesDialog; }, 5000)) << "the dialog stayed";
    }

    // Presses keys that queue a save, answers its file dialog with a name
    // and waits until the save is done; Inside runs while the dialog is open.
    void SaveThroughKeys(const std::function<void()>& Press, const QString& Name,
                         const std::function<void(QFileDialog&)>& Inside = {})
    {
        bool answered = false;
        WithFileDialog(
            [&] {
                Press();
                EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
                EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
            },
            [&](QFileDialog& d) {
                if (Inside)
                    Inside(d);
                answered = true;
                TypeAndAccept(d, Name);
            });
    }

    // What the save button writes now, through its dialog.
    QByteArray Exported()
    {
        const QString target = folder.filePath(QStringLiteral("export-%1.txt").arg(++exports));
        WithFileDialog([&] { form->Button1->click(); }, [&](QFileDialog& d) { TypeAndAccept(d, target); });
        return ReadAll(target);
    }

    struct WindowState {
        SliderState sliders;
        QByteArray material;
        QStringList labels;
        int steps, index;
        bool operator==(const WindowState&) const = default;
    };
    WindowState State()
    {
        return {form->sliderState(), Bytes(form->Material), LabelTexts(*form), actions().Undo->stack()->count(),
                actions().Undo->stack()->index()};
    }

    int exports = 0;
};

// A material with both ends of every range and values on the way, in the
// file's order.
const std::vector<int> Typed = {255, 0, 7, 255, 1, 128, 254, 0, 12, 34, 56, 78, 100, 0, 0, 3, 1};

// The accessible names in the order Tab takes.
const QStringList TabNames = {"Ambient red",   "Ambient green",  "Ambient blue",  "Ambient alpha", "Diffuse red",
                              "Diffuse green", "Diffuse blue",   "Diffuse alpha", "Specular red",  "Specular green",
                              "Specular blue", "Specular alpha", "Shininess",     "Emission red",  "Emission green",
                              "Emission blue", "Emission alpha"};

// Tabs through the dialog from its first value and types Values (file order)
// into each; checks the name of every value it lands on.
void TypeWholeMaterial(const std::vector<int>& Values)
{
    for (int i = 0; i < TabNames.size(); ++i) {
        auto* spin = qobject_cast<QSpinBox*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr) << "no value has the focus at step " << i;
        EXPECT_EQ(AccessibleName(spin), TabNames[i]);
        // A screen reader finds its caption, the label whose buddy it is.
        QStringList captions;
        for (const auto& [other, relation] : QAccessible::queryAccessibleInterface(spin)->relations(QAccessible::Label))
            if (qobject_cast<QLabel*>(other->object()))
                captions << other->text(QAccessible::Name);
        EXPECT_EQ(captions.join("").toLower(), TabNames[i].section(' ', -1).toLower());
        KeyboardUse::TypeToActive(QString::number(Values[std::size_t(i)]));
        EXPECT_EQ(spin->value(), Values[std::size_t(i)]) << TabNames[i].toStdString();
        KeyboardUse::KeyToActive(Qt::Key_Tab);
    }
}

} // namespace

TEST_F(KeyboardUse, MenuKeyAndShiftF10OpenTheViewsMenu)
{
    Start();
    const QRect view = GlobalRect(form->Panel3D);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {
        {"Menu", Qt::Key_Menu, {}, true},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
        {"F10 alone", Qt::Key_F10, {}, false},
        {"Ctrl+F10", Qt::Key_F10, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No pointer over the view: the menu comes up at its centre.
        QCursor::setPos(FreeArea().topLeft());
        Key(c.key, c.modifiers);
        QMenu* menu = actions().ContextMenu;
        if (!c.opens) {
            QTest::qWait(50);
            EXPECT_FALSE(menu->isVisible());
            continue;
        }
        ASSERT_TRUE(OpenedMenu()->isVisible());
        if (FreeArea().contains(QRect(view.center(), menu->size())))
            EXPECT_EQ(menu->pos(), view.center());
        // The keyboard walks it: Escape closes it, and the key that opened it
        // is not left down.
        KeyToActive(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
        EXPECT_FALSE(form->KeyDown[0x5D]);
    }

    // With the pointer over the view, the menu comes up there, as a right
    // click would open it.
    const QPoint over = view.center() + QPoint(40, -30);
    QCursor::setPos(over);
    Key(Qt::Key_Menu);
    EXPECT_EQ(OpenedMenu()->pos(), over);
    // It opens on its first entry; Down reaches "Material values...", Return
    // opens it.
    EXPECT_EQ(actions().ContextMenu->activeAction(), actions().PresetsMenu->menuAction());
    EXPECT_FALSE(actions().PresetsMenu->isVisible());
    KeyToActive(Qt::Key_Down);
    EXPECT_EQ(actions().ContextMenu->activeAction(), actions().valuesAction);
    KeyToActive(Qt::Key_Return);
    ASSERT_NE(OpenedValues(), nullptr);
    KeyToActive(Qt::Key_Escape);
    ExpectValuesClosed();
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(KeyboardUse, TypedMaterialMovesTheSlidersLiveAndOkKeepsItAsOneStep)
{
    Start();
    const QByteArray startMaterial = Bytes(form->Material);
    const int steps = actions().Undo->stack()->count();
    // W held as the dialog opens and let go in it, where the window's key
    // handlers do not look: W comes up when the dialog closes.
    QTest::keyPress(form->windowHandle(), Qt::Key_W);
    Key(Qt::Key_E, Qt::ControlModifier);
    MaterialValuesDialog* dialog = OpenedValues();
    ASSERT_NE(dialog, nullptr);
    QTest::keyRelease(dialog->windowHandle(), Qt::Key_W);
    EXPECT_TRUE(form->KeyDown[VK_W]);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Material values"));
    // It starts at what the labels show, ambient red selected: typing replaces it.
    EXPECT_EQ(dialog->spinBox(0)->value(), 52);
    EXPECT_EQ(dialog->spinBox(4)->value(), 205);
    EXPECT_EQ(dialog->spinBox(MaterialValuesDialog::ShininessIndex)->value(), 0);

    TypeWholeMaterial(Typed);
    // Live: the sliders, labels and material moved while the dialog is open;
    // the masters stay.
    EXPECT_EQ(form->TrackBar1->Position(), 0);
    EXPECT_EQ(form->Label11->text(), QStringLiteral("0"));
    EXPECT_EQ(form->Label26->text(), QStringLiteral("100"));
    EXPECT_EQ(form->Material.Diffuse[1], 128 / 255.0f);
    EXPECT_EQ(form->Material.Shininess, 100);
    EXPECT_EQ(form->TrackBar18->Position(), 203);
    // Beside each value the float the view uses.
    auto floatOf = [&](const char* name) {
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->accessibleDescription() == QString::fromLatin1(name) + " as the view uses it")
                return l->text();
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(floatOf("Ambient blue"), QStringLiteral("0.0275"));
    EXPECT_EQ(floatOf("Diffuse green"), QStringLiteral("0.5020"));
    EXPECT_EQ(floatOf("Ambient red"), QStringLiteral("1.0000"));
    EXPECT_EQ(floatOf("Shininess"), QStringLiteral("100"));

    // Tab has gone on to the masters, then OK; Return presses it.
    for (const char* group : {"Ambient", "Diffuse", "Specular", "Emission"}) {
        EXPECT_EQ(AccessibleName(QApplication::focusWidget()), QString::fromLatin1(group) + " master");
        KeyToActive(Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    KeyToActive(Qt::Key_Return);
    ExpectValuesClosed();
    EXPECT_FALSE(form->KeyDown[VK_W]);
    EXPECT_EQ(Exported(), FileOf(Typed));
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);

    // One step back gives the start again, exactly; one forward the typed values.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Exported(), StartFile);
    EXPECT_EQ(Bytes(form->Material), startMaterial);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Exported(), FileOf(Typed));

    // Return at once on an unchanged dialog takes no step.
    const int now = actions().Undo->stack()->count();
    Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(OpenedValues(), nullptr);
    KeyToActive(Qt::Key_Return);
    ExpectValuesClosed();
    EXPECT_EQ(actions().Undo->stack()->count(), now);
    EXPECT_EQ(watcher->Texts, QStringList());
}

// The masters without a mouse: in the values dialog after the values, and
// in the window by F6, which walks every slider.
TEST_F(KeyboardUse, MastersAreSetFromTheKeyboard)
{
    Start();
    TForm1& f = *form;
    const int steps = actions().Undo->stack()->count();
    Key(Qt::Key_E, Qt::ControlModifier);
    MaterialValuesDialog* dialog = OpenedValues();
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < TabNames.size() + 1; ++i)
        KeyToActive(Qt::Key_Tab);
    auto* spin = qobject_cast<QSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(AccessibleName(spin), QStringLiteral("Diffuse master"));
    // What it sets: 255 - 50 at the start.
    EXPECT_EQ(spin->value(), 205);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spin)->valueInterface()->currentValue().toInt(), 205);
    EXPECT_FALSE(spin->toolTip().isEmpty());
    QStringList captions;
    for (const auto& [other, relation] : QAccessible::queryAccessibleInterface(spin)->relations(QAccessible::Label))
        if (qobject_cast<QLabel*>(other->object()))
            captions << other->text(QAccessible::Name);
    EXPECT_EQ(captions, QStringList({"Master"}));
    TypeToActive(QStringLiteral("100"));
    EXPECT_EQ(f.TrackBar19->Position(), 155);
    for (TTrackBar* s : {f.TrackBar5, f.TrackBar6, f.TrackBar7})
        EXPECT_EQ(s->Position(), 155);
    EXPECT_EQ(f.TrackBar8->Position(), 0);               // no master sets an alpha
    EXPECT_EQ(f.Label17->text(), QStringLiteral("100")); // diffuse red
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(dialog->spinBox(4 + c)->value(), 100) << c;
    EXPECT_EQ(dialog->spinBox(7)->value(), 255);
    EXPECT_EQ(f.Material.Diffuse[0], 100 / 255.0f);
    KeyToActive(Qt::Key_Return);
    ExpectValuesClosed();
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.TrackBar19->Position(), 50);
    EXPECT_EQ(f.TrackBar5->Position(), 50);

    // F6 walks the sliders row by row, each master before its group; Shift+F6
    // goes back; the keys then move the slider that has the focus.
    const std::vector<TTrackBar*> order = {
        f.TrackBar18, f.TrackBar1,  f.TrackBar2,  f.TrackBar3,  f.TrackBar4,  f.TrackBar19, f.TrackBar5,
        f.TrackBar6,  f.TrackBar7,  f.TrackBar8,  f.TrackBar20, f.TrackBar9,  f.TrackBar10, f.TrackBar11,
        f.TrackBar12, f.TrackBar17, f.TrackBar21, f.TrackBar13, f.TrackBar14, f.TrackBar15, f.TrackBar16};
    for (std::size_t i = 0; i < order.size(); ++i) {
        Key(Qt::Key_F6);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    }
    Key(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), order.front());
    Key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), order.back());
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), f.TrackBar21);
    // Up raises the value the emission master sets, and so its group.
    Key(Qt::Key_Up);
    EXPECT_EQ(f.TrackBar21->Position(), 254);
    for (TTrackBar* s : {f.TrackBar13, f.TrackBar14, f.TrackBar15})
        EXPECT_EQ(s->Position(), 254);
    // One step of its own, in place of the step undone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().Undo->stack()->index() == steps + 1; }, 5000));
    EXPECT_EQ(actions().Undo->stack()->count(), steps + 1);
    // Tab goes on to the save button, as from anywhere.
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.Button1);
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(KeyboardUse, CancelEscapeAndCloseRestoreEverythingExactly)
{
    Start();
    const struct {
        const char* name;
        std::function<void(MaterialValuesDialog&)> leave;
    } cases[] = {
        {"Escape", [](MaterialValuesDialog&) { KeyToActive(Qt::Key_Escape); }},
        {"Cancel by Tab and Space",
         [](MaterialValuesDialog& d) {
             // From the last value: OK, then Cancel.
             auto* cancel = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
             for (int i = 0; i < 20 && QApplication::focusWidget() != cancel; ++i)
                 KeyToActive(Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), cancel);
             KeyToActive(Qt::Key_Space);
         }},
        {"closed", [](MaterialValuesDialog& d) { d.close(); }},
    };
    // A state the sliders alone do not give back: a preset leaves the masters
    // apart from their groups, and a material as a show that ended early
    // leaves it (constructor values the sliders cannot hold).
    Key(Qt::Key_Menu);
    OpenedMenu();
    KeyToActive(Qt::Key_Right); // the presets, at "OpenGL defaults"
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions().PresetsMenu->isVisible(); }));
    for (int i = 0; i < 7; ++i)
        KeyToActive(Qt::Key_Down);
    ASSERT_EQ(actions().PresetsMenu->activeAction()->text(), QStringLiteral("Brass"));
    KeyToActive(Qt::Key_Return);
    EXPECT_EQ(form->Label9->text(), QStringLiteral("84"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Material = TMaterial();
        const WindowState before = State();
        const QByteArray file = Exported();
        Key(Qt::Key_E, Qt::ControlModifier);
        MaterialValuesDialog* dialog = OpenedValues();
        ASSERT_NE(dialog, nullptr);
        TypeWholeMaterial(Typed);
        ASSERT_NE(State(), before); // the sliders really moved
        c.leave(*dialog);
        ExpectValuesClosed();
        EXPECT_TRUE(State() == before);
        EXPECT_EQ(form->sliderState(), before.sliders);
        EXPECT_EQ(Bytes(form->Material), before.material);
        EXPECT_EQ(LabelTexts(*form), before.labels);
        EXPECT_EQ(Exported(), file);
    }
    EXPECT_EQ(watcher->Texts, QStringList());
}

TEST_F(KeyboardUse, DoubleClickOnAValueLabelSelectsThatValue)
{
    Start();
    TForm1& f = *form;
    const struct {
        TLabel* label;
        const char* name;
        TTrackBar* slider;
        int typed, position;
    } cases[] = {
        {f.Label9, "Ambient red", f.TrackBar1, 9, 246},
        {f.Label14, "Diffuse alpha", f.TrackBar8, 200, 55},
        {f.Label22, "Emission alpha", f.TrackBar16, 0, 255},
        {f.Label26, "Shininess", f.TrackBar17, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = c.label->text();
        QTest::mouseDClick(c.label, Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_NE(OpenedValues(), nullptr);
        auto* spin = qobject_cast<QSpinBox*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(AccessibleName(spin), QString::fromLatin1(c.name));
        EXPECT_EQ(spin->findChild<QLineEdit*>()->selectedText(), shown);
        TypeToActive(QString::number(c.typed));
        EXPECT_EQ(c.slider->Position(), c.position);
        EXPECT_EQ(c.label->text(), QString::number(c.typed));
        KeyToActive(Qt::Key_Escape);
        ExpectValuesClosed();
        EXPECT_EQ(c.label->text(), shown);
    }
}

TEST_F(KeyboardUse, CtrlSSavesThroughTheSaveDialogAndSReachesTheRotationTable)
{
    Start();
    const QString target = folder.filePath("by-keys");
    const float startX = form->RotationX;
    bool sDown = false, turned = false;
    QString title;
    SaveThroughKeys(
        [&] {
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
            QTest::keyPress(form->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        },
        target,
        [&](QFileDialog& d) {
            title = d.windowTitle();
            // S is held while the dialog is open: the scene turns.
            sDown = form->KeyDown[VK_S];
            turned = QTest::qWaitFor([&] { return form->RotationX < startX; }, 5000);
            // Let go in the dialog, where the window's key handlers do not look.
            QTest::keyRelease(d.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        });
    EXPECT_EQ(title, QStringLiteral("Save material parameters"));
    EXPECT_TRUE(sDown);
    EXPECT_TRUE(turned);
    EXPECT_EQ(ReadAll(target + ".txt"), StartFile);
    // Released with the dialog, as after the menu's other dialogs.
    EXPECT_FALSE(form->KeyDown[VK_S]);
    EXPECT_EQ(form->SaveDialog1->FileName(), target + ".txt");

    // The menu's entry runs the same: a failing save shows the save error.
    const QString bad = folder.filePath("no-such-folder/material.txt");
    WithFileDialog([&] { actions().saveAction->trigger(); }, [&](QFileDialog& d) { TypeAndAccept(d, bad); });
    EXPECT_EQ(watcher->Texts,
              QStringList({ErrorDisplayText("Cannot create file " + bad + ": No such file or directory")}));
}

// Each step that writes a file or the clipboard, or reads a file, says what
// it did and where, over the controls and never over the view's picture.
TEST_F(KeyboardUse, SavesCopiesExportsImagesAndLoadsAreConfirmed)
{
    Start();
    const QString saved = folder.filePath("confirmed.txt");
    const QString exported = folder.filePath("confirmed.mtl");
    const QString image = folder.filePath("confirmed.png");
    const QString several = folder.filePath("several.mtl");
    WriteFile(several, "newmtl Brass\nKd 0.78 0.57 0.11\nnewmtl Ruby\nKd 0.6 0.04 0.04\n");
    auto answer = [](const QString& name) { return [name](QFileDialog& d) { TypeAndAccept(d, name); }; };
    const struct {
        const char* name;
        std::function<void()> act;
        QString said;
    } cases[] = {
        {"save", [&] { WithFileDialog([&] { form->Button1->click(); }, answer(saved)); }, "Saved to " + saved},
        {"copy", [&] { actions().CopyAction->trigger(); }, "Copied as OpenGL code to the clipboard"},
        {"copy as GLSL", [&] { actions().Exports->copyGlslAction->trigger(); },
         "Copied as GLSL constants to the clipboard"},
        {"export", [&] { WithFileDialog([&] { actions().Exports->exportAction->trigger(); }, answer(exported)); },
         "Exported to " + exported},
        {"image", [&] { WithFileDialog([&] { actions().SaveImageAction->trigger(); }, answer(image)); },
         "Saved the view's image to " + image},
        {"load", [&] { WithFileDialog([&] { actions().LoadAction->trigger(); }, answer(saved)); }, "Loaded " + saved},
        {"load one of several",
         [&] {
             // The choice comes up inside the load's own wait: answered from
             // a timer, the second material taken.
             QTimer choose;
             QObject::connect(&choose, &QTimer::timeout, [&] {
                 if (auto* choice = qobject_cast<MaterialChoiceDialog*>(QApplication::activeModalWidget())) {
                     choice->list->setCurrentRow(1);
                     choice->accept();
                 }
             });
             choose.start(50);
             WithFileDialog([&] { actions().LoadAction->trigger(); }, answer(several));
             EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label17->text() == QStringLiteral("153"); }))
                 << form->Label17->text().toStdString();
         },
         "Loaded Ruby from " + several},
    };
    const QRect view = GlobalRect(form->Panel3D);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        TNotice* notice = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (notice = WindowNotice(form.get())) && !notice->Text().isEmpty(); }))
            << "nothing said";
        EXPECT_EQ(notice->Text(), c.said);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name), c.said);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::Notification);
        const QRect shown = GlobalRect(notice);
        EXPECT_FALSE(shown.intersects(view));
        EXPECT_TRUE(GlobalRect(form.get()).contains(shown));
        // Gone after a while (waited for once); the next step's is its own.
        if (&c == &cases[0])
            EXPECT_TRUE(QTest::qWaitFor([&] { return notice->Text().isEmpty(); }, TNotice::ShownMs + 2000));
        notice->hide();
    }
    EXPECT_EQ(watcher->Texts, QStringList());
}

// On any screen, down to 1024 x 600 at a scale of 1.5: what the short
// window hides is reached by the menu and the dialog, both on screen.
TEST_F(KeyboardUse, SmallScreenMenuSaveEntryAndValuesDialogAreOnScreenAndWork)
{
    Start();
    const QRect free = FreeArea();
    QCursor::setPos(free.topLeft());

    // The menu's save entry: on screen, reached by the arrow keys.
    Key(Qt::Key_Menu);
    QMenu* menu = OpenedMenu();
    EXPECT_TRUE(free.contains(menu->geometry())) << Text(menu->geometry()) << " on " << Text(free);
    const QRect entry = menu->actionGeometry(actions().saveAction).translated(menu->pos());
    EXPECT_TRUE(free.contains(entry)) << Text(entry);
    const QString saved = folder.filePath("small.txt");
    // The save dialog fits the free area too, its type row and Cancel seen.
    auto dialogOnScreen = [&](QFileDialog& d) {
        EXPECT_TRUE(free.contains(d.frameGeometry())) << Text(d.frameGeometry()) << " on " << Text(free);
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(types && buttons);
        for (QWidget* w :
             {static_cast<QWidget*>(types), static_cast<QWidget*>(buttons->button(QDialogButtonBox::Cancel))})
            EXPECT_TRUE(free.contains(GlobalRect(w)) && w->isVisible()) << Text(GlobalRect(w));
    };
    SaveThroughKeys(
        [&] {
            // The menu opened by a key has its first entry chosen.
            EXPECT_EQ(menu->activeAction(), menu->actions().value(0));
            for (int i = 0; i < 10 && menu->activeAction() != actions().saveAction; ++i)
                KeyToActive(Qt::Key_Down);
            ASSERT_EQ(menu->activeAction(), actions().saveAction);
            KeyToActive(Qt::Key_Return);
        },
        saved, dialogOnScreen);
    EXPECT_EQ(ReadAll(saved), StartFile);

    // The whole dialog on screen; every value, reached by Tab, in view.
    Key(Qt::Key_E, Qt::ControlModifier);
    MaterialValuesDialog* dialog = OpenedValues();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(free.contains(dialog->frameGeometry())) << Text(dialog->frameGeometry()) << " on " << Text(free);
    const QScrollArea* scroll = dialog->findChild<QScrollArea*>();
    // Too narrow for the groups side by side, they go one above the other:
    // the values never scroll sideways.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    const QWidget* viewport = scroll->viewport();
    for (int i = 0; i < TabNames.size(); ++i) {
        auto* spin = qobject_cast<QSpinBox*>(QApplication::focusWidget());
        ASSERT_NE(spin, nullptr);
        EXPECT_TRUE(GlobalRect(viewport).contains(GlobalRect(spin))) << TabNames[i].toStdString() << " is hidden";
        TypeToActive(QString::number(Typed[std::size_t(i)]));
        KeyToActive(Qt::Key_Tab);
    }
    auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(free.contains(GlobalRect(ok)));
    KeyToActive(Qt::Key_Return);
    ExpectValuesClosed();

    // Saved by Ctrl+S, as the hidden button would.
    const QString typed = folder.filePath("typed.txt");
    SaveThroughKeys([&] { Key(Qt::Key_S, Qt::ControlModifier); }, typed, dialogOnScreen);
    EXPECT_EQ(ReadAll(typed), FileOf(Typed));
    EXPECT_EQ(watcher->Texts, QStringList());
}
