#include "gui/window/dashboard/header.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/bell_settings.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "core/survey_client.h"
#include "gui/toolkit/controls/header_chrome.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/pause_controls.h"
#include "gui/preferences/rating/header_rating.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/calendar_clock/timer_pill/timer_pill.h"

namespace orvane::gui::dashboard {

namespace {

using controls::add_gap;
using controls::CollapsiblePill;
using controls::CollapsibleStatus;
using theme::palettes::set_stylesheet;

constexpr char kSearchDescription[] =
    "Open the command palette to search tabs, settings, captures, and reminders. Shortcut Ctrl+K.";
constexpr char kSearchTip[] =
    "<b>Search anything (Ctrl+K)</b><br>Type to find tabs, settings, brain dump captures, reminders, recent chat, "
    "and mission templates.  Arrow keys + Enter to navigate.";
constexpr char kFeedbackDescription[] =
    "Send Quennet a message about anything, however small. He builds Orvane on his own and reads every one "
    "himself.";
constexpr char kFeedbackTip[] =
    "<b>Tell us anything.</b><br>A bug, an idea, a word that reads wrong, or just &quot;this felt weird&quot;.  It "
    "goes straight to Quennet, who builds Orvane on his own and reads every one himself.  The small things are "
    "welcome.";
constexpr char kFeaturesTip[] = "All features: everything Orvane does, with quick links to try each one.";
constexpr char kCoworkTip[] =
    "Body doubling: pick what you're working on and a duration, and Orvane sits with you for the block.  Quiet "
    "presence with a live timer, no blocking, no scoring.  Many people focus dramatically better with someone "
    "(even a companion) simply present.";
constexpr char kBellTip[] = "Messages from Orvane: replies and announcements.";
constexpr char kOfflineTip[] =
    "Can't reach Orvane's servers right now.  You may be offline, or it's a brief outage.\nYour nudges keep "
    "working with simple built-in messages instead of AI-written ones, and switch back automatically once you're "
    "reconnected.  Nothing you've done is lost.";
constexpr char kCallTip[] =
    "Your mic is in use, so nudges are held back to avoid interrupting a call or popping over a screen-share.\nIt "
    "reads only the mic on/off state, never any audio, and resumes shortly after the mic frees.";
constexpr char kSignedOutTip[] =
    "Your sign-in expired, so messages from Orvane and your account details aren't available right now.\n"
    "Everything else keeps working exactly as before. Click to sign back in.";

QString pill_qss(const char* bg, const char* text, const char* border, const char* hover_bg, const char* hover_border,
                 const char* hover_text, const char* pressed_bg, const char* padding, int font_px) {
    QString qss = QStringLiteral(
                      "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 14px; "
                      "padding: %4; font-size: %5px; font-weight: 600; letter-spacing: 0.2px; }"
                      "QPushButton:hover { background: %6; border: 1px solid %7; color: %8; }")
                      .arg(QString::fromLatin1(bg), QString::fromLatin1(text), QString::fromLatin1(border),
                           QString::fromLatin1(padding))
                      .arg(font_px)
                      .arg(QString::fromLatin1(hover_bg), QString::fromLatin1(hover_border),
                           QString::fromLatin1(hover_text));
    qss += QStringLiteral("QPushButton:pressed { background: %1; }").arg(QString::fromLatin1(pressed_bg));
    return qss;
}

// A pill that gives up its words, with its look, icon, texts and click.
CollapsiblePill* make_pill(QWidget* bar, const QString& text, const QIcon& icon, const QString& qss,
                           const QString& accessible) {
    auto* pill = new CollapsiblePill(text, bar, icon);
    set_stylesheet(pill, qss);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setAccessibleName(accessible);
    return pill;
}

QLabel* make_indicator(QWidget* bar, const QString& text, const char* object_name, const QString& accessible,
                       const char* tip, const QString& qss) {
    auto* label = new QLabel(text, bar);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(accessible);
    label->setToolTip(QString::fromUtf8(tip));
    set_stylesheet(label, qss);
    label->hide();
    return label;
}

// The timer pill in a frame the header can collapse: its words go while
// the row lacks room, and a change of its size or its words (a timer
// started or ended) asks the row to measure again.  The pill's layout
// requests that follow a collapse the row made itself, or a tick that
// changed only the digits, ask for nothing: the row would measure the
// same and lay the pill out again, which would post the next request.
class CollapsibleTimerSlot : public QWidget, public controls::Collapsible {
public:
    CollapsibleTimerSlot(timer_pill::TimerPill* pill, QWidget* parent) : QWidget(parent), pill_(pill) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        pill->installEventFilter(this);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        seen_ = look();
    }
    void set_collapsed(bool on) override {
        if (!pill_ || pill_->is_collapsed() == on) return;
        pill_->set_collapsed(on);
        // The pill's inner rows measure again now rather than on the next
        // turn of the event loop, so the header measures the pill as it
        // will look and collapses no more than it must.  A layout keeps
        // the size of each widget in it until that widget says its
        // geometry changed: each inner row says so, or the row around it
        // would go on measuring it as it was before.
        for (QWidget* w : pill_->findChildren<QWidget*>())
            if (QLayout* l = w->layout()) {
                l->invalidate();
                w->updateGeometry();
            }
        if (QLayout* l = pill_->layout()) l->invalidate();
        pill_->updateGeometry();
        if (QLayout* l = layout()) l->invalidate();
        updateGeometry();
        seen_ = look();
    }
    bool is_collapsed() const override { return pill_ && pill_->is_collapsed(); }
    bool takes_relabel_hook() const override { return true; }
    void set_relabel_hook(std::function<void()> hook) override { relabel_ = std::move(hook); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == pill_ && event->type() == QEvent::LayoutRequest && relabel_ && !asking_) {
            Look now = look();
            if (now != seen_) {
                seen_ = std::move(now);
                asking_ = true;
                relabel_();
                asking_ = false;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // What the row's measure of the pill depends on.
    struct Look {
        QSize size;
        bool running = false;
        QString name;
        bool operator==(const Look&) const = default;
    };
    Look look() const {
        if (!pill_) return {};
        Look l;
        l.size = pill_->sizeHint();
        l.running = pill_->running_pill() && !pill_->running_pill()->isHidden();
        if (pill_->name_label()) l.name = pill_->name_label()->text();
        return l;
    }
    QPointer<timer_pill::TimerPill> pill_;
    std::function<void()> relabel_;
    Look seen_;
    bool asking_ = false;
};

QWidget* make_timer_pill(Dashboard& window, QWidget* bar) {
    TimerStore* store = window.stores().timer_store;
    if (!store) return nullptr;
    try {
        // Its first tick, inside the constructor, settles what ran out
        // while the program was closed, before anything listens.
        auto* pill = new timer_pill::TimerPill(window.ui(), store, bar);
        QPointer<Dashboard> w(&window);
        pill->open_clock_tab = [w](const QString& page) {
            if (w) w->open_clock_tab(page);
        };
        pill->open_phone_card = [w] {
            if (w) w->open_phone_app_card();
        };
        wiring::note("TimerPill", *pill);
        QObject::connect(pill, &timer_pill::TimerPill::changed_locally, &window, [w] {
            if (w) w->on_timer_changed_locally();
        });
        QObject::connect(pill, &timer_pill::TimerPill::timer_finished, &window, [w](const json& timer) {
            if (w) w->on_timer_finished(timer);
        });
        return new CollapsibleTimerSlot(pill, bar);
    } catch (const std::exception& e) {
        log::infof("timer pill unavailable: %s", e.what());
        return nullptr;
    }
}

// The bell's inbox as stored.
void load_bell_inbox(Dashboard& window) {
    BellInbox& bell = window.bell_inbox();
    bell = BellInbox{};
    ConfigManager* config = window.config();
    if (!config) return;
    bell.messages = notifications::load_inbox(*config);
    try {
        bell.surveys = survey::normalize_surveys(settings::surveys_open.get(*config));
    } catch (...) {
        bell.surveys = json::array();
    }
}

}  // namespace

QString header_neutral_qss() {
    return pill_qss("rgba(255, 255, 255, 12)", "#cfd6e0", "rgba(255, 255, 255, 24)", "rgba(255, 255, 255, 24)",
                    "rgba(255, 255, 255, 48)", "#F5F7FA", "rgba(255, 255, 255, 12)", "5px 14px", 12);
}

QString header_accent_qss() {
    return pill_qss("rgba(24, 200, 200, 28)", "#6cebeb", "rgba(24, 200, 200, 60)", "rgba(24, 200, 200, 48)",
                    "rgba(24, 200, 200, 110)", "#aef5f5", "rgba(24, 200, 200, 80)", "5px 14px", 12);
}

QString header_bell_qss() {
    return pill_qss("rgba(255, 255, 255, 12)", "#cfd6e0", "rgba(255, 255, 255, 24)", "rgba(255, 255, 255, 24)",
                    "rgba(255, 255, 255, 48)", "#F5F7FA", "rgba(255, 255, 255, 12)", "5px 12px", 13);
}

QString header_amber_qss(bool hover) {
    const QString base = QStringLiteral(
        "background: rgba(242,194,48,0.14); color: #f5d775; border: 1px solid rgba(242,194,48,0.36); "
        "border-radius: 14px; padding: 5px 12px; font-size: 12px; font-weight: 600;");
    if (!hover) return QStringLiteral("QLabel { %1 }").arg(base);
    return QStringLiteral("QPushButton { %1 } QPushButton:hover { background: rgba(242,194,48,0.26); color: #ffe9a3; }")
        .arg(base);
}

QString header_blue_qss() {
    return QStringLiteral(
        "QLabel { background: rgba(127,179,255,0.14); color: #aaccff; border: 1px solid rgba(127,179,255,0.36); "
        "border-radius: 14px; padding: 5px 12px; font-size: 12px; font-weight: 600; }");
}

QWidget* build_app_header(Dashboard& window) {
    HeaderParts& parts = window.header_parts();
    parts = HeaderParts{};
    const QString muted = QString::fromLatin1(theme::TEXT_MUTED);
    QPointer<Dashboard> w(&window);

    auto* bar = new QFrame(&window);
    bar->setObjectName(QStringLiteral("appHeader"));
    bar->setFixedHeight(HEADER_HEIGHT);
    set_stylesheet(bar, QStringLiteral("QFrame#appHeader { background: #0a0c10; "
                                       "border-bottom: 1px solid rgba(255, 255, 255, 0.10); }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 8, 24, 8);
    row->setSpacing(0);

    auto* mark = new QLabel(bar);
    mark->setObjectName(QStringLiteral("wordmark"));
    mark->setPixmap(theme::icons::pixmap_zuveve_wordmark(WORDMARK_WIDTH, 44, QStringLiteral("#18C8C8"),
                                                         QStringLiteral("#F2C230"), QStringLiteral("#F5F7FA")));
    mark->setFixedWidth(WORDMARK_WIDTH);
    mark->setAccessibleName(QStringLiteral("Orvane"));
    row->addWidget(mark);
    parts.wordmark = mark;
    add_gap(row, 14);
    // The star capsule right after the wordmark, made not wanted; the
    // session and its stamps say when it shows.
    if (rating::HeaderRating* rating = window.header_rating()) {
        rating::RatingCapsule* capsule = rating->make_capsule(bar);
        row->addWidget(capsule, 0, Qt::AlignVCenter);
        parts.rating_capsule = capsule;
    }
    row->addStretch(1);
    add_gap(row, 10);

    const auto on_click = [&window, w](QPushButton* button, Action hook) {
        QObject::connect(button, &QPushButton::clicked, &window, [w, hook] {
            if (!w) return;
            try {
                hook(*w);
            } catch (...) {
                log_caught("header click");
            }
        });
    };

    auto* search = make_pill(bar, QStringLiteral("Search"), theme::icons::icon_search(muted), header_neutral_qss(),
                             QStringLiteral("Search"));
    search->setAccessibleDescription(QString::fromLatin1(kSearchDescription));
    search->setToolTip(QString::fromLatin1(kSearchTip));
    on_click(search, [](Dashboard& win) { win.frame().open_command_palette(win); });
    row->addWidget(search, 0, Qt::AlignVCenter);
    parts.search_btn = search;
    add_gap(row, 16);

    auto* feedback = make_pill(bar, QStringLiteral("Feedback"), theme::icons::icon_envelope(muted),
                               header_accent_qss(), QStringLiteral("Send feedback"));
    feedback->setObjectName(QStringLiteral("_feedback_btn"));
    feedback->setAccessibleDescription(QString::fromLatin1(kFeedbackDescription));
    feedback->setToolTip(QString::fromLatin1(kFeedbackTip));
    on_click(feedback, [](Dashboard& win) { win.open_feedback_dialog(); });
    row->addWidget(feedback, 0, Qt::AlignVCenter);
    parts.feedback_btn = feedback;
    add_gap(row, 20);

    auto* features = make_pill(bar, QStringLiteral("All features"), theme::icons::icon_list(muted),
                               header_accent_qss(), QStringLiteral("All features"));
    features->setObjectName(QStringLiteral("_features_btn"));
    features->setToolTip(QString::fromLatin1(kFeaturesTip));
    QObject::connect(features, &QPushButton::clicked, &window, [w] {
        if (w) w->open_features_directory();
    });
    row->addWidget(features, 0, Qt::AlignVCenter);
    parts.features_btn = features;
    add_gap(row, 20);

    auto* cowork = make_pill(bar, QStringLiteral("Co-work"), theme::icons::icon_people(muted), header_neutral_qss(),
                             QStringLiteral("Start a co-working (body doubling) session"));
    cowork->setObjectName(QStringLiteral("coworkHeaderBtn"));
    cowork->setToolTip(QString::fromLatin1(kCoworkTip));
    // Co-working is looked up at click time: it is handed over after the
    // header is built.
    on_click(cowork, [](Dashboard& d) {
        if (CoworkLink* link = d.coworking()) link->open_cowork_dialog();
    });
    row->addWidget(cowork, 0, Qt::AlignVCenter);
    parts.cowork_main_btn = cowork;
    bool cowork_on = true;
    if (ConfigManager* c = window.config()) {
        try {
            cowork_on = settings::cowork_enabled.get(*c);
        } catch (...) {
            cowork_on = true;
        }
    }
    // Hidden, its gap stays, so the row keeps its rhythm.
    if (!cowork_on) cowork->hide();
    add_gap(row, 20);

    if (QWidget* timer = make_timer_pill(window, bar)) {
        row->addWidget(timer, 0, Qt::AlignVCenter);
        parts.timer_pill = timer;
        add_gap(row, 20);
    }

    auto* focus = make_pill(bar, QStringLiteral("Focus"), theme::icons::icon_moon(muted), header_neutral_qss(),
                            QStringLiteral("Do Not Disturb"));
    focus->setObjectName(QStringLiteral("dndBtn"));
    focus->setToolTip(QString::fromLatin1(DND_TIP));
    QObject::connect(focus, &QPushButton::clicked, &window, [w] {
        if (w) w->pause()._open_dnd_menu();
    });
    row->addWidget(focus, 0, Qt::AlignVCenter);
    parts.dnd_btn = focus;
    add_gap(row, 20);

    auto* bell = new QPushButton(bar);
    bell->setObjectName(QStringLiteral("_notif_btn"));
    bell->setIcon(theme::icons::icon_bell(muted));
    bell->setIconSize(QSize(theme::icons::HEADER_ICON_SIZE, theme::icons::HEADER_ICON_SIZE));
    bell->setAccessibleName(QStringLiteral("Notifications"));
    bell->setToolTip(QString::fromLatin1(kBellTip));
    bell->setCursor(Qt::PointingHandCursor);
    set_stylesheet(bell, header_bell_qss());
    on_click(bell, [](Dashboard& win) { win.open_notifications_inbox(); });
    row->addWidget(bell, 0, Qt::AlignVCenter);
    parts.notif_btn = bell;
    load_bell_inbox(window);
    try {
        window.refresh_notif_bell();
    } catch (...) {
        log_caught("bell count");
    }
    add_gap(row, 20);

    auto* offline = make_indicator(bar, QStringLiteral("Offline"), "offlinePill",
                                   QStringLiteral("Offline, backend unreachable"), kOfflineTip,
                                   header_amber_qss(false));
    row->addWidget(offline, 0, Qt::AlignVCenter);
    parts.offline_pill = offline;
    add_gap(row, 10);

    auto* call = make_indicator(bar, QStringLiteral("Quiet \u00b7 call"), "callPill",
                                QStringLiteral("Quiet, call detected"), kCallTip, header_blue_qss());
    row->addWidget(call, 0, Qt::AlignVCenter);
    parts.call_pill = call;
    add_gap(row, 10);

    auto* signed_out = new QPushButton(QStringLiteral("Signed out"), bar);
    signed_out->setObjectName(QStringLiteral("signedOutPill"));
    signed_out->setAccessibleName(QStringLiteral("Signed out, click to sign in"));
    signed_out->setToolTip(QString::fromLatin1(kSignedOutTip));
    signed_out->setCursor(Qt::PointingHandCursor);
    set_stylesheet(signed_out, header_amber_qss(true));
    signed_out->hide();
    on_click(signed_out, [](Dashboard& win) { win.sign_in_from_pill(); });
    row->addWidget(signed_out, 0, Qt::AlignVCenter);
    parts.signed_out_pill = signed_out;
    try {
        window.refresh_signed_out_pill();
    } catch (...) {
        log_caught("signed out pill");
    }
    add_gap(row, 10);

    auto* status = new CollapsibleStatus(QStringLiteral("\u25cf Active"), bar);
    status->setObjectName(QStringLiteral("statusDot"));
    status->setTextFormat(Qt::PlainText);
    set_stylesheet(status, QStringLiteral("color: #3ddc97; font-size: 12px; font-weight: 600; letter-spacing: 0.4px;"));
    status->setAccessibleName(QStringLiteral("App status"));
    row->addWidget(status, 0, Qt::AlignVCenter);
    parts.status_dot = status;

    auto* chrome = new controls::HeaderChrome(bar, row, bar);
    for (QWidget* control : {parts.rating_capsule.data(), static_cast<QWidget*>(features),
                             static_cast<QWidget*>(feedback), static_cast<QWidget*>(cowork), parts.timer_pill.data(),
                             static_cast<QWidget*>(search), static_cast<QWidget*>(focus),
                             static_cast<QWidget*>(status)})
        chrome->add(control);
    parts.header_chrome = chrome;
    return bar;
}

}  // namespace orvane::gui::dashboard
