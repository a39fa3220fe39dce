#include "gui/companion_chat/companion_activity_dialog/companion_activity_dialog.h"

#include <QColor>
#include <QDateTime>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <map>

#include "ai/action_log.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/time_text.h"
#include "gui/toolkit/controls/empty_state.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

namespace orvane::gui::companion_activity {

namespace tk = theme;

namespace {

// A stamp that can be read as a local date and time.
std::optional<QDateTime> local_of(const json& ts) {
    if (!ts.is_number()) return std::nullopt;
    const double t = ts.get<double>();
    if (!std::isfinite(t) || t < 0 || t > 1e11) return std::nullopt;
    const QDateTime local = local_from_epoch(t);
    if (!local.isValid()) return std::nullopt;
    return local;
}

QString tint(const QString& color, int alpha) {
    QColor c(color);
    c.setAlpha(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(alpha / 255.0, 'f', 3));
}

QString window_qss() {
    return QStringLiteral(
               "QDialog#companionActivity { background: #2C334A; }"
               "QLabel#activityHeading { color: %1; font-size: 20px; font-weight: 700; }"
               "QLabel#activityLead { color: %2; font-size: 13px; }"
               "QLabel#activityDay { color: %2; font-size: 11px; font-weight: 700; letter-spacing: 1px; "
               "padding-top: 10px; background: transparent; }"
               "QFrame#activityRow { background: %3; border: 1px solid %4; border-radius: 10px; }"
               "QLabel#activityGlyph { color: %2; background: transparent; font-size: 14px; }"
               "QLabel#activitySentence { color: %5; background: transparent; }"
               "QLabel#activityTime { color: %2; background: transparent; font-size: 12px; }"
               "QLabel#activityUndone { color: %6; background: transparent; font-size: 12px; }"
               "QPushButton#activityUndo { background: transparent; color: %7; border: 1px solid %8; "
               "border-radius: 9px; padding: 2px 10px; font-size: 12px; min-height: 20px; }"
               "QPushButton#activityUndo:hover { background: rgba(255, 255, 255, 0.06); }"
               "QPushButton#activityClear { background: transparent; border: none; color: %2; padding: 4px 2px; }"
               "QPushButton#activityClear:hover { color: %9; }"
               "QScrollArea#activityScroll, QWidget#activityInner { background: transparent; }")
        .arg(QString::fromLatin1(tk::TEXT_PRIMARY), QString::fromLatin1(tk::TEXT_MUTED),
             tint(tk::BRAND_TEAL(), 14), tint(tk::BRAND_TEAL(), 40), QString::fromLatin1(tk::TEXT_SECONDARY),
             QString::fromLatin1(tk::TEXT_FAINT), tk::TEXT_BRAND(), tk::BORDER_BRAND(),
             QString::fromLatin1(tk::SEMANTIC_ERROR));
}

QLabel* plain_label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A wrapped sentence whose height for a width is worked out once: a long
// list asks every row again at each layout pass, and each answer lays the
// text out anew.  The text never changes after the row is built; a change
// of font or style forgets the answers.
class SentenceLabel final : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        const auto it = heights_.constFind(width);
        if (it != heights_.constEnd()) return *it;
        const int h = QLabel::heightForWidth(width);
        if (heights_.size() > 64) heights_.clear();
        heights_.insert(width, h);
        return h;
    }

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) heights_.clear();
        QLabel::changeEvent(e);
    }

private:
    mutable QHash<int, int> heights_;
};

// The painted glyphs, one pixmap per icon for the life of the process.
// Kept in the application's pixmap cache: every row of every dialog draws
// the same few glyphs.
QPixmap glyph_pixmap(const QString& name) {
    const QString key = QStringLiteral("orvane-activity-glyph:") + name;
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    if (const auto icon = theme::icons::icon_by_name(name, QString::fromLatin1(kGlyphColor), kGlyphPx))
        pm = icon->pixmap(kGlyphPx, kGlyphPx);
    if (!pm.isNull()) QPixmapCache::insert(key, pm);
    return pm;
}

QLabel* glyph_label(const std::string& action, QWidget* parent) {
    auto* l = plain_label(QString(), "activityGlyph", parent);
    l->setFixedWidth(18);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const Glyph g = glyph_for(action);
    if (!g.icon.isEmpty()) {
        try {
            const QPixmap pm = glyph_pixmap(g.icon);
            if (!pm.isNull()) {
                l->setPixmap(pm);
                return l;
            }
        } catch (const std::exception&) {
            log_caught("companion activity: glyph");
        }
        l->setText(QStringLiteral("\u2022"));
        return l;
    }
    l->setText(theme::typography::drawable_signs(g.text));
    return l;
}

}  // namespace

Glyph glyph_for(const std::string& action) {
    static const std::map<std::string, Glyph, std::less<>> table = {
        {"set_setting", {QStringLiteral("settings"), {}}},
        {"set_reminder", {QStringLiteral("bell"), {}}},
        {"log_win", {QStringLiteral("trophy"), {}}},
        {"apply_focus_profile", {QStringLiteral("goals"), {}}},
        {"update_main_goal", {QStringLiteral("goals"), {}}},
        {"start_cowork", {QStringLiteral("people"), {}}},
        {"pause_monitoring", {QStringLiteral("pause"), {}}},
        {"resume_monitoring", {QStringLiteral("resume"), {}}},
        {"add_task", {{}, QStringLiteral("\uff0b")}},
        {"complete_task", {{}, QStringLiteral("\u2713")}},
        {"remove_task", {{}, QStringLiteral("\uff0d")}},
        {"remove_tasks", {{}, QStringLiteral("\uff0d")}},
        {"let_go_tasks", {{}, QStringLiteral("\uff0d")}},
    };
    const auto it = table.find(action);
    return it != table.end() ? it->second : Glyph{{}, QStringLiteral("\u2022")};
}

QString day_key(const json& ts) {
    const auto local = local_of(ts);
    return local ? local->date().toString(Qt::ISODate) : QStringLiteral("?");
}

QString day_heading(const json& ts, QDate today) {
    const auto local = local_of(ts);
    if (!local) return {};
    if (!today.isValid()) today = local_now().date();
    const QDate d = local->date();
    const qint64 diff = d.daysTo(today);
    if (diff == 0) return QStringLiteral("TODAY");
    if (diff == 1) return QStringLiteral("YESTERDAY");
    // English names whatever the system's language.
    const QLocale c = QLocale::c();
    return (c.dayName(d.dayOfWeek(), QLocale::ShortFormat) + QStringLiteral(", ") +
            c.monthName(d.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(d.day()))
        .toUpper();
}

QString time_text(const json& ts) {
    const auto local = local_of(ts);
    if (!local) return {};
    // The same form as the chat's times: the system's 12 or 24 hours.
    return QString::fromStdString(clock_time(local->time()));
}

// ------------------------------------------------------------------ window

CompanionActivityDialog::CompanionActivityDialog(controls::UiPorts& ui, ai::AIActionLog* log, QWidget* parent,
                                                 UndoFn undo)
    : QDialog(parent), ui_(ui), log_(log), undo_(std::move(undo)) {
    setObjectName(QStringLiteral("companionActivity"));
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    setModal(true);
    setMinimumSize(540, 480);
    theme::palettes::set_stylesheet(this, window_qss());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 18);
    col->setSpacing(10);
    col->addWidget(plain_label(QString::fromLatin1(kHeading), "activityHeading", this));
    QLabel* lead = plain_label(QString::fromLatin1(kLead), "activityLead", this);
    lead->setWordWrap(true);
    col->addWidget(lead);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("activityScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    col->addWidget(scroll_, 1);

    auto* footer = new QHBoxLayout();
    clear_btn_ = new QPushButton(QString::fromLatin1(kClearLabel), this);
    clear_btn_->setObjectName(QStringLiteral("activityClear"));
    clear_btn_->setCursor(Qt::PointingHandCursor);
    clear_btn_->setAutoDefault(false);
    connect(clear_btn_, &QPushButton::clicked, this, &CompanionActivityDialog::clear_history);
    close_btn_ = new QPushButton(QString::fromLatin1(kCloseLabel), this);
    close_btn_->setObjectName(QStringLiteral("activityClose"));
    close_btn_->setAutoDefault(false);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(clear_btn_);
    footer->addStretch(1);
    footer->addWidget(close_btn_);
    col->addLayout(footer);

    rebuild();
}

CompanionActivityDialog::~CompanionActivityDialog() = default;

void CompanionActivityDialog::rebuild() {
    std::vector<json> entries;
    if (log_) {
        try {
            entries = log_->recent(kShownMax);
        } catch (const std::exception&) {
            log_caught("companion activity: read");
            entries.clear();
        }
    }
    clear_btn_->setVisible(!entries.empty());
    showing_empty_ = entries.empty();

    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("activityInner"));
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 6, 0);
    list->setSpacing(6);
    if (entries.empty()) {
        controls::EmptyStateOptions o;
        o.title = QString::fromLatin1(kEmptyTitle);
        o.body = QString::fromLatin1(kEmptyBody);
        o.icon = theme::icons::icon_companion(QString::fromLatin1(tk::TEXT_MUTED));
        list->addStretch(1);
        list->addWidget(new controls::EmptyState(o, inner));
        list->addStretch(2);
    } else {
        const QDate today = local_now().date();
        QString previous_day;
        bool first = true;
        for (const json& e : entries) {
            const json ts = e.value("ts", json());
            const QString key = day_key(ts);
            if (first || key != previous_day) {
                QLabel* h = plain_label(day_heading(ts, today), "activityDay", inner);
                list->addWidget(h);
            }
            first = false;
            previous_day = key;
            list->addWidget(build_row(e, inner));
        }
        list->addStretch(1);
    }
    // The old list goes once control is back in the event loop: the press
    // that asked for this list may come from one of its buttons.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(inner);
}

QWidget* CompanionActivityDialog::build_row(const json& entry, QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(QStringLiteral("activityRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 9, 12, 9);
    line->setSpacing(10);
    line->addWidget(glyph_label(get_str(entry, "action"), row), 0, Qt::AlignTop);

    auto* sentence = new SentenceLabel(QString::fromStdString(get_str(entry, "summary")), row);
    sentence->setObjectName(QStringLiteral("activitySentence"));
    sentence->setTextFormat(Qt::PlainText);
    sentence->setWordWrap(true);
    line->addWidget(sentence, 1);

    const json undo = entry.value("undo", json::array());
    const bool can_undo = undo.is_array() && !undo.empty() && static_cast<bool>(undo_);
    const QString id = QString::fromStdString(get_str(entry, "id"));
    if (entry.value("undone", json()) == json(true)) {
        line->addWidget(plain_label(QString::fromLatin1(kUndoneLabel), "activityUndone", row), 0, Qt::AlignTop);
    } else if (can_undo) {
        auto* btn = new QPushButton(QString::fromLatin1(kUndoLabel), row);
        btn->setObjectName(QStringLiteral("activityUndo"));
        btn->setToolTip(QString::fromLatin1(kUndoTip));
        btn->setCursor(Qt::PointingHandCursor);
        btn->setAutoDefault(false);
        // The list as it was when the row was built.
        btn->setProperty("undoChanges", QString::fromStdString(undo.dump()));
        connect(btn, &QPushButton::clicked, this, [this, id] { undo_entry(id); });
        line->addWidget(btn, 0, Qt::AlignTop);
    }
    QLabel* time = plain_label(time_text(entry.value("ts", json())), "activityTime", row);
    line->addWidget(time, 0, Qt::AlignTop);
    row->setProperty("entryId", id);
    return row;
}

void CompanionActivityDialog::undo_entry(const QString& id) {
    // An undo may ask a question on screen; a second press meanwhile waits
    // for nothing.
    if (undo_running_ || !undo_) return;
    json changes;
    for (QWidget* row : rows()) {
        if (row->property("entryId").toString() != id) continue;
        for (QPushButton* b : row->findChildren<QPushButton*>(QStringLiteral("activityUndo"))) {
            changes = json::parse(b->property("undoChanges").toString().toStdString(), nullptr, false);
            b->setEnabled(false);
        }
    }
    if (!changes.is_array() || changes.empty()) return;
    undo_running_ = true;
    try {
        undo_(changes);
    } catch (const std::exception&) {
        log_caught("companion activity: undo");
    } catch (...) {
        log::warningf("companion activity: undo failed");
    }
    // Marked once it ran, whatever it did: the new entry at the top says
    // what landed, and a second run could meet another task or rule.
    if (log_) {
        try {
            log_->mark_undone(id.toStdString());
        } catch (const std::exception&) {
            log_caught("companion activity: mark undone");
        }
    }
    undo_running_ = false;
    rebuild();
}

void CompanionActivityDialog::clear_history() {
    bool yes = false;
    try {
        yes = ui_.confirm(this, QString::fromLatin1(kClearLabel),
                          controls::plain_html(QString::fromLatin1(kClearQuestion) + QStringLiteral("\n\n") +
                                               QString::fromLatin1(kClearDetail)),
                          QStringLiteral("Yes"), QStringLiteral("No"));
    } catch (const std::exception&) {
        log_caught("companion activity: clear question");
    }
    if (!yes) return;
    if (log_) {
        try {
            log_->clear();
        } catch (const std::exception&) {
            log_caught("companion activity: clear");
        }
    }
    rebuild();
}

std::vector<QLabel*> CompanionActivityDialog::headings() const {
    std::vector<QLabel*> out;
    if (QWidget* inner = scroll_->widget())
        for (QLabel* l : inner->findChildren<QLabel*>(QStringLiteral("activityDay"), Qt::FindDirectChildrenOnly))
            out.push_back(l);
    return out;
}

std::vector<QWidget*> CompanionActivityDialog::rows() const {
    std::vector<QWidget*> out;
    if (QWidget* inner = scroll_->widget())
        for (QFrame* f : inner->findChildren<QFrame*>(QStringLiteral("activityRow"), Qt::FindDirectChildrenOnly))
            out.push_back(f);
    return out;
}

}  // namespace orvane::gui::companion_activity
