#pragma once

#include <QObject>
#include <QString>

#include <functional>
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
        TooLarge, // more than any material could be (an incremental transfer)
        NoAnswer, // the owner did not answer within the limit
    };
    Result result = Result::NoText;
    QString text;
};

// The clipboard's text as UTF8_STRING, or else as STRING (Latin-1), on a
// connection of its own to the display Qt uses. Blocks up to timeoutMs:
// for a worker thread.
ClipboardText readClipboardText(int timeoutMs);

// The material a paste takes from a read, or the error the paste reports.
std::vector<ImportedMaterial> pastedMaterials(const ClipboardText& read);

// What the view's menu and "Paste material" know of the clipboard.
class ClipboardReader : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 2000;

    explicit ClipboardReader(QObject* parent);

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
};
