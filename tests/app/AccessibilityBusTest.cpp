// The real program as a screen reader meets it: over AT-SPI, on a session
// bus and an accessibility bus of the test's own, on the X server the test
// is run on (tests/support/on-own-xvfb). Also the window's icon as the X
// server holds it.

#include "AccessibilityBusTest.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "tests/support/XcbKeycode.h"

#include <cstring>
#include <tuple>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the built program on a private D-Bus session and accessibility bus, then reads and works
// its widgets from outside through AT-SPI calls, with X calls for keystrokes, window geometry and
// the icon. One session serves the whole suite through Running, while SetUp reads a new snapshot
// of the object tree for each test. Values and states are asked of the live objects; events arrive
// in the session's log when Qt's event loop is pumped. The tests share one program, so slider
// values, saved files and dialogs left by one test are met by the next.
constexpr int AtspiRoleDialog = 16;
constexpr int AtspiRoleFrame = 23;
constexpr int AtspiRoleLabel = 29;
constexpr int AtspiRoleList = 31;
constexpr int AtspiRoleNotification = 101;
constexpr int AtspiRolePanel = 39;
constexpr int AtspiRolePushButton = 43;
constexpr int AtspiRoleSlider = 51;
// State numbers are bit positions counted through the 32-bit words of a GetState reply, so they
// can be looked up directly in the set that States returns: 25 is bit 25 of the first word.
constexpr int AtspiStateFocusable = 11;
constexpr int AtspiStateFocused = 12;
constexpr int AtspiStateShowing = 25;

// One object answers on several of these interfaces. Methods are called on the interface itself; a
// property goes through PropertiesIface, with the owning interface's name as the first argument.
const QString AccessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
const QString ValueIface = QStringLiteral("org.a11y.atspi.Value");
const QString TextIface = QStringLiteral("org.a11y.atspi.Text");
const QString ActionIface = QStringLiteral("org.a11y.atspi.Action");
const QString ComponentIface = QStringLiteral("org.a11y.atspi.Component");
const QString PropertiesIface = QStringLiteral("org.freedesktop.DBus.Properties");

// Polls Done until it holds or Ms milliseconds have passed. Done is asked before the clock is
// looked at, so it runs at least once. The time is checked only between two calls, so a Done that
// blocks on the bus can make the wait longer than Ms.
bool WaitFor(const std::function<bool()>& Done, int Ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > Ms)
            return false;
        // Hands queued D-Bus signals to the event log; without this a condition on the log would
        // not come true while waiting. It returns at once when nothing is pending, hence the sleep
        // after it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// Processes that are children of this one, also the daemons that detached
// from the processes it started (it is their subreaper).
QList<pid_t> ChildProcesses()
{
    // A child that has ended but has not been waited for still has its /proc entry, so it is
    // counted here until waitpid collects it.
    QList<pid_t> children;
    const QString self = QString::number(getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // The numeric folder names in /proc are the processes; other entries fail the conversion
        // and are skipped.
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process can end between the listing and this open, which is no error here.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        // Cutting after the last ')' and the space behind it leaves the state as field 0 and the
        // parent as field 1: "42 (a (b) c) S 7 1" becomes "S 7 1", whose field 1 is "7".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            children.append(pid);
    }
    return children;
}

// Ends whatever is still a child of this process. The list is read anew each round because the end
// of one process can hand its own children to this one. After 40 rounds it gives up without a
// word; the check in TearDownTestSuite reports what is left.
void EndChildProcesses()
{
    for (int round = 0; round < 40; ++round) {
        const QList<pid_t> children = ChildProcesses();
        if (children.isEmpty())
            return;
        for (pid_t pid : children) {
            // The first 20 rounds, about a second with the 50 ms pauses, ask politely; the later
            // ones kill.
            kill(pid, round < 20 ? SIGTERM : SIGKILL);
            // WNOHANG collects a child that has already ended and does not block on one that has
            // not. The second pass after the sleep picks up those that ended during it.
            waitpid(pid, nullptr, WNOHANG);
        }
        QThread::msleep(50);
        for (pid_t pid : children)
            waitpid(pid, nullptr, WNOHANG);
    }
}

// The address of an accessible object. Both parts are needed, since an object path is unique only
// within the application that owns the bus name.
struct TRef {
    QString Bus;
    QString Path;
    bool operator<(const TRef& Other) const { return std::tie(Bus, Path) < std::tie(Other.Bus, Other.Path); }
};

// Decodes an array of (bus name, object path) structures, the form in which AT-SPI lists objects.
// Order is kept, and an empty array gives an empty list.
QList<TRef> ReadRefs(const QVariant& Value)
{
    QList<TRef> refs;
    // Must stay const: on a non-const QDBusArgument beginStructure picks the overload that writes
    // a message, not the one that reads it.
    const QDBusArgument argument = Value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        TRef ref;
        // The path travels as D-Bus type object path, not string, so it has to be read into this
        // type before its text can be taken.
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> ref.Bus >> path;
        argument.endStructure();
        ref.Path = path.path();
        refs.append(ref);
    }
    argument.endArray();
    return refs;
}

// One object of the tree as a reader sees it.
struct TNode {
    TRef Ref;
    // Remains 0 in the empty node that One hands back for a name it cannot find, so a role check
    // on that node fails as well.
    uint Role = 0;
    QString Name;
    QStringList Interfaces;
    // Held by value, in the order the program reports them. The pointers that Flatten collects
    // lead into these lists, so a flattened tree must not be changed or copied over.
    QList<TNode> Children;
};

// Blocking AT-SPI calls with their replies turned into plain types. Call leaves the judgement of a
// reply to its caller; First, and what is built on it, records a test failure for an error reply
// and carries on. Use Call for objects that may vanish at the moment they are asked.
class TBus {
public:
    explicit TBus(const QDBusConnection& Connection) : Connection(Connection) {}

    QDBusMessage Call(const TRef& Ref, const QString& Interface, const QString& Method,
                      const QVariantList& Arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Ref.Bus, Ref.Path, Interface, Method);
        message.setArguments(Arguments);
        // Blocks for up to ten seconds without running the event loop, so events sent meanwhile
        // reach the log at the next pump. A timeout comes back as an error message.
        return Connection.call(message, QDBus::Block, 10000);
    }
    QVariant First(const TRef& Ref, const QString& Interface, const QString& Method,
                   const QVariantList& Arguments = {}) const
    {
        const QDBusMessage reply = Call(Ref, Interface, Method, Arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << Method.toStdString() << ": " << reply.errorMessage().toStdString();
        // A reply without arguments gives an invalid QVariant, which later conversions turn into 0
        // or an empty string. The test therefore goes on, with any error reply already recorded
        // above.
        return reply.arguments().value(0);
    }
    QVariant Property(const TRef& Ref, const QString& Interface, const QString& Name) const
    {
        // Get answers with a D-Bus variant, so the value sits one layer deeper than in a method's
        // reply and is unwrapped twice.
        return First(Ref, PropertiesIface, QStringLiteral("Get"), {Interface, Name}).value<QDBusVariant>().variant();
    }
    void SetProperty(const TRef& Ref, const QString& Interface, const QString& Name, const QVariant& Value) const
    {
        // Set takes its value as a D-Bus variant. Without the QDBusVariant wrapper the bare type,
        // such as a double, would be sent and the signature would not match.
        const QDBusMessage reply = Call(Ref, PropertiesIface, QStringLiteral("Set"),
                                        {Interface, Name, QVariant::fromValue(QDBusVariant(Value))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QList<TRef> Children(const TRef& Ref) const
    {
        return ReadRefs(First(Ref, AccessibleIface, QStringLiteral("GetChildren")));
    }
    // Copies the object and everything below it, depth first, with four calls per object. The
    // result is a snapshot: later changes need a new call on the object's Ref. An object that
    // disappears during the walk counts as a failure, so this suits a window at rest.
    TNode Read(const TRef& Ref) const
    {
        TNode node;
        node.Ref = Ref;
        node.Role = First(Ref, AccessibleIface, QStringLiteral("GetRole")).toUInt();
        node.Name = Property(Ref, AccessibleIface, QStringLiteral("Name")).toString();
        node.Interfaces = First(Ref, AccessibleIface, QStringLiteral("GetInterfaces")).toStringList();
        for (const TRef& child : Children(Ref))
            node.Children.append(Read(child));
        return node;
    }
    // The first object under Ref with this role and name, read without
    // expectations: Qt's own dialogs hold views with placeholder children.
    std::optional<TRef> Find(const TRef& Ref, uint Role, const QString& Name, int Depth = 0) const
    {
        // The object itself is compared before its children, so the match nearest the front in
        // depth-first order wins.
        const QDBusMessage role = Call(Ref, AccessibleIface, QStringLiteral("GetRole"));
        const QDBusMessage name =
            Call(Ref, PropertiesIface, QStringLiteral("Get"), {AccessibleIface, QStringLiteral("Name")});
        // An object that does not answer ends its own branch; the search goes on with its
        // siblings.
        if (role.type() != QDBusMessage::ReplyMessage || name.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        if (role.arguments().value(0).toUInt() == Role &&
            name.arguments().value(0).value<QDBusVariant>().variant().toString() == Name)
            return Ref;
        const QDBusMessage children = Call(Ref, AccessibleIface, QStringLiteral("GetChildren"));
        // Bounds the recursion. With Ref at depth 0, objects down to depth 13 are still compared,
        // but the children of one at depth 13 are not searched.
        if (Depth > 12 || children.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        // A path ending in "/null" is AT-SPI's way of saying there is no object, so such an entry
        // is not asked for anything.
        for (const TRef& child : ReadRefs(children.arguments().value(0)))
            if (!child.Path.endsWith(QLatin1String("/null")))
                if (std::optional<TRef> found = Find(child, Role, Name, Depth + 1))
                    return found;
        return std::nullopt;
    }
    // AT-SPI's state bits (ATSPI_STATE_*), as a set of numbers.
    QSet<int> States(const TRef& Ref) const
    {
        QSet<int> states;
        const QDBusMessage reply = Call(Ref, AccessibleIface, QStringLiteral("GetState"));
        // An error reply, for instance from an object that is gone, gives the empty set. A wait
        // for "no longer showing" therefore also ends when the object has vanished; a caller to
        // whom that matters has to test for emptiness.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return states;
        const QDBusArgument argument = reply.arguments().value(0).value<QDBusArgument>();
        argument.beginArray();
        // The bits come as a row of 32-bit words, lowest first, so bit 2 of the second word is
        // state 1 * 32 + 2 = 34.
        for (int word = 0; !argument.atEnd(); ++word) {
            uint bits = 0;
            argument >> bits;
            for (int bit = 0; bit < 32; ++bit)
                if (bits & (1u << bit))
                    states.insert(word * 32 + bit);
        }
        argument.endArray();
        return states;
    }
    // CoordType 0 asks for screen coordinates and 1 for coordinates counted from the window's
    // corner. The answer is one structure of four integers, position first and size after it.
    QRect Extents(const TRef& Ref, uint CoordType) const
    {
        QRect rect;
        const QDBusArgument argument =
            First(Ref, ComponentIface, QStringLiteral("GetExtents"), {CoordType}).value<QDBusArgument>();
        int x = 0, y = 0, width = 0, height = 0;
        argument.beginStructure();
        argument >> x >> y >> width >> height;
        argument.endStructure();
        return QRect(x, y, width, height);
    }
    double Value(const TRef& Ref) const { return Property(Ref, ValueIface, QStringLiteral("CurrentValue")).toDouble(); }
    // The end offset -1 stands for the end of the text, so the whole of it is read.
    QString Text(const TRef& Ref) const { return First(Ref, TextIface, QStringLiteral("GetText"), {0, -1}).toString(); }
    // Order matters here: a name's place in this list is the index by which DoAction knows the
    // action.
    QStringList ActionNames(const TRef& Ref) const
    {
        QStringList names;
        const QDBusArgument argument = First(Ref, ActionIface, QStringLiteral("GetActions")).value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString name, description, keys;
            argument.beginStructure();
            // The three strings must be read in this order to reach the right one; only the first
            // is kept.
            argument >> name >> description >> keys;
            argument.endStructure();
            names.append(name);
        }
        argument.endArray();
        return names;
    }
    // Asked without waiting: a button that opens a modal dialog answers only
    // once the dialog has closed.
    QDBusPendingCall StartAction(const TRef& Ref, const QString& Name) const
    {
        // DoAction takes a 32-bit index and not a name, hence the lookup and the cast. A name the
        // object does not offer gives -1 and is recorded as a failure.
        const int index = int(ActionNames(Ref).indexOf(Name));
        EXPECT_GE(index, 0) << Name.toStdString();
        QDBusMessage message =
            QDBusMessage::createMethodCall(Ref.Bus, Ref.Path, ActionIface, QStringLiteral("DoAction"));
        message.setArguments({index});
        // The pending call also counts as finished when its ten seconds run out, so isFinished
        // tells that the wait is over and not that the action succeeded.
        return Connection.asyncCall(message, 10000);
    }

    // A handle to a shared connection: dropping it does not close the connection, which is why the
    // session disconnects by name at its end.
    QDBusConnection Connection;
};

// Lists the node and then its descendants, parents before children. It stores pointers and no
// copies, so Node has to stay where it is for as long as Into is used.
void Flatten(const TNode& Node, QList<const TNode*>& Into)
{
    Into.append(&Node);
    for (const TNode& child : Node.Children)
        Flatten(child, Into);
}

// The session: a session bus, the accessibility bus with its registry,
// and the program, with a home folder of its own; everything ends with it.
class TSession {
public:
    TSession()
    {
        // Set before anything is started: a daemon whose parent exits is then handed to this
        // process and not to init, so the clean-up can find it.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        Environment = QProcessEnvironment::systemEnvironment();
        // Bus addresses inherited from the desktop would join the program to the wrong buses, XDG
        // folders would win over the HOME set below, and a scale from outside would change the
        // sizes under test. DISPLAY stays, as the program and the test's own X calls must meet on
        // one server.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_SCALE_FACTOR"})
            Environment.remove(QString::fromLatin1(name));
        Environment.insert(QStringLiteral("HOME"), Home());
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        QDir().mkpath(Home());
        QDir().mkpath(Runtime());
        // Owner-only access is what the XDG base directory specification demands of a runtime
        // directory.
        QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString Home() const { return Folder.filePath(QStringLiteral("home")); }
    QString Runtime() const { return Folder.filePath(QStringLiteral("runtime")); }

    // Brings the parts up in the order they depend on each other: session bus, accessibility bus,
    // event subscriptions, program. It returns false at the first step that fails and leaves what
    // is already running to the destructor.
    bool Start()
    {
        SessionDaemon.setProcessEnvironment(Environment);
        // With --nofork the daemon stays the process that QProcess started, so terminate reaches
        // it. Its address is printed on descriptor 1, the standard output read below.
        SessionDaemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                            QStringLiteral("--print-address=1")});
        if (!SessionDaemon.waitForStarted() || !WaitFor([this] { return SessionDaemon.canReadLine(); }, 10000))
            return false;
        const QString address = QString::fromLatin1(SessionDaemon.readLine().trimmed());
        // Stored before the launcher and the program are started, since both find the session bus
        // through this variable.
        Environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        Session.emplace(QDBusConnection::connectToBus(address, QStringLiteral("session")));

        Launcher.setProcessEnvironment(Environment);
        Launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        QString a11yAddress;
        // The accessibility bus has an address of its own, which is asked of org.a11y.Bus on the
        // session bus. The launcher has only just been started, so an empty answer is asked for
        // again, within WaitFor's default of 30 seconds.
        const bool found = WaitFor([&] {
            const QDBusMessage reply = Session->call(
                QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
            a11yAddress = reply.arguments().value(0).toString();
            return !a11yAddress.isEmpty();
        });
        if (!found)
            return false;
        Bus.emplace(QDBusConnection::connectToBus(a11yAddress, QStringLiteral("a11y")));
        // connectToBus hands back an object even when the connection failed, so success has to be
        // asked for.
        if (!Bus->Connection.isConnected())
            return false;
        // The empty service and path match any sender and any object. The slot is named by a
        // string, so a mismatch with the log's slot shows at run time and not when compiling.
        Bus->Connection.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QStringLiteral("PropertyChange"), &Events, SLOT(PropertyChange(QDBusMessage)));
        Bus->Connection.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QStringLiteral("TextChanged"), &Events, SLOT(TextChanged(QDBusMessage)));
        // Every event a reader could be sent, to count them.
        const std::pair<const char*, QStringList> kinds[] = {
            {"Object", {"PropertyChange",       "BoundsChanged",     "LinkSelected",
                        "StateChanged",         "ChildrenChanged",   "VisibleDataChanged",
                        "SelectionChanged",     "ModelChanged",      "ActiveDescendantChanged",
                        "Announcement",         "AttributesChanged", "RowInserted",
                        "RowReordered",         "RowDeleted",        "ColumnInserted",
                        "ColumnReordered",      "ColumnDeleted",     "TextBoundsChanged",
                        "TextSelectionChanged", "TextChanged",       "TextAttributesChanged",
                        "TextCaretMoved"}},
            {"Window",
             {"PropertyChange", "Minimize", "Maximize", "Restore", "Close", "Create", "Reparent", "DesktopCreate",
              "DesktopDestroy", "Destroy", "Activate", "Deactivate", "Raise", "Lower", "Move", "Resize", "Shade",
              "UUshade", "Restyle"}},
            {"Focus", {"Focus"}},
        };
        // Object's PropertyChange and TextChanged are connected a second time here, to the slot
        // Any, so such an event reaches both its own slot and the general one.
        for (const auto& [kind, members] : kinds)
            for (const QString& member : members)
                Bus->Connection.connect(QString(), QString(),
                                        QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind), member, &Events,
                                        SLOT(Any(QDBusMessage)));
        // Listened for before the program starts, so it sends the event from
        // the first change on.
        const TRef registry{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry")};
        // These three classes match the three kinds connected above. The connections receive what
        // is on the bus; the registration is what makes the program send it.
        for (const char* event : {"object:", "window:", "focus:"})
            Bus->Call(registry, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
                      {QString::fromLatin1(event), QStringList(), QString()});

        // A copy, so that the settings below are the program's alone and Environment stays as the
        // two daemons were given it.
        QProcessEnvironment program = Environment;
        // Makes Qt switch on its accessibility bridge without first being told that a screen
        // reader is running.
        program.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // The keystrokes, geometry and icon are tested through X, so the program has to be an X
        // client.
        program.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The scaled run (tests/app/CMakeLists.txt) gives the program a scale.
        if (qEnvironmentVariableIsSet("ACCESSIBILITY_BUS_SCALE"))
            program.insert(QStringLiteral("QT_SCALE_FACTOR"), qEnvironmentVariable("ACCESSIBILITY_BUS_SCALE"));
        Program.setProcessEnvironment(program);
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
        Program.start(QStringLiteral(PROGRAM), {});
        // A sanitizer build of the program takes a while to start.
        return Program.waitForStarted() && WaitFor([this] { return FindWindow().has_value(); }, 90000);
    }

    // Takes the session down in the reverse of its start: connections, program, launcher, session
    // bus. It also serves a Start that stopped half-way.
    ~TSession()
    {
        Bus.reset();
        Session.reset();
        // Dropping the handles does not close the named connections, so they are closed here,
        // before the daemons at their other end are told to stop.
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
        QDBusConnection::disconnectFromBus(QStringLiteral("session"));
        for (QProcess* process : {&Program, &Launcher, &SessionDaemon}) {
            // Each process gets five seconds to leave by itself and is killed after that. For one
            // that was not started or has already ended these waits return at once.
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        // Comes after the loop on purpose: EndChildProcesses collects the children it finds with
        // waitpid, which would take the exit of a running QProcess away from its object.
        EndChildProcesses();
    }

    // The program's window among the applications the registry knows.
    std::optional<TRef> FindWindow(const QString& Name = QStringLiteral("Material settings test"),
                                   uint Role = AtspiRoleFrame) const
    {
        // The registry's root lists the applications and their children are the windows, so two
        // levels are searched and no deeper. Name and role must both match, and the first match
        // wins. A closed dialog that the program keeps may be found too; its Showing state tells
        // the difference.
        const TRef root{QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")};
        for (const TRef& application : Bus->Children(root)) {
            const QDBusMessage reply = Bus->Call(application, AccessibleIface, QStringLiteral("GetChildren"));
            if (reply.type() != QDBusMessage::ReplyMessage)
                continue;
            // Read without expectations: windows come and go while this looks.
            for (const TRef& window : ReadRefs(reply.arguments().value(0))) {
                const QDBusMessage role = Bus->Call(window, AccessibleIface, QStringLiteral("GetRole"));
                const QDBusMessage name = Bus->Call(window, PropertiesIface, QStringLiteral("Get"),
                                                    {AccessibleIface, QStringLiteral("Name")});
                if (role.type() == QDBusMessage::ReplyMessage && name.type() == QDBusMessage::ReplyMessage &&
                    role.arguments().value(0).toUInt() == Role &&
                    name.arguments().value(0).value<QDBusVariant>().variant().toString() == Name)
                    return window;
            }
        }
        return std::nullopt;
    }

    // Declared first and so destroyed last: the home and runtime folders are deleted after the
    // processes that use them have ended.
    QTemporaryDir Folder;
    QProcessEnvironment Environment;
    QProcess SessionDaemon, Launcher, Program;
    // Empty until Start has reached the bus in question. SetUp checks Bus before a test
    // dereferences it.
    std::optional<QDBusConnection> Session;
    std::optional<TBus> Bus;
    // One log for the whole suite, filled while events are pumped. A test clears the lists it is
    // going to read, or it would find the entries of earlier tests.
    TEventLog Events;
};

// Made by SetUpTestSuite and deleted by TearDownTestSuite. It stays set when Start fails, so a
// non-null pointer alone does not mean that the bus is there.
TSession* Running = nullptr;

// Lets the program's events of a moment reach the log.
void Settle(int Ms)
{
    // Unlike WaitFor this takes its full time. It is meant for tests that count events or expect
    // none, where there is no condition to wait for.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < Ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The top-level X window with this title, or none.
xcb_window_t TopLevelWindow(xcb_connection_t* Connection, const QString& Title)
{
    // xcb hands out replies allocated with malloc, so the smart pointer releases them with free.
    // The 0 creates a missing atom instead of answering that there is none.
    auto atom = [Connection](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, uint16_t(strlen(name)), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t netName = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, root), nullptr), &free);
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    const xcb_window_t* windows = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; i < count; ++i) {
        // The length 256 counts 32-bit units, so up to 1024 bytes of title are compared. The value
        // carries no closing zero, so its length is passed along when the string is built.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(Connection, xcb_get_property(Connection, 0, windows[i], netName, utf8, 0, 256),
                                   nullptr),
            &free);
        if (name && QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                      xcb_get_property_value_length(name.get())) == Title)
            return windows[i];
    }
    return XCB_WINDOW_NONE;
}

// Gives the program's main window the keyboard, as a click on it would
// (there is no window manager to give it back after a dialog).
void FocusMainWindow()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t window = TopLevelWindow(c, QStringLiteral("Material settings test"));
    EXPECT_NE(window, xcb_window_t(XCB_WINDOW_NONE));
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // Asking for a reply forces a round trip: the server has handled the focus request before the
    // connection is closed. The answer itself is not needed.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    // Gives the program time to take in the focus change before a caller types keys.
    Settle(200);
}

// Keys typed through XTest, to the window that has the X server's focus:
// Held pressed in order, Key pressed and released, Held released.
void TypeKey(xcb_keysym_t Key, std::initializer_list<xcb_keysym_t> Held = {})
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        // A failed xcb connection still has to be released with xcb_disconnect.
        xcb_disconnect(c);
        ADD_FAILURE() << "no X server";
        return;
    }
    auto fake = [c](uint8_t type, xcb_keysym_t sym) {
        // XTest sends key codes, so the symbol is first looked up in the server's keyboard map; 0
        // means that no key gives it.
        const xcb_keycode_t code = keycodeOf(c, sym);
        EXPECT_NE(code, 0) << "no key for " << sym;
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    for (xcb_keysym_t held : Held)
        fake(XCB_KEY_PRESS, held);
    fake(XCB_KEY_PRESS, Key);
    fake(XCB_KEY_RELEASE, Key);
    // Released in the reverse order of the presses, as a hand would: for Ctrl+E it is Control
    // down, E down, E up, Control up.
    for (auto it = std::rbegin(Held); it != std::rend(Held); ++it)
        fake(XCB_KEY_RELEASE, *it);
    // A round trip, as in FocusMainWindow, so that the server has taken the key events before the
    // connection closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

constexpr xcb_keysym_t KeyControl = 0xffe3, KeyEscape = 0xff1b, KeyReturn = 0xff0d, KeyA = 0x61, KeyE = 0x65,
                       KeyO = 0x6f;

// Types letters (capitals with Shift), digits and the punctuation of a path.
void TypeText(const QString& Text)
{
    // The keysym of a Latin-1 character equals its character code, so unicode() can be passed on
    // directly. A capital goes out as its small letter with Shift held: "M" is the key of "m"
    // under 0xffe1.
    for (QChar c : Text)
        if (c.isUpper())
            TypeKey(xcb_keysym_t(c.toLower().unicode()), {0xffe1});
        else
            TypeKey(xcb_keysym_t(c.unicode()));
}

// Holds one program for the whole suite and a fresh copy of its object tree for each test. Names
// and Refs come from that copy, while values, texts and states are asked of the program when they
// are needed.
class AccessibilityBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Running = new TSession;
        ASSERT_TRUE(Running->Start()) << "the program never appeared on the accessibility bus";
    }
    static void TearDownTestSuite()
    {
        // The destructor ends the processes, so the check that no child is left has to come after
        // it.
        delete Running;
        Running = nullptr;
        // Nothing the test started outlives it.
        EXPECT_EQ(ChildProcesses(), QList<pid_t>());
    }

    void SetUp() override
    {
        // Ends the test here when the session did not come up, since Bus() and FindWindow
        // dereference what is tested on this line.
        ASSERT_TRUE(Running && Running->Bus);
        const std::optional<TRef> window = Running->FindWindow();
        ASSERT_TRUE(window);
        Tree = Bus().Read(*window);
        // Called once Tree has its final contents: assigning to Tree afterwards would leave the
        // pointers in All dangling.
        Flatten(Tree, All);
    }

    const TBus& Bus() const { return *Running->Bus; }
    QList<const TNode*> Named(const QString& Name) const
    {
        QList<const TNode*> found;
        for (const TNode* node : All)
            if (node->Name == Name)
                found.append(node);
        return found;
    }
    // The one object of this name (and role, where a caption label names
    // its column as the slider under it is named).
    const TNode& One(const QString& Name, uint Role = 0) const
    {
        // Role 0 takes objects of any role. No match or several are recorded as a failure, and the
        // test goes on with the first in tree order or with an empty node.
        QList<const TNode*> found = Named(Name);
        if (Role)
            found.removeIf([Role](const TNode* n) { return n->Role != Role; });
        EXPECT_EQ(found.size(), 1) << Name.toStdString();
        // Static, because a reference to it is returned and must outlive the call.
        static const TNode none;
        return found.isEmpty() ? none : *found.first();
    }

    TNode Tree;
    // Pointers into Tree, parents before their children; valid as long as Tree is left alone.
    QList<const TNode*> All;
};

// The indexes pair these names with the expected numbers in the tests, and a group and a component
// joined by a space give the slider's accessible name, such as "Ambient red".
const char* const Groups[4] = {"Ambient", "Diffuse", "Specular", "Emission"};
const char* const Components[4] = {"red", "green", "blue", "alpha"};

// Expects the values the program starts with, so it has to run before a test that moves a slider
// in the same session.
TEST_F(AccessibilityBus, TheTreeHasTheWindowsRolesNamesAndTheValuesItShows)
{
    EXPECT_EQ(Tree.Role, uint(AtspiRoleFrame));
    EXPECT_EQ(Tree.Name, QStringLiteral("Material settings test"));

    // The four panels by their captions, each with its "R G B A" header.
    for (const char* caption : {"Ambient color", "Diffuse color", "Specular settings", "Emission color"}) {
        // A caption can name more than one object, so the panel is picked out by its role.
        const QList<const TNode*> named = Named(QString::fromLatin1(caption));
        const TNode* panel = nullptr;
        for (const TNode* n : named)
            if (n->Role == uint(AtspiRolePanel))
                panel = n;
        ASSERT_TRUE(panel) << caption;
        int headers = 0;
        // A comparison adds 0 or 1, so this counts the matching labels; both two headers and none
        // fail the check below.
        for (const TNode& child : panel->Children)
            headers += child.Name == QLatin1String("R G B A") && child.Role == uint(AtspiRoleLabel);
        EXPECT_EQ(headers, 1) << caption;
    }

    // The view once, with nothing under it; the hidden text list nowhere.
    const TNode& view = One(QStringLiteral("Material preview"));
    EXPECT_TRUE(view.Children.isEmpty());
    for (const TNode* node : All) {
        EXPECT_FALSE(node->Interfaces.contains(QStringLiteral("org.a11y.atspi.EditableText")))
            << node->Name.toStdString() << " role " << node->Role;
        EXPECT_NE(node->Name, QStringLiteral("Memo1"));
    }

    // Every slider reads as its label shows: the state after the start.
    const int shown[4][4] = {{52, 52, 52, 255}, {205, 205, 205, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}};
    // A master's value is 255 less its position: 255 - 203 = 52, 255 - 50 = 205 and 255 - 255 = 0.
    // It equals the red, green and blue of its group and leaves alpha out.
    const int masters[4] = {52, 205, 0, 0}; // positions 203, 50, 255, 255
    // An ASSERT inside a lambda returns from the lambda only, so after one bad slider the rest are
    // still checked. The masters have no number label of their own and pass false for labelled.
    auto checkSlider = [&](const QString& name, int value, int maximum, bool labelled) {
        const TNode& slider = One(name, AtspiRoleSlider);
        ASSERT_EQ(slider.Role, uint(AtspiRoleSlider)) << name.toStdString();
        ASSERT_TRUE(slider.Interfaces.contains(ValueIface)) << name.toStdString();
        EXPECT_EQ(Bus().Value(slider.Ref), value) << name.toStdString();
        EXPECT_EQ(Bus().Property(slider.Ref, ValueIface, QStringLiteral("MinimumValue")).toDouble(), 0);
        EXPECT_EQ(Bus().Property(slider.Ref, ValueIface, QStringLiteral("MaximumValue")).toDouble(), maximum);
        if (labelled) {
            const TNode& label = One(name + QStringLiteral(" value"));
            EXPECT_EQ(label.Role, uint(AtspiRoleLabel));
            EXPECT_EQ(Bus().Text(label.Ref), QString::number(value)) << name.toStdString();
        }
    };
    // Four groups of four components and a master make 20 sliders; Shininess, with its own maximum
    // of 128, is the 21st.
    for (int g = 0; g < 4; ++g) {
        for (int c = 0; c < 4; ++c)
            checkSlider(QStringLiteral("%1 %2").arg(QLatin1String(Groups[g]), QLatin1String(Components[c])),
                        shown[g][c], 255, true);
        checkSlider(QStringLiteral("%1 master").arg(QLatin1String(Groups[g])), masters[g], 255, false);
    }
    checkSlider(QStringLiteral("Shininess"), 0, 128, true);
}

// What a reader is told it can focus is what the keyboard reaches: Tab the
// save button, F6 the sliders (tests/app/AppKeyboardTest walks them).
TEST_F(AccessibilityBus, FocusableIsWhatTheKeyboardReaches)
{
    QStringList focusable;
    for (const TNode* node : All)
        if (Bus().States(node->Ref).contains(AtspiStateFocusable))
            focusable << node->Name;
    // With the 20 group sliders added below, 22 names are expected. Lists are compared and not
    // sets, so a name that appears twice is noticed.
    QStringList expected = {QStringLiteral("Save current material parameters to file"), QStringLiteral("Shininess")};
    for (int g = 0; g < 4; ++g) {
        for (int c = 0; c < 4; ++c)
            expected << QStringLiteral("%1 %2").arg(QLatin1String(Groups[g]), QLatin1String(Components[c]));
        expected << QStringLiteral("%1 master").arg(QLatin1String(Groups[g]));
    }
    // Sorted because the order in the tree is not what is tested here, and joined so that a
    // failure prints both lists in full.
    focusable.sort();
    expected.sort();
    EXPECT_EQ(focusable.join(QLatin1String(", ")).toStdString(), expected.join(QLatin1String(", ")).toStdString());
}

// The export as the save button writes it, given the numbers of the file.
QByteArray MaterialFile(const QList<int>& Numbers)
{
    // The file's order differs from that of Groups: Shininess, a single number, stands between
    // Specular and Emission. Numbers must hold 4 + 4 + 4 + 1 + 4 = 17 entries in this order, so
    // index 12 is the shininess and index 16 the alpha of Emission.
    const char* const sections[5] = {"[Ambient]", "[Diffuse]", "[Specular]", "[Shininess]", "[Emission]"};
    const int counts[5] = {4, 4, 4, 1, 4};
    QByteArray bytes = "#This file contains values off all material parameters\r\n";
    int next = 0;
    for (int s = 0; s < 5; ++s) {
        bytes += QByteArray(sections[s]) + "\r\n";
        for (int i = 0; i < counts[s]; ++i)
            bytes += QByteArray::number(Numbers.at(next++)) + "\r\n";
    }
    return bytes;
}

TEST_F(AccessibilityBus, ValuesSetByAReaderMoveTheSlidersAndReachTheSavedFile)
{
    TEventLog& events = Running->Events;
    // The log is shared with the tests before this one, whose entries could otherwise satisfy the
    // waits below.
    events.ValuePaths.clear();
    events.InsertedTexts.clear();

    // A value set: the slider, its label and the event follow.
    const TNode& red = One(QStringLiteral("Ambient red"));
    // Passed as a double, the D-Bus type of CurrentValue. The slider already reads 100 when Set
    // has answered, but the events take their own way and are waited for.
    Bus().SetProperty(red.Ref, ValueIface, QStringLiteral("CurrentValue"), 100.0);
    EXPECT_EQ(Bus().Value(red.Ref), 100);
    EXPECT_EQ(Bus().Text(One(QStringLiteral("Ambient red value")).Ref), QStringLiteral("100"));
    EXPECT_TRUE(WaitFor([&] { return events.ValuePaths.contains(red.Ref.Path); }, 5000))
        << "no value-changed event from the slider";
    const QString redLabel = One(QStringLiteral("Ambient red value")).Ref.Path;
    // An entry of InsertedTexts is the object's path, a space and the new text, so this looks for
    // "100" put into this very label.
    EXPECT_TRUE(WaitFor([&] { return events.InsertedTexts.contains(redLabel + QStringLiteral(" 100")); }, 5000))
        << "no text-changed event from the label";

    // Increase raises the number shown, decrease lowers it.
    const TNode& shininess = One(QStringLiteral("Shininess"), AtspiRoleSlider);
    // Waiting for the answer makes sure the step has been taken before the value is read:
    // Shininess goes from 0 to 1, and the alpha of Emission below from 255 to 254.
    Bus().StartAction(shininess.Ref, QStringLiteral("Increase")).waitForFinished();
    EXPECT_EQ(Bus().Value(shininess.Ref), 1);
    EXPECT_EQ(Bus().Text(One(QStringLiteral("Shininess value")).Ref), QStringLiteral("1"));
    const TNode& alpha = One(QStringLiteral("Emission alpha"));
    Bus().StartAction(alpha.Ref, QStringLiteral("Decrease")).waitForFinished();
    EXPECT_EQ(Bus().Value(alpha.Ref), 254);

    // A master set by value moves its three sliders to show that value.
    const TNode& master = One(QStringLiteral("Diffuse master"));
    Bus().SetProperty(master.Ref, ValueIface, QStringLiteral("CurrentValue"), 128.0);
    EXPECT_EQ(Bus().Value(master.Ref), 128);
    for (const char* component : {"red", "green", "blue"}) {
        const QString name = QStringLiteral("Diffuse %1").arg(QLatin1String(component));
        EXPECT_EQ(Bus().Value(One(name).Ref), 128) << component;
        EXPECT_EQ(Bus().Text(One(name + QStringLiteral(" value")).Ref), QStringLiteral("128")) << component;
    }
    // The master leaves alpha where it was.
    EXPECT_EQ(Bus().Value(One(QStringLiteral("Diffuse alpha")).Ref), 255);

    // Out of range is clamped to what the slider can show.
    const TNode& specular = One(QStringLiteral("Specular green"));
    Bus().SetProperty(specular.Ref, ValueIface, QStringLiteral("CurrentValue"), 300.0);
    EXPECT_EQ(Bus().Value(specular.Ref), 255);
    // Back to its value at the start, which the file compared at the end of this test counts on.
    Bus().SetProperty(specular.Ref, ValueIface, QStringLiteral("CurrentValue"), 0.0);
    EXPECT_EQ(Bus().Value(specular.Ref), 0);

    // Saved through the button and the dialog, both pressed by the reader.
    const TNode& button = One(QStringLiteral("Save current material parameters to file"));
    ASSERT_EQ(button.Role, uint(AtspiRolePushButton));
    // The pending call is kept: the press opens a modal dialog and is answered after that has
    // closed, which is checked further down. Waiting for it here would block the test that has to
    // close the dialog.
    QDBusPendingCall press = Bus().StartAction(button.Ref, QStringLiteral("Press"));
    std::optional<TRef> dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = Running->FindWindow(QStringLiteral("Save material parameters"), AtspiRoleDialog);
        return dialog.has_value();
    }));
    // Searched with Find, as Read would record failures for objects in the dialog that do not
    // answer.
    const std::optional<TRef> save = Bus().Find(*dialog, AtspiRolePushButton, QStringLiteral("Save"));
    ASSERT_TRUE(save);
    Bus().StartAction(*save, QStringLiteral("Press")).waitForFinished();
    // A press is a click played out after a moment; the file is replaced
    // whole, so once it is there it is complete.
    QFile file(QDir(Running->Home()).filePath(QStringLiteral("Material.txt")));
    ASSERT_TRUE(WaitFor([&] { return file.exists(); }));
    ASSERT_TRUE(WaitFor([&] { return press.isFinished(); }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The steps above in file order: red 100 beside the untouched 52, 52 and 255; the master's 128
    // three times with alpha 255; Specular unchanged; Shininess 1; Emission with alpha 254.
    EXPECT_EQ(file.readAll(), MaterialFile({100, 52, 52, 255, 128, 128, 128, 255, 0, 0, 0, 255, 1, 0, 0, 0, 254}));
}

// A screen reader is told what changed, once: opening a dialog is a handful
// of events (the window, the focus), not one per value it fills in.
TEST_F(AccessibilityBus, OpeningTheValuesDialogSendsAnEventPerRealChange)
{
    TEventLog& events = Running->Events;
    FocusMainWindow();
    // Lets the events of the focus change arrive before the log is cleared, so that they are not
    // counted as part of the opening.
    Settle(300);
    events.All.clear();
    TypeKey(KeyE, {KeyControl});
    std::optional<TRef> dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = Running->FindWindow(QStringLiteral("Material values"), AtspiRoleDialog);
        return dialog.has_value();
    })) << "Ctrl+E opened no dialog";
    // What the opening sends in the moment after it counts too.
    Settle(1500);
    // A copy, because the log goes on filling while later steps pump events.
    const QStringList opened = events.All;
    EXPECT_LE(opened.size(), 12) << opened.join(QLatin1Char('\n')).toStdString();
    // Among them, the focus on the first value.
    EXPECT_TRUE(opened.filter(QStringLiteral("Focus.Focus")).size() +
                    opened.filter(QStringLiteral("StateChanged focused")).size() >
                0)
        << opened.join(QLatin1Char('\n')).toStdString();
    // Closes the dialog for the tests that follow, which share this program.
    TypeKey(KeyEscape);
    EXPECT_TRUE(WaitFor([&] { return !Bus().States(*dialog).contains(AtspiStateShowing); }));
}

// After a save the hidden save dialog is silent while its folder changes.
TEST_F(AccessibilityBus, TheClosedSaveDialogSendsNothingWhileItsFolderChanges)
{
    const TNode& button = One(QStringLiteral("Save current material parameters to file"));
    // The name offered is the last one saved: the file comes back.
    QFile file(QDir(Running->Home()).filePath(QStringLiteral("Material.txt")));
    // Removed first, so that the file's existence further down proves this save and not an earlier
    // one.
    file.remove();
    Bus().StartAction(button.Ref, QStringLiteral("Press"));
    std::optional<TRef> dialog;
    // The name alone would not do: a save dialog closed earlier can still be in the tree, so it
    // must also be showing.
    ASSERT_TRUE(WaitFor([&] {
        dialog = Running->FindWindow(QStringLiteral("Save material parameters"), AtspiRoleDialog);
        return dialog && Bus().States(*dialog).contains(AtspiStateShowing);
    }));
    const std::optional<TRef> save = Bus().Find(*dialog, AtspiRolePushButton, QStringLiteral("Save"));
    ASSERT_TRUE(save);
    // Cleared before the press, because the notification looked for below can appear as soon as
    // the file is saved.
    Running->Events.All.clear();
    Bus().StartAction(*save, QStringLiteral("Press")).waitForFinished();
    ASSERT_TRUE(WaitFor([&] { return file.exists(); })) << "not saved";
    ASSERT_TRUE(WaitFor([&] {
        // An empty set means that the object did not answer. Asking for a non-empty one makes sure
        // the dialog still exists while hidden, which is the case this test is about.
        const QSet<int> states = Bus().States(*dialog);
        return !states.isEmpty() && !states.contains(AtspiStateShowing);
    }));

    // The save is confirmed to the reader: a notification that appears,
    // named by what was done and where.
    std::optional<TRef> notice;
    ASSERT_TRUE(WaitFor(
        [&] {
            // An entry ends with the path of the object that sent it, after the last space. Other
            // objects report "showing" as well, so the role decides; Call is used because some may
            // be gone by now.
            for (const QString& event : Running->Events.All.filter(QStringLiteral("StateChanged showing"))) {
                const TRef ref{dialog->Bus, event.section(QLatin1Char(' '), -1)};
                const QDBusMessage role = Bus().Call(ref, AccessibleIface, QStringLiteral("GetRole"));
                if (role.type() == QDBusMessage::ReplyMessage &&
                    role.arguments().value(0).toUInt() == uint(AtspiRoleNotification))
                    notice = ref;
            }
            return notice.has_value();
        },
        5000))
        << Running->Events.All.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Bus().Property(*notice, AccessibleIface, QStringLiteral("Name")).toString().toStdString(),
              QStringLiteral("Saved to %1").arg(file.fileName()).toStdString());
    // Gone after a few seconds, before the folder is changed.
    EXPECT_TRUE(WaitFor([&] { return !Bus().States(*notice).contains(AtspiStateShowing); }, 10000));
    // Lets the last events of the disappearing notification arrive before the log is cleared, as
    // the test goes on to expect none at all.
    Settle(500);

    TEventLog& events = Running->Events;
    events.All.clear();
    // Files come and go in the folder the dialog showed, for two seconds.
    const QDir home(Running->Home());
    // Twenty rounds of 100 ms make the two seconds. An odd round removes the file of the round
    // before, 1 removing other-0.txt, so files both appear and vanish and ten are left.
    for (int i = 0; i < 20; ++i) {
        QFile file(home.filePath(QStringLiteral("other-%1.txt").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (i % 2)
            QFile::remove(home.filePath(QStringLiteral("other-%1.txt").arg(i - 1)));
        Settle(100);
    }
    // A folder watcher may report with some delay, so one more second is given for late events.
    Settle(1000);
    EXPECT_EQ(events.All.size(), 0) << events.All.join(QLatin1Char('\n')).toStdString();
}

// The choice among several materials is spoken as it opens: the dialog and
// its list carry the question, and the material chosen takes the focus.
TEST_F(AccessibilityBus, TheChoiceDialogSaysItsQuestionAndTheChosenMaterial)
{
    QFile file(QDir(Running->Home()).filePath(QStringLiteral("choice.mtl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three newmtl entries, so there is a choice to make; Brass comes first and is the one
    // expected to be chosen when the dialog opens.
    file.write("newmtl Brass\nKd 0.78 0.57 0.11\nnewmtl Chrome\nKd 0.4 0.4 0.4\nnewmtl Ruby\nKd 0.61 0.04 0.04\n");
    file.close();
    FocusMainWindow();
    TypeKey(KeyO, {KeyControl});
    std::optional<TRef> load;
    ASSERT_TRUE(WaitFor([&] {
        load = Running->FindWindow(QStringLiteral("Load material parameters"), AtspiRoleDialog);
        return load && Bus().States(*load).contains(AtspiStateShowing);
    })) << "Ctrl+O opened no dialog";
    Settle(300);
    // Selects what the name field already holds, so that the path typed next replaces it.
    TypeKey(KeyA, {KeyControl});
    TypeText(file.fileName());
    // Cleared after the typing and before Return, so that the focus events left in the log belong
    // to the choice that Return brings up.
    Running->Events.All.clear();
    TypeKey(KeyReturn);

    std::optional<TRef> dialog;
    ASSERT_TRUE(WaitFor([&] {
        dialog = Running->FindWindow(QStringLiteral("Choose a material"), AtspiRoleDialog);
        return dialog && Bus().States(*dialog).contains(AtspiStateShowing);
    })) << "no choice";
    // The focus can move more than once while a dialog opens, and the last move is what is
    // examined below.
    Settle(1000);
    const QString question = QStringLiteral("The text holds 3 materials. Which one is loaded?");
    EXPECT_EQ(Bus().Property(*dialog, AccessibleIface, QStringLiteral("Description")).toString().toStdString(),
              question.toStdString());
    const std::optional<TRef> list = Bus().Find(*dialog, AtspiRoleList, QStringLiteral("Materials"));
    ASSERT_TRUE(list);
    EXPECT_EQ(Bus().Property(*list, AccessibleIface, QStringLiteral("Description")).toString().toStdString(),
              question.toStdString());

    // The last focus a reader was told of is the chosen material, Brass.
    const QStringList focus = Running->Events.All.filter(QStringLiteral("Focus.Focus"));
    ASSERT_FALSE(focus.isEmpty()) << Running->Events.All.join(QLatin1Char('\n')).toStdString();
    // The event gives the path alone; the bus name is that of the dialog, which belongs to the
    // same program.
    const TRef item{dialog->Bus, focus.last().section(QLatin1Char(' '), -1)};
    EXPECT_EQ(Bus().Property(item, AccessibleIface, QStringLiteral("Name")).toString().toStdString(), "Brass");
    // The event says what a reader was told, the state what holds now; the two have to agree.
    EXPECT_TRUE(Bus().States(item).contains(AtspiStateFocused));
    TypeKey(KeyEscape);
    EXPECT_TRUE(WaitFor([&] { return !Bus().States(*dialog).contains(AtspiStateShowing); }));
}

// X's geometry of a top-level window: its place on the root window and its
// size, in the server's pixels.
QRect XGeometry(const QString& Title)
{
    // A window that is not found, or a missing reply, gives a null QRect, which the caller has to
    // test for.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QRect geometry;
    if (const xcb_window_t window = TopLevelWindow(c, Title); window != XCB_WINDOW_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> size(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &free);
        // GetGeometry places a window relative to its parent, so the window's own corner (0, 0) is
        // translated to the root window for its place on the screen.
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> place(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr), &free);
        if (size && place)
            geometry = QRect(place->dst_x, place->dst_y, size->width, size->height);
    }
    xcb_disconnect(c);
    return geometry;
}

// A magnifier is pointed where X has things, at every scale (the scaled run
// of this test gives the program QT_SCALE_FACTOR 1.5).
TEST_F(AccessibilityBus, ExtentsAreTheScreensDevicePixels)
{
    // The same variable that Start passes on to the program as its scale; unset means 1.
    const double scale = qEnvironmentVariable("ACCESSIBILITY_BUS_SCALE", QStringLiteral("1")).toDouble();
    const QRect x = XGeometry(QStringLiteral("Material settings test"));
    ASSERT_FALSE(x.isEmpty());
    // The window's screen extents must equal X's own geometry. In its own coordinates the window
    // begins at (0, 0) with the same size.
    EXPECT_EQ(Bus().Extents(Tree.Ref, 0), x);
    EXPECT_EQ(Bus().Extents(Tree.Ref, 1), QRect(QPoint(0, 0), x.size()));

    // One of ours and one of Qt's: the design's size scaled, inside the
    // window, counted from the window's corner in the window's coordinates,
    // and found again at their centres.
    const struct {
        const char* name;
        uint role;
        // The size before scaling; a width of 0 marks one that is not checked. At scale 1.5 the
        // slider of 22 by 255 should measure 33 by 382.5, so with one pixel of tolerance both 382
        // and 383 pass as its height.
        QSize design;
    } controls[] = {
        {"Ambient red", AtspiRoleSlider, QSize(22, 255)},
        {"Save current material parameters to file", AtspiRolePushButton, QSize(0, 25)},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        const TNode& node = One(QString::fromLatin1(control.name), control.role);
        const QRect screen = Bus().Extents(node.Ref, 0);
        const QRect window = Bus().Extents(node.Ref, 1);
        EXPECT_TRUE(x.contains(screen)) << screen.x() << "," << screen.y() << " " << screen.width() << "x"
                                        << screen.height();
        // Both answers describe one place, so they differ by the window's corner: a control at (5,
        // 5) in a window at (10, 20) lies at (15, 25) on the screen.
        EXPECT_EQ(screen.topLeft() - window.topLeft(), x.topLeft());
        EXPECT_EQ(screen.size(), window.size());
        if (control.design.width())
            EXPECT_NEAR(screen.width(), control.design.width() * scale, 1);
        EXPECT_NEAR(screen.height(), control.design.height() * scale, 1);
        const QPoint centre = screen.center();
        // The way back, from a point on the screen to the object there. The coordinate type is
        // unsigned on the bus, hence uint(0).
        const QDBusMessage at = Bus().Call(Tree.Ref, ComponentIface, QStringLiteral("GetAccessibleAtPoint"),
                                           {centre.x(), centre.y(), uint(0)});
        ASSERT_EQ(at.type(), QDBusMessage::ReplyMessage) << at.errorMessage().toStdString();
        TRef found;
        QDBusObjectPath path;
        // A single structure and not an array, so ReadRefs does not fit; const for the same reason
        // as there.
        const QDBusArgument reference = at.arguments().value(0).value<QDBusArgument>();
        reference.beginStructure();
        reference >> found.Bus >> path;
        reference.endStructure();
        EXPECT_EQ(path.path(), node.Ref.Path);
        const QDBusMessage inside =
            Bus().Call(node.Ref, ComponentIface, QStringLiteral("Contains"), {centre.x(), centre.y(), uint(0)});
        EXPECT_TRUE(inside.arguments().value(0).toBool());
        // QRect::right() is the last column inside. With left 10 and width 22 it is 31, so the
        // point asked for, 33, lies clearly outside.
        const QDBusMessage outside =
            Bus().Call(node.Ref, ComponentIface, QStringLiteral("Contains"), {screen.right() + 2, centre.y(), uint(0)});
        EXPECT_FALSE(outside.arguments().value(0).toBool());
    }
}

// The _NET_WM_ICON entries of the program's window: size and ARGB pixels.
QMap<int, QImage> WindowIcons(const QString& Title)
{
    // Keyed by width, so a second icon of the same width would replace the first. The map stays
    // empty when there is no server, window or icon, and the caller can ask again.
    QMap<int, QImage> icons;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return icons;
    }
    auto atom = [connection](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t netName = atom("_NET_WM_NAME"), utf8 = atom("UTF8_STRING"), netIcon = atom("_NET_WM_ICON");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &free);
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    const xcb_window_t* windows = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; i < count && icons.isEmpty(); ++i) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, windows[i], netName, utf8, 0, 256),
                                   nullptr),
            &free);
        if (!name || QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                       xcb_get_property_value_length(name.get())) != Title)
            continue;
        // The length counts 32-bit units, so up to 4 MiB are fetched. Icons of 48, 128 and 256
        // pixels need 2304 + 16384 + 65536 values and two more for each size, 84230 together.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> icon(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, windows[i], netIcon, XCB_ATOM_CARDINAL, 0, 1 << 20),
                                   nullptr),
            &free);
        if (!icon || icon->format != 32)
            continue;
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(icon.get()));
        const int length = xcb_get_property_value_length(icon.get()) / 4;
        // The icons follow one another, each as width, height and then its pixels row by row. One
        // of 48 by 48 takes 2 + 2304 values, so the next begins at index 2306.
        for (int at = 0; at + 2 <= length;) {
            const int width = int(data[at]), height = int(data[at + 1]);
            at += 2;
            // Stops at an empty size or at an icon that reaches past the data received; those read
            // before it are kept.
            if (width <= 0 || height <= 0 || at + width * height > length)
                break;
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.setPixel(x, y, data[at + y * width + x]);
            icons.insert(width, image);
            at += width * height;
        }
    }
    xcb_disconnect(connection);
    return icons;
}

TEST_F(AccessibilityBus, TheWindowCarriesTheShippedIconAtEverySize)
{
    QMap<int, QImage> icons;
    ASSERT_TRUE(WaitFor([&] {
        icons = WindowIcons(QStringLiteral("Material settings test"));
        return !icons.isEmpty();
    }));
    // QMap gives its keys in ascending order, so the list can be compared as it stands.
    EXPECT_EQ(icons.keys(), QList<int>({48, 128, 256}));
    // Compared premultiplied, as Qt holds a pixmap: the faint edge pixels
    // come back from that form a step off.
    const QImage shipped = QImage(QStringLiteral(ICON_48)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shipped.size(), QSize(48, 48));
    const QImage shown = icons.value(48).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), QSize(48, 48));
    // Counted and checked once, so a wrong icon gives a single failure with the number of pixels
    // and not up to 2304 of them.
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            differing += shown.pixel(x, y) != shipped.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist while the tests run, since processEvents and the delivery of D-Bus signals to
    // the log depend on it. The core application is enough: the test opens no window, and QImage
    // does not need a GUI application.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
