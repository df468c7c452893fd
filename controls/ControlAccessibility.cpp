#include "controls/ControlAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "controls/AccessibleExtents.h"
#include "controls/TLabel.h"
#include "controls/TNotice.h"
#include "controls/TPanel.h"
#include "controls/TTrackBar.h"

namespace {

// Child widgets a reader should meet: shown with their parent (not hidden
// by design) and not a container of a native window, which has nothing a
// reader could use and would repeat the panel it fills.
QList<QWidget*> ReaderChildren(const QWidget* Parent)
{
    QList<QWidget*> children;
    for (QObject* object : Parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // isVisibleTo asks whether the child would show once Parent does, so the list does not
        // empty while the form itself is still hidden. Child windows are left out because they are
        // top-level objects of their own.
        if (!child || child->isWindow() || !child->isVisibleTo(Parent) || child->inherits("QWindowContainer"))
            continue;
        children.append(child);
    }
    return children;
}

// A widget whose children are the reader's children above.
class TContainerAccessible : public QAccessibleWidget {
public:
    TContainerAccessible(QWidget* Widget, QAccessible::Role Role) : QAccessibleWidget(Widget, Role) {}

    // The count, child and indexOfChild all go through ReaderChildren, so an index means the same
    // in each of them. The list is rebuilt on every call, so an index holds only until a child is
    // shown, hidden, added or removed.
    int childCount() const override { return int(ReaderChildren(widget()).size()); }
    QAccessibleInterface* child(int Index) const override
    {
        const QList<QWidget*> children = ReaderChildren(widget());
        if (Index < 0 || Index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(Index));
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        if (!Child || !Child->object())
            return -1;
        // An object that is not a widget casts to null, which the list never holds, so the result
        // is -1, as for a widget that was filtered out.
        return int(ReaderChildren(widget()).indexOf(qobject_cast<QWidget*>(Child->object())));
    }
};

class TFormAccessible : public TContainerAccessible {
public:
    explicit TFormAccessible(QWidget* Form) : TContainerAccessible(Form, QAccessible::Window) {}

    QString text(QAccessible::Text Kind) const override
    {
        // The title stands in only when no accessible name was set; an explicit name goes through
        // the base class.
        if (Kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return TContainerAccessible::text(Kind);
    }
};

class TPanelAccessible : public TContainerAccessible {
public:
    explicit TPanelAccessible(TPanel* Panel) : TContainerAccessible(Panel, QAccessible::Pane) {}

    QString text(QAccessible::Text Kind) const override
    {
        // The static_cast holds because the constructor accepts nothing but a TPanel.
        if (Kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<TPanel*>(widget())->Caption();
        return TContainerAccessible::text(Kind);
    }
};

// The text as it reads: the header's spaces only place its letters.
QString ReadText(const TLabel* Label)
{
    // Trims both ends and turns each inner run of whitespace into one space: "  A   B " reads "A
    // B". Offsets and counts in the text interface refer to this shortened text, not to the raw
    // caption.
    return Label->Caption().simplified();
}

class TLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TLabelAccessible(TLabel* Label) : QAccessibleWidget(Label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        // With two base classes the text interface sits at a different address than the widget
        // interface. The cast adjusts the pointer before it becomes void*; returning plain this
        // would hand Qt the wrong object.
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Kind) const override
    {
        // The value is the caption even when an accessible name replaces it as the name.
        if (Kind == QAccessible::Value || (Kind == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return ReadText(Label());
        return QAccessibleWidget::text(Kind);
    }

    // QAccessibleTextInterface: read only, no caret, no selection.
    void selection(int, int* Start, int* End) const override { *Start = *End = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // End is exclusive: Start 2 and End 5 give the three characters 2 to 4.
    QString text(int Start, int End) const override { return ReadText(Label()).mid(Start, End - Start); }
    int characterCount() const override { return int(ReadText(Label()).size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports the whole text as a single run without attributes, whatever the offset.
    QString attributes(int Offset, int* Start, int* End) const override
    {
        *Start = 0;
        *End = characterCount();
        Q_UNUSED(Offset);
        return {};
    }

private:
    const TLabel* Label() const { return static_cast<const TLabel*>(widget()); }
};

class TTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TTrackBarAccessible(TTrackBar* Bar) : QAccessibleWidget(Bar, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        // As for labels, the cast selects the right base before the type is lost.
        if (Type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value)
            return QString::number(Bar()->ShownValue());
        return QAccessibleWidget::text(Kind);
    }

    // The values here run opposite to the bar's position, from 0 up to Max, and must stay
    // consistent with the conversion in setCurrentValue.
    QVariant currentValue() const override { return Bar()->ShownValue(); }
    QVariant maximumValue() const override { return Bar()->Max(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return Bar()->LineSize(); }
    void setCurrentValue(const QVariant& Value) override
    {
        bool ok = false;
        const double value = Value.toDouble(&ok);
        // Text that is not a number, NaN and infinities leave the bar alone; NaN would pass
        // through the clamp and has no int value.
        if (!ok || !std::isfinite(value))
            return;
        // Clamping is done while still a double, because converting a double outside the range of
        // int is undefined. With Max 100, a value of 30.4 rounds to 30 and moves the bar to
        // position 70; 250 clamps to 100 and gives position 0.
        const double clamped = std::clamp(std::round(value), 0.0, double(Bar()->Max()));
        Bar()->UserMove(Bar()->Max() - int(clamped));
    }

private:
    TTrackBar* Bar() const { return static_cast<TTrackBar*>(widget()); }
};

// A note of what was done: a notification, which readers speak as it
// appears, named by its whole text (the label may show it shortened).
class TNoticeAccessible : public QAccessibleWidget {
public:
    explicit TNoticeAccessible(TNotice* Notice) : QAccessibleWidget(Notice, QAccessible::Notification) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name)
            return static_cast<TNotice*>(widget())->accessibleName();
        return QAccessibleWidget::text(Kind);
    }
};

QAccessibleInterface* ControlInterface(const QString& ClassName, QObject* Object)
{
    if (!Object || !Object->isWidgetType())
        return nullptr;
    if (ClassName == QLatin1String("TNotice"))
        return new TNoticeAccessible(static_cast<TNotice*>(Object));
    if (ClassName == QLatin1String("TTrackBar"))
        return new TTrackBarAccessible(static_cast<TTrackBar*>(Object));
    if (ClassName == QLatin1String("TLabel"))
        return new TLabelAccessible(static_cast<TLabel*>(Object));
    if (ClassName == QLatin1String("TPanel"))
        return new TPanelAccessible(static_cast<TPanel*>(Object));
    if (ClassName == QLatin1String("TForm"))
        return new TFormAccessible(static_cast<QWidget*>(Object));
    return nullptr;
}

// Whether a reader needs to hear of this event. A window that is not on
// screen yet (a dialog being filled in before it opens, every value and
// label of it one event or three) or no longer (a hidden dialog whose list
// follows its folder) is nothing a reader can meet: its events are dropped,
// and the window's own appearance tells the reader of it whole. That a
// control went away is always passed on.
bool ReaderNeedsEvent(QAccessibleEvent* Event)
{
    const QAccessible::Event type = Event->type();
    if (type == QAccessible::ObjectDestroyed || type == QAccessible::ObjectHide)
        return true;
    // A list's cell has no object of its own: its list stands for it.
    const QWidget* widget = qobject_cast<QWidget*>(Event->object());
    QAccessibleInterface* interface = widget ? nullptr : Event->accessibleInterface();
    for (int depth = 0; !widget && interface && depth < 8; ++depth, interface = interface->parent())
        widget = qobject_cast<QWidget*>(interface->object());
    if (!widget)
        return true;
    const QWidget* window = widget->window();
    const QWindow* native = window->windowHandle();
    return window->isVisible() && native && native->isVisible();
}

void FilterReaderEvents(QAccessibleEvent* Event)
{
    // A table's change was applied to its interface before this handler
    // ran, and the bridge passes it on to nobody; applied twice it would
    // shift the table's cells twice.
    if (Event->type() == QAccessible::TableModelChanged || !ReaderNeedsEvent(Event))
        return;
    // Qt's own handling, which this handler stands in for while installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(Event);
    QAccessible::installUpdateHandler(FilterReaderEvents);
}

} // namespace

void InstallControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ControlInterface);
        QAccessible::installUpdateHandler(FilterReaderEvents);
        InstallDeviceExtents();
        return true;
    }();
    Q_UNUSED(installed);
}
