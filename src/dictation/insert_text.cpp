#include "dictation/insert_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "oslayer/key_injection.h"
#include "oslayer/text_typing.h"

namespace orvane::dictation {

namespace {

// Formats rebuilt from their own shape on a restore.
bool rebuilt(const QString& format) {
    return format == QLatin1String("text/plain") || format == QLatin1String("text/html") ||
           format == QLatin1String("text/uri-list") || format == QLatin1String("application/x-qt-image");
}

QClipboard* clipboard_or_default(QClipboard* c) { return c ? c : QGuiApplication::clipboard(); }

void call_done(const std::function<void(const QString&)>& on_done, const QString& outcome) {
    if (!on_done) return;
    try {
        on_done(outcome);
    } catch (...) {
        // The caller's own failure; the text is in either way.
    }
}

struct Plan {
    QString text;
    QClipboard* clipboard = nullptr;
    std::function<void(int, std::function<void()>)> schedule;
    std::function<void()> paste;
    std::function<void(const std::string&)> log;
    std::function<void(const QString&)> on_done;
    int waited_ms = 0;
};

QString paste_and_restore(const Plan& p) {
    QClipboard* cb = clipboard_or_default(p.clipboard);
    if (!cb) return QStringLiteral("failed");
    ClipboardSnapshot snap = snapshot_clipboard(cb);
    cb->setText(p.text);
    if (cb->text() != p.text) return QStringLiteral("failed");
    if (p.log)
        p.log(QString::asprintf("dictation: pasting (clipboard held %s, restoring in %d ms)", snap.describe().c_str(),
                                RESTORE_DELAY_MS)
                  .toStdString());
    try {
        p.paste();
    } catch (...) {
    }
    p.schedule(RESTORE_DELAY_MS, [snap = std::move(snap), cb, text = p.text] { restore_clipboard(snap, cb, text); });
    return QStringLiteral("pasted");
}

// Waits for the background typist, then pastes: typed and pasted text never mix.
void paste_after_typist(const std::shared_ptr<Plan>& p) {
    if (!os::typing_queued() || p->waited_ms >= TYPIST_WAIT_MS) {
        call_done(p->on_done, paste_and_restore(*p));
        return;
    }
    p->waited_ms += TYPIST_POLL_MS;
    p->schedule(TYPIST_POLL_MS, [p] { paste_after_typist(p); });
}

}  // namespace

std::string ClipboardSnapshot::describe() const {
    if (empty) return "empty";
    QStringList parts;
    if (image) parts << QStringLiteral("image");
    if (!urls.isEmpty()) parts << QStringLiteral("%1 file(s)").arg(urls.size());
    if (text) parts << QStringLiteral("%1 chars of text").arg(text->size());
    if (html) parts << QStringLiteral("html");
    int others = 0;
    for (const auto& [format, bytes] : formats)
        if (!rebuilt(format)) ++others;
    if (others) parts << QStringLiteral("%1 other format(s)").arg(others);
    return parts.isEmpty() ? "something" : parts.join(QStringLiteral(", ")).toStdString();
}

ClipboardSnapshot snapshot_clipboard(QClipboard* clipboard) {
    ClipboardSnapshot snap;
    QClipboard* cb = clipboard_or_default(clipboard);
    const QMimeData* md = cb ? cb->mimeData() : nullptr;
    if (!md || md->formats().isEmpty()) return snap;
    snap.empty = false;
    for (const QString& f : md->formats()) {
        const QByteArray bytes = md->data(f);
        snap.formats[f] = bytes;
    }
    if (md->hasText()) snap.text = md->text();
    if (md->hasHtml()) snap.html = md->html();
    if (md->hasImage()) {
        const QImage image = qvariant_cast<QImage>(md->imageData());
        if (!image.isNull()) snap.image = image;
    }
    if (md->hasUrls()) snap.urls = md->urls();
    return snap;
}

bool restore_clipboard(const std::optional<ClipboardSnapshot>& snap, QClipboard* clipboard,
                       const std::optional<QString>& only_if_text) {
    if (!snap) return false;
    QClipboard* cb = clipboard_or_default(clipboard);
    if (!cb) return false;
    if (only_if_text) {
        const QMimeData* now = cb->mimeData();
        if (!now || !now->hasText() || now->text() != *only_if_text) return false;
    }
    if (snap->empty) {
        // Nothing was there: nothing stays, never the pasted text.
        cb->clear();
        return true;
    }
    auto* md = new QMimeData;
    for (const auto& [format, bytes] : snap->formats)
        if (!rebuilt(format)) md->setData(format, bytes);
    if (snap->image) md->setImageData(*snap->image);
    if (!snap->urls.isEmpty()) md->setUrls(snap->urls);
    if (snap->html) md->setHtml(*snap->html);
    if (snap->text) md->setText(*snap->text);
    cb->setMimeData(md);
    return true;
}

QString insert_text(const QString& text, InsertOptions options) {
    if (text.isEmpty()) {
        call_done(options.on_done, QStringLiteral("failed"));
        return QStringLiteral("failed");
    }
    const std::u16string units = text.toStdU16String();
    if (os::is_typeable(units) && (options.type_fn || os::can_type())) {
        if (options.type_fn) {
            bool ok = false;
            try {
                ok = options.type_fn(text);
            } catch (...) {
                ok = false;
            }
            if (ok) {
                call_done(options.on_done, QStringLiteral("typed"));
                return QStringLiteral("typed");
            }
        } else if (!options.threaded || (os::code_points(units) <= os::SYNC_TYPE_CHARS && !os::typing_queued())) {
            os::TypeStats stats;
            if (os::type_text(units, os::TypeOptions{.log = options.log}, &stats)) {
                call_done(options.on_done, QString::fromStdString(os::outcome_of(stats, true)));
                return QStringLiteral("typed");
            }
        } else {
            // Long text: off the GUI thread, so the window never freezes.  A
            // run that gets nothing in says "failed"; it is not pasted then.
            os::queue_typing([units, log = options.log, on_done = options.on_done] {
                os::TypeStats stats;
                const bool ok = os::type_text(units, os::TypeOptions{.log = log}, &stats);
                call_done(on_done, QString::fromStdString(os::outcome_of(stats, ok)));
            });
            return QStringLiteral("typed");
        }
    }

    auto plan = std::make_shared<Plan>();
    plan->text = text;
    plan->clipboard = options.clipboard;
    plan->schedule = options.schedule ? std::move(options.schedule) : [](int ms, std::function<void()> fn) {
        QTimer::singleShot(ms, qApp, std::move(fn));
    };
    plan->paste = options.paste ? std::move(options.paste) : [] { os::send_paste(); };
    plan->log = std::move(options.log);
    plan->on_done = std::move(options.on_done);
    if (os::typing_queued()) {
        plan->waited_ms = TYPIST_POLL_MS;
        plan->schedule(TYPIST_POLL_MS, [plan] { paste_after_typist(plan); });
        return QStringLiteral("pasted");
    }
    const QString outcome = paste_and_restore(*plan);
    call_done(plan->on_done, outcome);
    return outcome;
}

}  // namespace orvane::dictation
