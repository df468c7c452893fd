#include "workflow/ClipboardReader.h"

#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "formats/MaterialImport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A material is a few hundred bytes, its code a few kilobytes; whatever
// needs more than one property (an incremental transfer) is no material.
constexpr uint32_t MaxBytes = 64 * 1024;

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

// The SelectionNotify for window, or nothing once deadline has passed.
Reply<xcb_selection_notify_event_t> waitForNotify(xcb_connection_t* connection, xcb_window_t window,
                                                  Clock::time_point deadline)
{
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window)
                return {reinterpret_cast<xcb_selection_notify_event_t*>(event), free};
            free(event);
        }
        if (xcb_connection_has_error(connection))
            return {nullptr, free};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return {nullptr, free};
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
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

ClipboardText readClipboardText(int timeoutMs)
{
    using Result = ClipboardText::Result;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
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

    // The owner puts its answer on a property of this window.
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, 0, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = atom(c, "MATERIAL_SETTINGS_PASTE");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t incr = atom(c, "INCR");
    for (const xcb_atom_t target : {utf8, xcb_atom_t(XCB_ATOM_STRING)}) {
        xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        const auto notify = waitForNotify(c, window, deadline);
        if (!notify)
            return {xcb_connection_has_error(c) ? Result::NoText : Result::NoAnswer, {}};
        if (notify->property == XCB_ATOM_NONE)
            continue; // refused: perhaps the other form
        Reply<xcb_get_property_reply_t> value(
            xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxBytes / 4), nullptr),
            free);
        if (!value)
            return {};
        if (value->type == incr || value->bytes_after > 0)
            return {Result::TooLarge, {}};
        if (value->format != 8)
            continue;
        const char* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
        const int length = xcb_get_property_value_length(value.get());
        return {Result::Text,
                value->type == utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length)};
    }
    return {};
}

std::vector<ImportedMaterial> pastedMaterials(const ClipboardText& read)
{
    switch (read.result) {
    case ClipboardText::Result::NoAnswer:
        throw std::runtime_error("The program that holds the clipboard did not answer");
    case ClipboardText::Result::Text:
        return importClipboardMaterials(read.text);
    default:
        // Nothing, or too much to be a material: said as for any other text.
        return importClipboardMaterials(QString());
    }
}

ClipboardReader::ClipboardReader(QObject* parent) : QObject(parent)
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
    watcher->setFuture(QtConcurrent::run(&readClipboardText, TimeoutMs));
    // The worker gives up at the limit itself; this covers a display that
    // stopped answering the worker too.
    QTimer::singleShot(TimeoutMs + 250, this, [finish] { finish({ClipboardText::Result::NoAnswer, {}}); });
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
