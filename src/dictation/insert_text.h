// Putting a text into the window the person was in without taking their
// clipboard away: typed as Unicode key events whenever it can be (the OS
// layer's typing), pasted through the clipboard only when it cannot, and
// then the whole earlier clipboard content comes back.  A text never stays
// on the clipboard behind the person's back.
//
// GUI thread only (the clipboard belongs to it).  Log lines hold counts,
// kinds and sizes, never the text or what the clipboard held.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QClipboard;

namespace orvane::dictation {

// From sending the paste chord to putting the clipboard back.
inline constexpr int RESTORE_DELAY_MS = 450;
// A paste waits for the background typist, checking this often, this long.
inline constexpr int TYPIST_POLL_MS = 100;
inline constexpr int TYPIST_WAIT_MS = 30000;

// What was on the clipboard before it was borrowed.
struct ClipboardSnapshot {
    std::map<QString, QByteArray> formats;  // raw bytes of every format offered
    std::optional<QString> text;
    std::optional<QString> html;
    std::optional<QImage> image;
    QList<QUrl> urls;
    bool empty = true;

    // Kinds and sizes only: "empty", or "image, 2 file(s), 12 chars of text,
    // html, 1 other format(s)", or "something".
    std::string describe() const;
};

// The clipboard's content now (the application clipboard when none given).
ClipboardSnapshot snapshot_clipboard(QClipboard* clipboard = nullptr);

// Puts a snapshot back; with `only_if_text`, only while the clipboard still
// holds exactly that text (a copy the person made meanwhile stays).  An
// empty snapshot clears the clipboard.  True when it restored.
bool restore_clipboard(const std::optional<ClipboardSnapshot>& snap, QClipboard* clipboard = nullptr,
                       const std::optional<QString>& only_if_text = std::nullopt);

struct InsertOptions {
    QClipboard* clipboard = nullptr;
    // schedule(ms, fn): fn later on the GUI thread (default a single-shot timer).
    std::function<void(int, std::function<void()>)> schedule;
    // The paste chord (default the OS layer's).
    std::function<void()> paste;
    // Types the text, true when it went in (default the OS layer's typing).
    std::function<bool(const QString&)> type_fn;
    // Long texts go to the background typist.
    bool threaded = true;
    std::function<void(const std::string&)> log;
    // Called once, when the text has really gone in: "typed", "stopped",
    // "partial", "pasted" or "failed".  On the typist's thread when the
    // typist did the work.
    std::function<void(const QString&)> on_done;
};

// "typed", "pasted" or "failed" (see on_done for how it really ended).
QString insert_text(const QString& text, InsertOptions options = {});

}  // namespace orvane::dictation
