#include "controls/AccessibleExtents.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

// What the bridge registers itself as on the accessibility bus.
const QString BridgeConnection = QStringLiteral("a11y");
const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString NullPath = QStringLiteral("/org/a11y/atspi/null");
const QString ComponentIface = QStringLiteral("org.a11y.atspi.Component");
const QString TextIface = QStringLiteral("org.a11y.atspi.Text");

// These numbers arrive on the wire. OriginOf treats a value it does not know like ctScreen.
enum TCoordType : uint { ctScreen = 0, ctWindow = 1, ctParent = 2 };

// AT-SPI's rectangle (iiii) and object reference (so).
struct TSpiRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
struct TSpiReference {
    QString Bus;
    QDBusObjectPath Path;
};

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope; that is why the unnamed
// namespace closes here and opens again below.
Q_DECLARE_METATYPE(TSpiRect)
Q_DECLARE_METATYPE(TSpiReference)

namespace {

// beginStructure and endStructure make the four integers one D-Bus argument of type (iiii);
// without them they would go out as four separate arguments.
QDBusArgument& operator<<(QDBusArgument& Argument, const TSpiRect& Rect)
{
    Argument.beginStructure();
    Argument << Rect.X << Rect.Y << Rect.Width << Rect.Height;
    Argument.endStructure();
    return Argument;
}
const QDBusArgument& operator>>(const QDBusArgument& Argument, TSpiRect& Rect)
{
    Argument.beginStructure();
    Argument >> Rect.X >> Rect.Y >> Rect.Width >> Rect.Height;
    Argument.endStructure();
    return Argument;
}
QDBusArgument& operator<<(QDBusArgument& Argument, const TSpiReference& Reference)
{
    Argument.beginStructure();
    Argument << Reference.Bus << Reference.Path;
    Argument.endStructure();
    return Argument;
}
const QDBusArgument& operator>>(const QDBusArgument& Argument, TSpiReference& Reference)
{
    Argument.beginStructure();
    Argument >> Reference.Bus >> Reference.Path;
    Argument.endStructure();
    return Argument;
}

// A point outside all screens falls back to the primary one, so the result is null only when there
// is no screen at all.
QScreen* ScreenOf(const QPoint& Logical)
{
    QScreen* screen = QGuiApplication::screenAt(Logical);
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Halves round away from zero: 5 at factor 1.5 is 7.5 and gives 8, and -5 gives -8.
int Scaled(int Value, qreal Factor)
{
    return int(std::lround(Value * Factor));
}

// The last part of the path is the decimal id that PathOf wrote. A last part that is no number, as
// in NullPath, gives null, and the message then goes to the bridge.
QAccessibleInterface* InterfaceAt(const QString& Path)
{
    if (Path == RootPath)
        return QAccessible::queryAccessibleInterface(qApp);
    bool number = false;
    const QAccessible::Id id = Path.section(QLatin1Char('/'), -1).toUInt(&number);
    return number ? QAccessible::accessibleInterface(id) : nullptr;
}

// Counterpart of InterfaceAt: uniqueId gives the id under which accessibleInterface later finds
// the same object.
QString PathOf(QAccessibleInterface* Interface)
{
    if (!Interface)
        return NullPath;
    if (Interface->role() == QAccessible::Application)
        return RootPath;
    return AccessiblePath + QLatin1Char('/') + QString::number(QAccessible::uniqueId(Interface));
}

// The corner a coordinate type counts from, in device pixels.
QPoint OriginOf(QAccessibleInterface* Interface, uint CoordType)
{
    if (CoordType == ctWindow)
        if (const QWindow* window = Interface->window())
            return DeviceRect(window->geometry()).topLeft();
    // A top-level object, whose parent is the application, counts from the screen origin instead.
    if (CoordType == ctParent)
        if (QAccessibleInterface* parent = Interface->parent(); parent && parent->role() != QAccessible::Application)
            return DeviceRect(parent->rect()).topLeft();
    return {};
}

// Both corners are scaled before they are subtracted, so origin plus result is exactly the screen
// position. At factor 1.5, with the origin at 101 and the object at 104, this is 156 - 152 = 4;
// scaling the difference of 3 would give 5.
QRect Relative(const QRect& Logical, QAccessibleInterface* Interface, uint CoordType)
{
    return DeviceRect(Logical).translated(-OriginOf(Interface, CoordType));
}

QPoint LogicalAt(int X, int Y, QAccessibleInterface* Interface, uint CoordType)
{
    return LogicalPoint(QPoint(X, Y) + OriginOf(Interface, CoordType));
}

// Stands in front of the bridge: the places it answers itself, the rest it
// hands on.
class TDeviceExtents : public QDBusVirtualObject {
public:
    explicit TDeviceExtents(QDBusVirtualObject* Bridge) : QDBusVirtualObject(Bridge), FBridge(Bridge) {}

    QString introspect(const QString& Path) const override { return FBridge ? FBridge->introspect(Path) : QString(); }

    bool handleMessage(const QDBusMessage& Message, const QDBusConnection& Connection) override
    {
        if (!FBridge)
            return false;
        QAccessibleInterface* interface = InterfaceAt(Message.path());
        if (interface && interface->isValid()) {
            const QVariantList reply = Answer(interface, Message, Connection);
            // An empty list means "not answered here", so a call that Answer does not know, or one
            // with the wrong number of arguments, falls through to the bridge.
            if (!reply.isEmpty())
                return Connection.send(Message.createReply(reply));
        }
        return FBridge->handleMessage(Message, Connection);
    }

private:
    // The reply's arguments, or none where the bridge answers.
    static QVariantList Answer(QAccessibleInterface* Interface, const QDBusMessage& Message,
                               const QDBusConnection& Connection)
    {
        const QVariantList in = Message.arguments();
        auto arg = [&in](int Index) { return in.value(Index); };
        const QString member = Message.member();
        if (Message.interface() == ComponentIface) {
            if (member == QLatin1String("GetExtents") && in.size() == 1) {
                const QRect r = Relative(Interface->rect(), Interface, arg(0).toUInt());
                // GetExtents replies with one structure, whereas GetPosition and the Text calls
                // below reply with separate integers.
                return {QVariant::fromValue(TSpiRect{r.x(), r.y(), r.width(), r.height()})};
            }
            if (member == QLatin1String("GetPosition") && in.size() == 1) {
                const QRect r = Relative(Interface->rect(), Interface, arg(0).toUInt());
                return {r.x(), r.y()};
            }
            if (member == QLatin1String("GetSize") && in.isEmpty()) {
                const QRect r = DeviceRect(Interface->rect());
                return {r.width(), r.height()};
            }
            if (member == QLatin1String("Contains") && in.size() == 3)
                return {
                    // The point is brought back to logical pixels, since Qt's rectangle is
                    // logical.
                    Interface->rect().contains(LogicalAt(arg(0).toInt(), arg(1).toInt(), Interface, arg(2).toUInt()))};
            if (member == QLatin1String("GetAccessibleAtPoint") && in.size() == 3) {
                const QPoint at = LogicalAt(arg(0).toInt(), arg(1).toInt(), Interface, arg(2).toUInt());
                QAccessibleInterface* found = nullptr;
                // Goes down to the innermost child at the point. The comparison with found ends
                // the loop when a child returns itself; with no child there, found stays null and
                // the reply carries NullPath.
                for (QAccessibleInterface* child = Interface->childAt(at.x(), at.y()); child && child != found;
                     child = child->childAt(at.x(), at.y()))
                    found = child;
                return {QVariant::fromValue(TSpiReference{Connection.baseService(), QDBusObjectPath(PathOf(found))})};
            }
            return {};
        }
        QAccessibleTextInterface* text = Interface->textInterface();
        if (Message.interface() != TextIface || !text)
            return {};
        if (member == QLatin1String("GetCharacterExtents") && in.size() == 2) {
            const QRect r = Relative(text->characterRect(arg(0).toInt()), Interface, arg(1).toUInt());
            return {r.x(), r.y(), r.width(), r.height()};
        }
        if (member == QLatin1String("GetRangeExtents") && in.size() == 3) {
            // The end offset is excluded: 3 and 6 join characters 3, 4 and 5. An empty range
            // leaves a null rectangle, so width and height are 0.
            QRect united;
            for (int offset = arg(0).toInt(); offset < arg(1).toInt(); ++offset)
                united |= text->characterRect(offset);
            const QRect r = Relative(united, Interface, arg(2).toUInt());
            return {r.x(), r.y(), r.width(), r.height()};
        }
        if (member == QLatin1String("GetOffsetAtPoint") && in.size() == 3)
            return {text->offsetAtPoint(LogicalAt(arg(0).toInt(), arg(1).toInt(), Interface, arg(2).toUInt()))};
        return {};
    }

    // Becomes null when the bridge is destroyed, which introspect and handleMessage check before
    // using it.
    QPointer<QDBusVirtualObject> FBridge;
};

// Puts the stand-in in front of the bridge once the bridge is there; true
// when nothing is left to do.
bool StandInFrontOfBridge()
{
    QDBusConnection bus(BridgeConnection);
    if (!bus.isConnected())
        return false;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(AccessiblePath));
    if (!bridge)
        return false;
    if (dynamic_cast<TDeviceExtents*>(bridge))
        return true;
    auto* standIn = new TDeviceExtents(bridge);
    // The path must be free before another object can be registered there. SubPath also brings in
    // the messages for the objects below it. If registration fails, the bridge is put back, and
    // the result is still true, so the search ends.
    bus.unregisterObject(AccessiblePath);
    if (!bus.registerVirtualObject(AccessiblePath, standIn, QDBusConnection::SubPath)) {
        delete standIn;
        bus.registerVirtualObject(AccessiblePath, bridge, QDBusConnection::SubPath);
    }
    return true;
}

} // namespace

// Only the offset within the screen is scaled; the screen's own origin stays. On a screen at x
// 1920 with factor 2, 2020 becomes 1920 + 200 = 2120. The centre picks the screen, so a rectangle
// across two screens uses one factor.
QRect DeviceRect(const QRect& Logical)
{
    const QScreen* screen = ScreenOf(Logical.center());
    if (!screen)
        return Logical;
    const qreal factor = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPoint offset = Logical.topLeft() - origin;
    return QRect(origin + QPoint(Scaled(offset.x(), factor), Scaled(offset.y(), factor)),
                 QSize(Scaled(Logical.width(), factor), Scaled(Logical.height(), factor)));
}

QPoint LogicalPoint(const QPoint& Device)
{
    // The screen whose device area holds the point.
    QScreen* found = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal factor = screen->devicePixelRatio();
        // A screen 1280 logical pixels wide at factor 1.5 covers 1920 device pixels from its
        // origin. If no area holds the point, the primary screen remains.
        if (QRect(logical.topLeft(), logical.size() * factor).contains(Device))
            found = screen;
    }
    if (!found)
        return Device;
    const qreal factor = found->devicePixelRatio();
    const QPoint origin = found->geometry().topLeft();
    const QPoint offset = Device - origin;
    // Floor picks the logical pixel that contains the device pixel: at factor 2, offset 5 gives 2,
    // where rounding would give its neighbour 3. It also takes -1 to -1, where plain truncation
    // would give 0.
    return origin + QPoint(int(std::floor(offset.x() / factor)), int(std::floor(offset.y() / factor)));
}

namespace {

// Looks for the bridge five times a second until it is found; the bridge
// comes some time after a reader turned accessibility on.
void LookForBridge()
{
    if (StandInFrontOfBridge())
        return;
    auto* look = new QTimer(qApp);
    look->setInterval(200);
    QObject::connect(look, &QTimer::timeout, look, [look] {
        // Also gives up when accessibility is switched off again; the next activation starts a new
        // search. deleteLater is used because the timer is still emitting its own signal.
        if (StandInFrontOfBridge() || !QAccessible::isActive())
            look->deleteLater();
    });
    look->start();
}

// Nothing is asked of D-Bus until a reader is there: most runs never have
// one, and they should not wake up for it.
class TReaderWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool Active) override
    {
        if (Active)
            LookForBridge();
    }
};

} // namespace

void InstallDeviceExtents()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Both types must be registered before a reply can carry them inside a QVariant.
    qDBusRegisterMetaType<TSpiRect>();
    qDBusRegisterMetaType<TSpiReference>();
    // Static because Qt keeps the pointer after this function returns.
    static TReaderWatch watch;
    QAccessible::installActivationObserver(&watch);
    // The observer hears only of changes, so accessibility that is already active has to be
    // handled here.
    if (QAccessible::isActive())
        LookForBridge();
}
