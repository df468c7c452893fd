#include "controls/XKeyboard.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include "controls/XcbXkb.h"
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct TKeymapFree {
    void operator()(xkb_keymap* Keymap) const { xkb_keymap_unref(Keymap); }
};

} // namespace

void TXKeyboard::TContextFree::operator()(xkb_context* Context) const
{
    xkb_context_unref(Context);
}

std::unique_ptr<TXKeyboard> TXKeyboard::Open()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    std::uint16_t major = 0, minor = 0;
    std::uint8_t eventBase = 0, errorBase = 0;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase, &errorBase))
        return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    std::unique_ptr<TXKeyboard> keyboard(new TXKeyboard(connection, device, eventBase));
    if (!keyboard->FContext)
        return nullptr;
    return keyboard;
}

TXKeyboard::TXKeyboard(xcb_connection_t* Connection, std::int32_t Device, std::uint8_t EventBase)
    : FConnection(Connection), FDevice(Device), FEventBase(EventBase), FContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    // Qt tells an auto-repeat release only by the press already queued
    // behind it; under load that press may not have arrived yet, and a held
    // key would look released for a moment. Asked for, the server sends no
    // releases while a key is held.
    constexpr std::uint32_t Flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        FConnection, xcb_xkb_per_client_flags(FConnection, XCB_XKB_ID_USE_CORE_KBD, Flag, Flag, 0, 0, 0), nullptr);
    FDetectableAutoRepeat = reply && (reply->supported & Flag) && (reply->value & Flag);
    std::free(reply);
    // Qt asks for the keyboard's change notices on this connection; they
    // pass here on their way to Qt.
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
}

TXKeyboard::~TXKeyboard()
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->removeNativeEventFilter(this);
}

bool TXKeyboard::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*)
{
    if (EventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    if ((event->response_type & 0x7F) != FEventBase)
        return false;
    // The XKB event kind is the byte after the response type.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(event)[1];
    if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
        FStale = true;
    return false;
}

const TKeyboardGroups& TXKeyboard::Groups()
{
    if (!FStale)
        return FGroups;
    FStale = false;
    FGroups.clear();
    const std::unique_ptr<xkb_keymap, TKeymapFree> keymap(
        xkb_x11_keymap_new_from_device(FContext.get(), FConnection, FDevice, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return FGroups;
    const xkb_layout_index_t groups = xkb_keymap_num_layouts(keymap.get());
    FGroups.assign(groups, TGroupSymbols{});
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()), 255);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= last; ++key) {
        const xkb_layout_index_t keyGroups = xkb_keymap_num_layouts_for_key(keymap.get(), key);
        if (keyGroups == 0)
            continue;
        for (xkb_layout_index_t g = 0; g < groups; ++g) {
            // A key with fewer groups wraps, as the server does.
            const xkb_keysym_t* symbols = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), key, g % keyGroups, 0, &symbols) > 0)
                FGroups[g][key] = symbols[0];
        }
    }
    return FGroups;
}
