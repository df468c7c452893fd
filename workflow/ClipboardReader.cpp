#include "workflow/ClipboardReader.h"

#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include "formats/MaterialImport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A material is a few hundred bytes, its code a few kilobytes.
constexpr uint32_t MaxBytes = 64 * 1024;

const char* const TooLargeText = "The clipboard holds more than 64 KiB: no material is that long";

template <class T>
using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// Waits for the connection (or the control's wake-up) until deadline; false
// once it has passed, the connection broke or the read was cancelled.
bool waitForInput(xcb_connection_t* connection, const ClipboardReadControl* control, Clock::time_point deadline)
{
    if (xcb_connection_has_error(connection) || (control && control->cancelled()))
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return false;
    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {control ? control->wakeFd() : -1, POLLIN, 0}};
    poll(fds, control ? 2 : 1, static_cast<int>(left));
    return !(control && control->cancelled());
}

// The next event for window that Wanted accepts, or nothing once deadline
// has passed (or the read was cancelled).
Reply<xcb_generic_event_t> waitForEvent(xcb_connection_t* connection, const ClipboardReadControl* control,
                                        Clock::time_point deadline,
                                        const std::function<bool(const xcb_generic_event_t*)>& wanted)
{
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if (wanted(event))
                return {event, free};
            free(event);
        }
        if (!waitForInput(connection, control, deadline))
            return {nullptr, free};
    }
}

bool wouldPaste(const QString& text)
{
    // Only what would load: a text that merely looks like a format is not offered.
    try {
        return !importClipboardMaterials(text).empty();
    } catch (...) {
        return false;
    }
}

} // namespace

ClipboardReadControl::ClipboardReadControl() : wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ClipboardReadControl::~ClipboardReadControl()
{
    if (wake >= 0)
        ::close(wake);
}

void ClipboardReadControl::cancel()
{
    stopped = true;
    const uint64_t one = 1;
    if (wake >= 0)
        (void)!::write(wake, &one, sizeof one);
}

ClipboardText readClipboardText(int timeoutMs, ClipboardReadControl* control)
{
    using Result = ClipboardText::Result;
    const auto limit = std::chrono::milliseconds(timeoutMs);
    Clock::time_point deadline = Clock::now() + limit;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                            xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return {};
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr), free);
    if (!owner || owner->owner == XCB_NONE)
        return {};

    // The owner puts its answer on a property of this window; an
    // incremental transfer is told piece by piece by its property changes.
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t property = atom(c, "MATERIAL_SETTINGS_PASTE");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t incr = atom(c, "INCR");
    const auto getProperty = [&](bool remove) {
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(
                c, xcb_get_property(c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxBytes / 4 + 1),
                nullptr),
            free);
    };
    const auto bytesOf = [](const xcb_get_property_reply_t* value) {
        return QByteArray(static_cast<const char*>(xcb_get_property_value(value)),
                          xcb_get_property_value_length(value));
    };
    const auto textOf = [&](const QByteArray& bytes, xcb_atom_t type) {
        return ClipboardText{Result::Text, type == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes)};
    };
    const auto stopped = [&] {
        return ClipboardText{
            (control && control->cancelled()) || !xcb_connection_has_error(c) ? Result::NoAnswer : Result::NoText, {}};
    };
    for (const xcb_atom_t target : {utf8, xcb_atom_t(XCB_ATOM_STRING)}) {
        xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        const auto notify = waitForEvent(c, control, deadline, [window](const xcb_generic_event_t* event) {
            return (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == window;
        });
        if (!notify)
            return stopped();
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_ATOM_NONE)
            continue; // refused: perhaps the other form
        // Deleted as it is read: for an incremental transfer, that asks for
        // the first piece.
        const auto value = getProperty(true);
        if (!value)
            return {};
        if (value->type != incr) {
            if (value->bytes_after > 0 || uint32_t(xcb_get_property_value_length(value.get())) > MaxBytes)
                return {Result::TooLarge, {}};
            if (value->format != 8)
                continue;
            return textOf(bytesOf(value.get()), value->type);
        }
        // The owner's lower bound of the size, where it gives one.
        if (value->format == 32 && xcb_get_property_value_length(value.get()) >= 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(value.get())) > MaxBytes)
            return {Result::TooLarge, {}};
        xcb_flush(c);
        QByteArray bytes;
        xcb_atom_t type = XCB_ATOM_NONE;
        for (;;) {
            // Each piece within the limit of its own.
            deadline = Clock::now() + limit;
            const auto piece = waitForEvent(c, control, deadline, [&](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                return change->window == window && change->atom == property && change->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!piece)
                return stopped();
            if (control)
                control->progressed();
            const auto next = getProperty(true);
            if (!next)
                return {};
            const int length = xcb_get_property_value_length(next.get());
            if (length == 0)
                break; // the end
            if (next->bytes_after > 0 || uint32_t(bytes.size()) + uint32_t(length) > MaxBytes)
                return {Result::TooLarge, {}};
            if (next->format != 8)
                return {};
            bytes += bytesOf(next.get());
            type = next->type;
            xcb_flush(c);
        }
        return textOf(bytes, type);
    }
    return {};
}

std::vector<ImportedMaterial> pastedMaterials(const ClipboardText& read)
{
    switch (read.result) {
    case ClipboardText::Result::NoAnswer:
        throw std::runtime_error("The program that holds the clipboard did not answer");
    case ClipboardText::Result::TooLarge:
        throw std::runtime_error(TooLargeText);
    case ClipboardText::Result::Text:
        // At least one byte of UTF-8 for each UTF-16 unit.
        if (read.text.size() > qsizetype(MaxBytes) || read.text.toUtf8().size() > qsizetype(MaxBytes))
            throw std::runtime_error(TooLargeText);
        return importClipboardMaterials(read.text);
    default:
        // Nothing: said as for any other text that is no material.
        return importClipboardMaterials(QString());
    }
}

ClipboardReader::ClipboardReader(QObject* parent) : QObject(parent), control(std::make_shared<ClipboardReadControl>())
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardReader::clipboardChanged);
}

std::optional<QString> ClipboardReader::ownText() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Off X (the offscreen platform) the clipboard is the program's own.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || clipboard->ownsClipboard())
        return clipboard->text();
    return std::nullopt;
}

bool ClipboardReader::mayPaste()
{
    if (const std::optional<QString> text = ownText())
        return wouldPaste(*text);
    if (known == Known::Unknown)
        probe();
    return known != Known::DoesNotPaste;
}

void ClipboardReader::readForPaste()
{
    if (pasting)
        return;
    pasting = true;
    const unsigned asked = generation;
    start([this, asked](const ClipboardText& read) {
        if (asked == generation && read.result != ClipboardText::Result::NoAnswer)
            known = read.result == ClipboardText::Result::Text && wouldPaste(read.text) ? Known::Pastes
                                                                                        : Known::DoesNotPaste;
        deliver(read);
    });
}

void ClipboardReader::deliver(const ClipboardText& read)
{
    // A dialog opened while the owner took its time: the window takes no
    // input under it, so the paste waits until it has closed.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(50, this, [this, read] { deliver(read); });
        return;
    }
    pasting = false;
    emit textRead(read);
}

ClipboardReader::~ClipboardReader()
{
    // A read under way ends at once: the application's end waits for the
    // threads of Qt's pool, and so for it.
    control->cancel();
}

void ClipboardReader::start(std::function<void(const ClipboardText&)> done)
{
    auto once = std::make_shared<std::function<void(const ClipboardText&)>>(std::move(done));
    const auto finish = [once](const ClipboardText& read) {
        if (!*once)
            return;
        const auto call = std::move(*once);
        *once = nullptr;
        call(read);
    };
    auto* watcher = new QFutureWatcher<ClipboardText>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, finish] {
        watcher->deleteLater();
        finish(watcher->result());
    });
    control->progressed();
    watcher->setFuture(QtConcurrent::run([shared = control] { return readClipboardText(TimeoutMs, shared.get()); }));
    // The worker gives up at the limit itself, piece by piece; this covers a
    // display that stopped answering the worker too.
    auto* guard = new QTimer(watcher);
    guard->setInterval(250);
    connect(guard, &QTimer::timeout, this, [this, finish] {
        if (control->sinceProgress() > std::chrono::milliseconds(TimeoutMs + 250))
            finish({ClipboardText::Result::NoAnswer, {}});
    });
    guard->start();
}

void ClipboardReader::clipboardChanged()
{
    // Read again only when the menu asks (mayPaste): other programs change
    // the clipboard all the time, and a read for each would talk to them and
    // keep a worker busy for a menu nobody opened.
    ++generation;
    known = Known::Unknown;
}

void ClipboardReader::probe()
{
    known = Known::Asking;
    const unsigned asked = generation;
    start([this, asked](const ClipboardText& read) {
        if (asked != generation)
            return;
        using Result = ClipboardText::Result;
        known = read.result == Result::NoAnswer                        ? Known::Silent
                : read.result == Result::Text && wouldPaste(read.text) ? Known::Pastes
                                                                       : Known::DoesNotPaste;
        emit mayPasteChanged(known != Known::DoesNotPaste);
    });
}
