#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <vector>

#include "formats/MaterialImport.h"

// Another program that owns the clipboard answers a request for its text
// when it likes, or never; Qt's own clipboard waits up to 5 s per request on
// the GUI thread. Here the text of another program's clipboard is read on a
// connection and thread of our own, with a limit, so the window never waits
// for it. Qt's clipboard is used only while this program owns the clipboard:
// it then answers from memory.

// What one read came to.
struct ClipboardText {
    enum class Result {
        Text,     // text holds what the owner sent
        NoText,   // no owner, or it offers no text
        TooLarge, // more than any material could be (64 KiB)
        NoAnswer, // the owner did not answer within the limit, or the read was cancelled
    };
    Result result = Result::NoText;
    QString text;
};

// Lets the GUI thread end a read under way (its wait wakes at once) and
// see that a transfer in pieces is still moving.
class ClipboardReadControl {
public:
    ClipboardReadControl();
    ~ClipboardReadControl();
    ClipboardReadControl(const ClipboardReadControl&) = delete;
    ClipboardReadControl& operator=(const ClipboardReadControl&) = delete;

    void cancel();
    bool cancelled() const { return stopped; }
    int wakeFd() const { return wake; }
    // A piece came, or a read started.
    void progressed() { last = std::chrono::steady_clock::now().time_since_epoch().count(); }
    std::chrono::steady_clock::duration sinceProgress() const
    {
        return std::chrono::steady_clock::now().time_since_epoch() - std::chrono::steady_clock::duration(last);
    }

private:
    std::atomic<bool> stopped{false};
    std::atomic<std::chrono::steady_clock::rep> last{0};
    int wake;
};

// The clipboard's text as UTF8_STRING, or else as STRING (Latin-1), on a
// connection of its own to the display Qt uses, also when the owner sends
// it in pieces (INCR), up to 64 KiB. Blocks up to timeoutMs for the answer
// and for each piece: for a worker thread. Control, when given, may cancel
// it (NoAnswer) and hears of each piece.
ClipboardText readClipboardText(int timeoutMs, ClipboardReadControl* control = nullptr);

// The material a paste takes from a read, or the error the paste reports.
std::vector<ImportedMaterial> pastedMaterials(const ClipboardText& read);

// What the view's menu and "Paste material" know of the clipboard.
class ClipboardReader : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 2000;

    explicit ClipboardReader(QObject* parent);
    ~ClipboardReader() override;

    // The text, when this program owns the clipboard (read from memory).
    std::optional<QString> ownText() const;
    // Whether Paste may be offered: our own text or the last read of
    // another program's text would paste. True while that is not known; a
    // read is then started and mayPasteChanged follows.
    bool mayPaste();
    // Reads another program's text for a paste; textRead follows once,
    // within the limit, or when a dialog opened meanwhile has closed. A paste
    // already waiting is not asked twice.
    void readForPaste();

signals:
    void mayPasteChanged(bool mayPaste);
    void textRead(const ClipboardText& read);

private:
    // Reads on a worker; done gets the result on this thread, or NoAnswer
    // at the limit, whichever comes first, once.
    void start(std::function<void(const ClipboardText&)> done);
    void deliver(const ClipboardText& read);
    void clipboardChanged();
    void probe();

    // What the last read since the last change found; Silent: the owner did
    // not answer, so a paste may still be tried.
    enum class Known { Unknown, Asking, Pastes, DoesNotPaste, Silent };
    Known known = Known::Unknown;
    bool pasting = false;
    unsigned generation = 0; // a change makes the reads made before it stale
    std::shared_ptr<ClipboardReadControl> control;
};
