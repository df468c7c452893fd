#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>

#include "controls/LatinKeys.h"

struct xkb_context;
struct xcb_connection_t;

// The keyboard of the X server Qt talks to, for what Qt's key events leave
// out: the layout groups of every key (so a key of a non-Latin layout can be
// given its Latin letter) and auto-repeat without release events.
class TXKeyboard : public QAbstractNativeEventFilter {
public:
    // None when Qt does not run on X or the server has no XKB.
    static std::unique_ptr<TXKeyboard> Open();
    ~TXKeyboard() override;

    // Whether the server agreed to send a held key as presses only, so that
    // no release comes while the key is down.
    bool DetectableAutoRepeat() const { return FDetectableAutoRepeat; }

    // The groups as the server has them now; read again after the server has
    // said that the keyboard map changed.
    const TKeyboardGroups& Groups();

    // The group a key event was typed in, from its X state.
    static std::uint32_t GroupOfState(std::uint32_t NativeModifiers) { return (NativeModifiers >> 13) & 3; }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

private:
    TXKeyboard(xcb_connection_t* Connection, std::int32_t Device, std::uint8_t EventBase);

    struct TContextFree {
        void operator()(xkb_context* Context) const;
    };
    xcb_connection_t* FConnection;
    std::int32_t FDevice;
    std::uint8_t FEventBase;
    std::unique_ptr<xkb_context, TContextFree> FContext;
    bool FDetectableAutoRepeat = false;
    bool FStale = true;
    TKeyboardGroups FGroups;
};
