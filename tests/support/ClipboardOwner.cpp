// Another program on the X display that owns CLIPBOARD and PRIMARY:
//   ClipboardOwner hang            never answers a request
//   ClipboardOwner utf8 TEXT       answers TARGETS, UTF8_STRING and STRING
//   ClipboardOwner slow TEXT       the same, each answer 600 ms late
//   ClipboardOwner latin1 TEXT     refuses UTF8_STRING, answers STRING
//   ClipboardOwner refuse          refuses every request
//   ClipboardOwner incr            starts an incremental transfer and never sends it
//   ClipboardOwner pieces TEXT     sends TEXT as UTF8_STRING in an incremental transfer of
//                                  64-byte pieces (4 KiB from a text of 4 KiB on),
//                                  announcing only the first piece's size
// A number after TEXT repeats it that many times (a text larger than an
// argument may be).
// It prints "owner" on a line of its own once it owns the selections,
// "asked" for each request and "answered" after each answer with the text, and ends when it loses them,
// when its parent ends, or on SIGTERM.

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

xcb_connection_t* Connection = nullptr;

xcb_atom_t Atom(const char* Name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(Connection,
                              xcb_intern_atom(Connection, 0, static_cast<uint16_t>(std::strlen(Name)), Name), nullptr),
        free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

void Notify(const xcb_selection_request_event_t& Request, xcb_atom_t Property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = Request.time;
    notify.requestor = Request.requestor;
    notify.selection = Request.selection;
    notify.target = Request.target;
    notify.property = Property;
    xcb_send_event(Connection, 0, Request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(Connection);
}

// The arguments come as UTF-8; STRING is Latin-1.
std::string Latin1(const std::string& Utf8)
{
    std::string out;
    for (size_t i = 0; i < Utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(Utf8[i]);
        if ((c == 0xc2 || c == 0xc3) && i + 1 < Utf8.size())
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(Utf8[++i]) & 0x3f));
        else
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const bool slow = argc > 1 && std::string(argv[1]) == "slow";
    const std::string mode = slow ? "utf8" : argc > 1 ? argv[1] : "";
    const std::string once = mode == "latin1" ? Latin1(argc > 2 ? argv[2] : "") : argc > 2 ? argv[2] : "";
    std::string text;
    for (long n = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 1; n > 0; --n)
        text += once;
    if (mode != "hang" && mode != "utf8" && mode != "latin1" && mode != "refuse" && mode != "incr" &&
        mode != "pieces") {
        std::fprintf(stderr, "usage: ClipboardOwner hang|utf8 TEXT|slow TEXT|latin1 TEXT|refuse|incr|pieces TEXT\n");
        return 2;
    }
    Connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(Connection))
        return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
    const xcb_window_t window = xcb_generate_id(Connection);
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = Atom("CLIPBOARD");
    const xcb_atom_t targets = Atom("TARGETS");
    const xcb_atom_t utf8 = Atom("UTF8_STRING");
    const xcb_atom_t incr = Atom("INCR");
    for (const xcb_atom_t selection : {clipboard, xcb_atom_t(XCB_ATOM_PRIMARY)})
        xcb_set_selection_owner(Connection, window, selection, XCB_CURRENT_TIME);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(Connection, xcb_get_selection_owner(Connection, clipboard), nullptr), free);
    if (!owner || owner->owner != window)
        return 2;
    std::printf("owner\n");
    std::fflush(stdout);

    // The incremental transfer under way: each deletion of the property by
    // the requestor asks for the next piece, and an empty piece ends it.
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        size_t sent = 0;
        bool done = true;
    } transfer;
    const size_t Piece = text.size() < 4096 ? 64 : 4096;

    while (xcb_generic_event_t* event = xcb_wait_for_event(Connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            free(event);
            return 0;
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto change = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
            free(event);
            if (transfer.done || change.window != transfer.requestor || change.atom != transfer.property ||
                change.state != XCB_PROPERTY_DELETE)
                continue;
            const size_t length = std::min(Piece, text.size() - transfer.sent);
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, utf8, 8,
                                static_cast<uint32_t>(length), text.data() + transfer.sent);
            xcb_flush(Connection);
            transfer.sent += length;
            if (length == 0) {
                transfer.done = true;
                const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                xcb_change_window_attributes(Connection, transfer.requestor, XCB_CW_EVENT_MASK, &none);
                xcb_flush(Connection);
                std::printf("answered\n");
                std::fflush(stdout);
            }
            continue;
        }
        if (type == XCB_SELECTION_REQUEST) {
            std::printf("asked\n");
            std::fflush(stdout);
        }
        if (type != XCB_SELECTION_REQUEST || mode == "hang") {
            free(event);
            continue;
        }
        const auto request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        free(event);
        if (slow)
            usleep(600 * 1000);
        const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        const bool utf8Answer = mode == "utf8" && request.target == utf8;
        const bool stringAnswer = (mode == "utf8" || mode == "latin1") && request.target == XCB_ATOM_STRING;
        if (mode != "refuse" && request.target == targets) {
            const std::vector<xcb_atom_t> offered = {targets, mode == "latin1" ? xcb_atom_t(XCB_ATOM_STRING) : utf8};
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(offered.size()), offered.data());
            Notify(request, property);
        } else if (utf8Answer || stringAnswer) {
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                utf8Answer ? utf8 : xcb_atom_t(XCB_ATOM_STRING), 8, static_cast<uint32_t>(text.size()),
                                text.data());
            Notify(request, property);
            std::printf("answered\n");
            std::fflush(stdout);
        } else if (mode == "pieces" && request.target == utf8) {
            // The requestor's deletions are what ask for the pieces.
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(Connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
            transfer = {request.requestor, property, 0, false};
            const uint32_t atLeast = static_cast<uint32_t>(std::min(Piece, text.size()));
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &atLeast);
            Notify(request, property);
        } else if (mode == "incr" && request.target != targets) {
            // Announces a megabyte and then sends nothing.
            const uint32_t size = 1 << 20;
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &size);
            Notify(request, property);
        } else {
            Notify(request, XCB_ATOM_NONE);
        }
    }
    return 0;
}
