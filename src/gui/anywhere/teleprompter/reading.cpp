// The teleprompter's reading engine: the pace, the read head and the view
// that follows it, the lit-words and band markers, the countdown and voice
// pacing.
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/log.h"
#include "dictation/voice_activity.h"
#include "gui/anywhere/teleprompter/teleprompter.h"

namespace orvane::gui::teleprompter {

namespace {

struct MarkerUi {
    const char* mode;
    const char* glyph;
    const char* desc;
};

constexpr MarkerUi kMarkerUi[] = {
    {"words", "icon_pencil",
     "Reading marker: the words light up as you reach them  (click for the band instead)"},
    {"bar", "\u25a4", "Reading marker: a band that marks where to read  (click to turn the marker off)"},
    {"off", "\u2298", "Reading marker: off  (click for word highlighting)"},
};

const MarkerUi& marker_ui(const QString& mode) {
    for (const MarkerUi& m : kMarkerUi)
        if (mode == QLatin1String(m.mode)) return m;
    return kMarkerUi[0];
}

}  // namespace

double speed_lines_per_sec(int level) { return 0.09 * std::clamp(level, 1, 10); }

double speed_px_per_sec(int level, double line_h) { return speed_lines_per_sec(level) * std::max(1.0, line_h); }

int lines_per_minute(int level) { return static_cast<int>(std::lround(level * 5.4)); }

int lit_end(const QString& text, int start, int end, double progress) {
    if (end <= start) return start;
    const int from = std::clamp(start, 0, static_cast<int>(text.size()));
    const int to = std::clamp(end, from, static_cast<int>(text.size()));
    std::vector<int> word_ends;
    bool in_word = false;
    for (int i = from; i < to; ++i) {
        const bool space = text.at(i).isSpace();
        if (!space) in_word = true;
        if (space && in_word) {
            word_ends.push_back(i - start);
            in_word = false;
        }
    }
    if (in_word) word_ends.push_back(to - start);
    if (word_ends.empty()) return start;
    const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    const int n = static_cast<int>(word_ends.size());
    const int k = std::min(n, static_cast<int>(std::floor(p * n)) + 1);
    return start + word_ends[static_cast<std::size_t>(k - 1)];
}

double TeleprompterOverlay::line_height() const {
    const double spacing = QFontMetricsF(view_->font()).lineSpacing();
    if (spacing >= 4.0) return spacing;
    return std::max(4.0, font_px_ * 1.35);
}

double TeleprompterOverlay::read_end() const {
    QTextDocument* doc = view_->document();
    try {
        QTextBlock b = doc->lastBlock();
        const QTextBlock first = doc->firstBlock();
        while (b.isValid() && b != first && b.text().trimmed().isEmpty()) b = b.previous();
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        if (!layout || !b.isValid()) return doc->size().height();
        return std::max(0.0, layout->blockBoundingRect(b).bottom() - 1.0);
    } catch (...) {
        return doc->size().height();
    }
}

bool TeleprompterOverlay::countdown_running() const { return countdown_timer_->isActive(); }

// ------------------------------------------------------------ the tick

void TeleprompterOverlay::tick() {
    if (voice_on_ && voice_) {
        const double now = clock_();
        if (voice_->is_speaking()) voice_last_speech_ = now;
        if (now - voice_last_speech_ > kVoiceHoldSeconds) return;
    }
    // The nominal interval, not the time since the last tick: a late tick
    // is not made up.
    read_pos_ += speed_px_per_sec(speed_, line_height()) * (kTickMs / 1000.0);
    const double end = read_end();
    const bool reached = read_pos_ >= end;
    if (reached) read_pos_ = end;
    apply_read_pos();
    if (reached) set_playing(false);
}

void TeleprompterOverlay::apply_read_pos() {
    QScrollBar* bar = view_->verticalScrollBar();
    const int anchor = static_cast<int>(view_->viewport()->height() * kReadAnchor);
    const int target = std::clamp(static_cast<int>(std::nearbyint(read_pos_ - anchor)), 0, bar->maximum());
    if (target != bar->value()) {
        self_scroll_ = true;
        try {
            bar->setValue(target);
        } catch (...) {
            self_scroll_ = false;
            throw;
        }
        self_scroll_ = false;
    }
    refresh_highlight();
}

void TeleprompterOverlay::on_scroll_changed(int value) {
    if (self_scroll_) return;
    // A scroll by hand (wheel, bar, keys) takes the read head along, so the
    // marker keeps its row on the screen and reading goes on from there.
    read_pos_ = value + read_offset_px_;
    refresh_highlight();
}

void TeleprompterOverlay::on_text_changed() {
    script_blank_ = view_->document()->toPlainText().trimmed().isEmpty();
    refresh_highlight();
}

void TeleprompterOverlay::scroll_to_top() {
    read_pos_ = 0.0;
    apply_read_pos();
}

// ---------------------------------------------------------- play, pause

void TeleprompterOverlay::set_playing(bool playing) {
    if (playing) {
        if (read_pos_ >= read_end()) {
            // A finished take starts again from the top.
            read_pos_ = 0.0;
            apply_read_pos();
        }
        playing_ = true;
        view_->setReadOnly(true);
        controls_.play->set_glyph(QStringLiteral("icon_pause"));
        timer_->start();
        rebuild_hint();
    } else {
        playing_ = false;
        view_->setReadOnly(false);
        controls_.play->set_glyph(QStringLiteral("icon_resume"));
        timer_->stop();
        rebuild_hint();
        save_state();
    }
}

void TeleprompterOverlay::toggle_play() {
    if (countdown_running()) {
        // Any press cancels the countdown, so a pause made now is not
        // undone when it would have run out.
        stop_countdown();
        set_playing(!playing_);
        return;
    }
    if (!playing_ && countdown_on_ && !script_blank_) {
        start_countdown();
        return;
    }
    set_playing(!playing_);
}

void TeleprompterOverlay::start_countdown() {
    countdown_val_ = 3;
    countdown_label_->setText(QString::number(countdown_val_));
    reposition_overlays();
    countdown_label_->show();
    countdown_label_->raise();
    countdown_timer_->start();
}

void TeleprompterOverlay::stop_countdown() {
    countdown_timer_->stop();
    countdown_label_->hide();
    countdown_val_ = 0;
}

void TeleprompterOverlay::countdown_step() {
    countdown_val_ -= 1;
    if (countdown_val_ <= 0) {
        stop_countdown();
        set_playing(true);
        return;
    }
    countdown_label_->setText(QString::number(countdown_val_));
}

// ------------------------------------------------------------- markers

void TeleprompterOverlay::clear_highlight() {
    if (!hl_active_) return;
    view_->setExtraSelections({});
    hl_active_ = false;
}

void TeleprompterOverlay::refresh_highlight() {
    if (marker_ != QLatin1String("words") || script_blank_) {
        clear_highlight();
        return;
    }
    try {
        const int vh = view_->viewport()->height();
        const int ay = std::clamp(static_cast<int>(std::nearbyint(read_pos_ - view_->verticalScrollBar()->value())),
                                  0, std::max(0, vh - 1));
        read_offset_px_ = ay;
        const QTextCursor at = view_->cursorForPosition(QPoint(0, ay));
        const QTextBlock block = at.block();
        if (!block.isValid()) {
            clear_highlight();
            return;
        }
        const QString block_text = block.text();
        const int bstart = block.position();
        const int bend = bstart + static_cast<int>(block_text.size());
        int line_start = std::clamp(at.position(), bstart, bend);
        int line_end = line_start;
        if (const QTextLayout* layout = block.layout()) {
            const QTextLine line = layout->lineForTextPosition(line_start - bstart);
            if (line.isValid()) {
                line_start = bstart + line.textStart();
                line_end = std::min(bend, line_start + line.textLength());
            }
        }
        if (line_end <= line_start) {
            const QTextCursor right = view_->cursorForPosition(QPoint(view_->viewport()->width() - 1, ay));
            line_end = std::clamp(right.position(), line_start, bend);
        }
        QTextCursor start_cursor(view_->document());
        start_cursor.setPosition(line_start);
        const QRect caret = view_->cursorRect(start_cursor);
        const double progress = static_cast<double>(ay - caret.top()) / std::max(1, caret.height());
        const int lit = bstart + lit_end(block_text, line_start - bstart, line_end - bstart, progress);

        QList<QTextEdit::ExtraSelection> marks;
        if (line_start > 0) {
            QTextEdit::ExtraSelection read;
            read.cursor = QTextCursor(view_->document());
            read.cursor.setPosition(0);
            read.cursor.setPosition(line_start, QTextCursor::KeepAnchor);
            read.format.setForeground(QColor(QString::fromLatin1(kReadColor)));
            marks.push_back(read);
        }
        if (lit > line_start) {
            QTextEdit::ExtraSelection now;
            now.cursor = QTextCursor(view_->document());
            now.cursor.setPosition(line_start);
            now.cursor.setPosition(lit, QTextCursor::KeepAnchor);
            now.format.setForeground(QColor(QString::fromLatin1(kAccent)));
            marks.push_back(now);
        }
        view_->setExtraSelections(marks);
        hl_active_ = true;
    } catch (...) {
        clear_highlight();
    }
}

void TeleprompterOverlay::reposition_overlays() {
    const QRect vr = view_->geometry();
    countdown_label_->setGeometry(vr);
    if (countdown_label_->isVisible()) countdown_label_->raise();
    const int h = std::max(38, static_cast<int>(font_px_ * 1.6));
    const int top = static_cast<int>(vr.top() + vr.height() * kReadAnchor - h / 2.0);
    guide_->setGeometry(vr.left() + 2, top, vr.width() - 4, h);
    if (guide_on_) guide_->raise();
}

void TeleprompterOverlay::set_marker(const QString& mode) {
    const MarkerUi& ui = marker_ui(mode);
    marker_ = QString::fromLatin1(ui.mode);
    controls_.marker->set_glyph(QString::fromUtf8(ui.glyph));
    controls_.marker->set_desc(QString::fromUtf8(ui.desc));
    controls_.marker->setChecked(marker_ != QLatin1String("off"));
    guide_on_ = marker_ == QLatin1String("bar");
    if (guide_on_) {
        reposition_overlays();
        guide_->show();
        guide_->raise();
    } else {
        guide_->hide();
    }
    refresh_highlight();
    save_state();
}

void TeleprompterOverlay::cycle_marker() {
    QString next = QStringLiteral("words");
    if (marker_ == QLatin1String("words")) next = QStringLiteral("bar");
    else if (marker_ == QLatin1String("bar")) next = QStringLiteral("off");
    set_marker(next);
    set_caption(QString::fromUtf8(marker_ui(next).desc), true);
}

// --------------------------------------------------------- voice pacing

void TeleprompterOverlay::toggle_voice() { set_voice(!voice_on_); }

void TeleprompterOverlay::set_voice(bool on) {
    if (on) {
        if (voice_on_) return;
        auto detector = std::make_unique<dictation::VoiceActivity>(config_);
        if (!detector->start()) {
            log::warningf("Voice input: %s (%s)", "voice scroll microphone", "MicrophoneNotOpened");
            controls_.voice->setChecked(false);
            set_caption(QString::fromUtf8(kMicFailed), false);
            return;
        }
        voice_ = std::move(detector);
        voice_on_ = true;
        controls_.voice->setChecked(true);
        voice_last_speech_ = clock_();
        if (!playing_) set_playing(true);
        rebuild_hint();
        return;
    }
    if (!voice_on_) {
        controls_.voice->setChecked(false);
        return;
    }
    voice_on_ = false;
    controls_.voice->setChecked(false);
    if (voice_) voice_->stop();
    voice_.reset();
    set_playing(false);
    rebuild_hint();
}

}  // namespace orvane::gui::teleprompter
