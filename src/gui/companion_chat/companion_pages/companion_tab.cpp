#include "gui/companion_chat/companion_pages/companion_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "gui/toolkit/controls/ui_ports.h"
#include "ai/model_setup.h"
#include "ai/ai_engine.h"
#include "ai/chat_engine.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/slot_census.h"
#include "data/mission_store.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/companion_chat/companion/chat_workers.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window_api/page_host.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "gui/theme/transitions.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::companion_pages {

namespace {

namespace ps = theme::palettes;
using chat::COMPOSER_H;

constexpr char kTabName[] = "companionTab";
constexpr char kRoleProp[] = "zuveve_role";
constexpr char kTsProp[] = "zuveve_ts";
constexpr char kMuted[] = "#A7ADB8";
constexpr char kMicColour[] = "#cdd2dc";

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string str_of(const json& m, const char* key) {
    if (!m.is_object()) return {};
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<double> ts_of(const json& m) {
    if (!m.is_object()) return std::nullopt;
    const auto it = m.find("ts");
    return it != m.end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
}

// A colour moved towards white (t > 0) or black (t < 0) by |t|.
QString mixed(const QColor& c, double t) {
    const int to = t > 0 ? 255 : 0;
    const double k = std::abs(t);
    const auto mix = [&](int v) { return static_cast<int>(std::lround(v + (to - v) * k)); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue())).name();
}

// A plain-text label named for the column's stylesheet, which colours it.
QLabel* line(const QString& text, const char* name, QWidget* parent, bool wrap = false) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(wrap);
    return l;
}

// Every bubble's look in one stylesheet on the column: a style sheet per
// bubble would be parsed again for each of them, which is most of what a
// redraw of thirty bubbles costs.
QString column_qss(const QString& user_top, const QString& user_bottom) {
    return QStringLiteral(
               "QWidget#assistantChatColumn { background: transparent; }"
               "QFrame#assistantBubble[zuveve_role=\"user\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
               "stop:0 %1, stop:1 %2); border-radius: 18px; border: 1px solid rgba(255, 255, 255, 22); }"
               "QFrame#assistantBubble[zuveve_role=\"assistant\"] { background: #2C334A; border-radius: 18px; "
               "border: 1px solid rgba(255, 255, 255, 14); }"
               "QFrame#assistantBubble QLabel { background: transparent; }"
               "QFrame#assistantBubble[zuveve_role=\"user\"] QLabel { color: white; }"
               "QFrame#assistantBubble[zuveve_role=\"assistant\"] QLabel { color: #F5F7FA; }"
               "QLabel#assistantText { font-size: 13px; }"
               "QFrame#assistantBubble QLabel#assistantBubbleName { color: %3; font-size: 11px; font-weight: 600; "
               "letter-spacing: 0.4px; }"
               "QFrame#assistantBubble QLabel#assistantTime { color: %3; font-size: 10px; }"
               "QFrame#assistantChangesRule { background: #2a2a2a; border: none; }"
               "QFrame#assistantBubble QLabel#assistantChangesHeader { font-size: 11px; font-weight: 700; }"
               "QFrame#assistantBubble QLabel#assistantChangesHeader[outcome=\"applied\"] { color: #3ddc97; }"
               "QFrame#assistantBubble QLabel#assistantChangesHeader[outcome=\"missed\"] { color: #E8A13C; }"
               "QFrame#assistantBubble QLabel#assistantChangesHeader[outcome=\"failed\"] { color: #e3525f; }"
               "QFrame#assistantBubble QLabel#assistantChangeLine { color: #5ee7e7; font-size: 12px; }"
               "QFrame#assistantBubble QLabel#assistantMissedLine { color: #E8A13C; font-size: 12px; }"
               "QFrame#assistantBubble QLabel#assistantFailureLine { color: #ff8888; font-size: 11px; }"
               "QWidget#assistantActions QPushButton { background: transparent; border: none; border-radius: 6px; "
               "min-height: 0px; padding: 0px; }"
               "QWidget#assistantActions QPushButton:hover { background: rgba(255, 255, 255, 18); }")
        .arg(user_top, user_bottom, QString::fromLatin1(kMuted));
}

QString mic_rest_qss() {
    return QStringLiteral("QPushButton#assistantMic { background: transparent; color: #888888; border: 1px solid "
                          "#333333; border-radius: %1px; padding: 0px; %2 } QPushButton#assistantMic:hover { color: "
                          "white; border-color: #555555; }")
        .arg(COMPOSER_H / 2)
        .arg(chat::composer_box_qss(COMPOSER_H, 1, true));
}

}  // namespace

QString format_chat_timestamp(double ts, bool absolute) { return chat::format_timestamp(ts, absolute); }

CompanionTab::Seams CompanionTab::window_seams(dashboard::PageHost& window) {
    Seams s;
    s.engine = [w = dashboard::HostPtr(&window)]() -> std::shared_ptr<ai::ChatEngine> {
        if (w)
            if (auto e = std::dynamic_pointer_cast<ai::AIEngine>(w->get_ai())) return ai::chat_engine_of(e);
        return nullptr;
    };
    s.review = [&ui = window.ui()](const QString& image, QWidget* parent) {
        return chat::run_review_dialog(ui, image, parent);
    };
    return s;
}

namespace {
CompanionTab::Seams require_seams(CompanionTab::Seams seams) {
    if (!seams.engine) throw std::invalid_argument("the companion tab needs its engine");
    if (!seams.review) throw std::invalid_argument("the companion tab needs its screenshot review");
    return seams;
}
}  // namespace

CompanionTab::CompanionTab(dashboard::PageHost& window, Seams seams, QWidget* parent)
    : QWidget(parent),
      ui_(window.ui()),
      window_(&window),
      config_(window.config()),
      conversation_(window.stores().conversation),
      seams_(require_seams(std::move(seams))) {
    wiring::note("CompanionTab::Seams", seams_);
    setObjectName(QString::fromLatin1(kTabName));
    build();
    bool empty = true;
    try {
        empty = !conversation_ || conversation_->size() == 0;
    } catch (...) {
        log_caught("companion tab: read the conversation");
    }
    if (empty) add_chat_bubble(QString::fromUtf8(kGreeting), false);
    else render_history();
    if (conversation_) {
        connect(conversation_, &ai::ConversationStore::message_added, this, &CompanionTab::on_store_message);
        connect(conversation_, &ai::ConversationStore::cleared, this, &CompanionTab::on_store_cleared);
    }
}

CompanionTab::~CompanionTab() = default;

void CompanionTab::build() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(12);

    auto* top = new QHBoxLayout;
    auto* intro = line(QString::fromLatin1(COMPANION_PAGE_INTRO), "assistantIntro", this, true);
    ps::set_stylesheet(intro, QStringLiteral("QLabel#assistantIntro { color: %1; font-size: 13px; background: "
                                             "transparent; }")
                                  .arg(QString::fromLatin1(theme::TEXT_MUTED)));
    pop_out_ = new QPushButton(QString::fromLatin1(kPopOut), this);
    pop_out_->setObjectName(QStringLiteral("assistantPopOut"));
    pop_out_->setToolTip(QString::fromLatin1(kPopOutTip));
    pop_out_->setCursor(Qt::PointingHandCursor);
    connect(pop_out_, &QPushButton::clicked, this, [this] {
        if (window_) window_->show_chat_widget_now();
    });
    top->addWidget(intro, 1);
    top->addWidget(pop_out_, 0, Qt::AlignTop);
    top->addSpacing(56);
    v->addLayout(top);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("assistantChatScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ps::set_stylesheet(scroll_, QStringLiteral("QScrollArea#assistantChatScroll { background: transparent; border: "
                                               "none; } QScrollArea#assistantChatScroll > QWidget > QWidget { "
                                               "background: transparent; }"));
    column_host_ = new QWidget;
    column_host_->setObjectName(QStringLiteral("assistantChatColumn"));
    column_ = new QVBoxLayout(column_host_);
    column_->setContentsMargins(0, 12, 0, 12);
    column_->setSpacing(16);
    column_->addStretch(1);
    QString user_top = QStringLiteral("#1FD3D3"), user_bottom = QStringLiteral("#14A6A6");
    const QColor accent(theme::BRAND_TEAL());
    if (accent.isValid()) {
        user_top = mixed(accent, 0.10);
        user_bottom = mixed(accent, -0.18);
    }
    ps::set_stylesheet(column_host_, column_qss(user_top, user_bottom));
    const QString muted = QString::fromLatin1(kMuted);
    copy_icon_ = theme::icons::icon_copy(muted, 14);
    quote_icon_ = theme::icons::icon_reply(muted, 14);
    regenerate_icon_ = theme::icons::icon_regenerate(muted, 14);
    try {
        mark_ = theme::icons::pixmap_zuveve_mark_small(16);
    } catch (...) {
        // The header keeps its name without the mark.
    }
    scroll_->setWidget(column_host_);
    v->addWidget(scroll_, 1);

    auto* composer = new QHBoxLayout;
    composer->setSpacing(8);
    mic_ = new QPushButton(this);
    mic_->setObjectName(QStringLiteral("assistantMic"));
    const QIcon mic_icon = theme::icons::icon_mic(QString::fromLatin1(kMicColour), 20);
    mic_->setIcon(mic_icon);
    mic_->setIconSize(QSize(20, 20));
    mic_->setFixedSize(COMPOSER_H, COMPOSER_H);
    mic_->setCursor(Qt::PointingHandCursor);
    mic_->setAccessibleName(QStringLiteral("Voice input"));
    ps::set_stylesheet(mic_, mic_rest_qss());
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("assistantInput"));
    input_->setPlaceholderText(QString::fromLatin1(kTabPlaceholder));
    input_->setFixedHeight(COMPOSER_H);
    ps::set_stylesheet(input_, QStringLiteral("QLineEdit#assistantInput { border-radius: 16px; padding: 0px 14px; %1 }")
                                   .arg(chat::composer_box_qss(COMPOSER_H, 1)));
    send_ = new QPushButton(QStringLiteral("Send"), this);
    send_->setObjectName(QStringLiteral("assistantSend"));
    send_->setCursor(Qt::PointingHandCursor);
    send_->setMinimumWidth(64);
    ps::set_stylesheet(send_, QStringLiteral("QPushButton#assistantSend { border-radius: 16px; padding: 0px 16px; "
                                             "background: %1; color: %2; font-weight: 600; border: none; %3 } "
                                             "QPushButton#assistantSend:disabled { background: rgba(255, 255, 255, "
                                             "20); color: %4; }")
                                  .arg(theme::BRAND_TEAL(), QString::fromLatin1(theme::TEXT_ON_BRAND),
                                       chat::composer_box_qss(COMPOSER_H), QString::fromLatin1(theme::TEXT_MUTED)));
    composer->addWidget(mic_, 0, Qt::AlignBottom);
    composer->addWidget(input_, 1, Qt::AlignBottom);
    composer->addWidget(send_, 0, Qt::AlignBottom);
    v->addLayout(composer);
    connect(input_, &QLineEdit::returnPressed, this, &CompanionTab::send_assistant_message);
    connect(send_, &QPushButton::clicked, this, &CompanionTab::send_assistant_message);

    chat::MicDictation::Hooks mic;
    mic.input_text = [this] { return input_->text(); };
    mic.set_input = [this](const QString& text) {
        input_->setText(text);
        input_->end(false);
    };
    mic.focus_input = [this] { input_->setFocus(); };
    mic.set_placeholder = [this](const QString& text) { input_->setPlaceholderText(text); };
    mic.rest_placeholder = QString::fromLatin1(kTabPlaceholder);
    mic.keep_text_before = false;
    mic.rest_icon = mic_icon;
    mic.rest_stylesheet = mic_rest_qss();
    mic.on_error = [this](const QString& text) { add_chat_bubble(text, false); };
    mic.make_worker = seams_.speech_workers;
    dictation_ = new chat::MicDictation(mic_, config_, std::move(mic), this);
}

// ------------------------------------------------------------------ bubbles

void CompanionTab::insert_row(QWidget* row) {
    column_->addWidget(row);
    const bool shown = window_ && window_->widget().isVisible() && scroll_->isVisible();
    if (shown && !theme::motion::reduce_motion_enabled()) {
        try {
            theme::transitions::fade_in(row, kFadeMs);
        } catch (...) {
            // A row that cannot fade shows at once.
        }
    }
    // One scroll to the end for a run of rows drawn together.
    if (scroll_pending_) return;
    scroll_pending_ = true;
    QTimer::singleShot(kScrollAfterMs, this, [guard = QPointer<CompanionTab>(this)] {
        if (!guard) return;
        guard->scroll_pending_ = false;
        guard->scroll_->verticalScrollBar()->setValue(guard->scroll_->verticalScrollBar()->maximum());
    });
}

void CompanionTab::remove_row_of(QWidget* w) {
    QWidget* row = w;
    while (row && row->parentWidget() != column_host_) row = row->parentWidget();
    if (!row) return;
    column_->removeWidget(row);
    row->hide();
    row->deleteLater();
}

QFrame* CompanionTab::add_chat_bubble(const QString& text, bool is_user, const json& changes, std::optional<double> ts_in) {
    const double ts = ts_in.value_or(orvane::now());
    auto* row = new QWidget(column_host_);
    row->setObjectName(QStringLiteral("assistantRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new QFrame(row);
    bubble->setObjectName(QStringLiteral("assistantBubble"));
    bubble->setProperty(kRoleProp, is_user ? "user" : "assistant");
    bubble->setProperty(kTsProp, ts);
    auto* bl = new QVBoxLayout(bubble);
    bl->setContentsMargins(14, 11, 14, 11);
    bl->setSpacing(6);
    if (!is_user) {
        auto* header = new QWidget(bubble);
        auto* hl = new QHBoxLayout(header);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->setSpacing(7);
        auto* mark = new QLabel(header);
        if (!mark_.isNull()) mark->setPixmap(mark_);
        auto* name = new QLabel(QStringLiteral("Orvane"), header);
        name->setObjectName(QStringLiteral("assistantBubbleName"));
        hl->addWidget(mark);
        hl->addWidget(name);
        hl->addStretch(1);
        bl->addWidget(header);
    }
    if (!text.isEmpty()) {
        auto* label = new QLabel(bubble);
        label->setObjectName(QStringLiteral("assistantText"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setText(text);
        bl->addWidget(label);
    }
    if (changes.is_array() && !changes.empty()) add_changes(bl, bubble, changes);
    if (!is_user && !text.isEmpty() && !drawing_loading_) bl->addWidget(add_action_row(bubble, ts, text));

    int visible = 0;
    try {
        visible = scroll_->viewport()->width();
    } catch (...) {
        visible = 0;
    }
    const int usable = std::max(320, visible > 0 ? visible : 800);
    bubble->setMaximumWidth(std::max(260, usable * 72 / 100));
    bubble->setMinimumWidth(std::min(260, usable));
    if (is_user) h->addStretch(1);
    h->addWidget(bubble);
    if (!is_user) h->addStretch(1);
    insert_row(row);
    return bubble;
}

void CompanionTab::add_changes(QVBoxLayout* into, QWidget* parent, const json& changes) {
    auto* sep = new QFrame(parent);
    sep->setObjectName(QStringLiteral("assistantChangesRule"));
    sep->setFixedHeight(1);
    into->addSpacing(4);
    into->addWidget(sep);
    into->addSpacing(4);
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("assistantChanges"));
    auto* bv = new QVBoxLayout(block);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(4);
    into->addWidget(block);

    // The dispatcher normalises and annotates its own copy; the lines are
    // read from the records after the apply, when what they name is in place.
    json records = changes;
    QPointer<QWidget> guard(block);
    const auto draw = [this, guard, records](bool ok, const std::vector<std::string>& missed, const std::string& error) {
        if (!guard) return;
        auto* rows = static_cast<QVBoxLayout*>(guard->layout());
        QString header = QString::fromUtf8(kApplied);
        const char* outcome = "applied";
        if (!ok) {
            header = QString::fromUtf8(kFailedToApply);
            outcome = "failed";
        } else if (!missed.empty()) {
            header = QString::fromUtf8(kAppliedExcept);
            outcome = "missed";
        }
        QLabel* head = line(header, "assistantChangesHeader", guard);
        head->setProperty("outcome", QString::fromLatin1(outcome));
        rows->addWidget(head);
        const MissionStore* missions = window_ ? window_->stores().mission_store : nullptr;
        for (const json& c : records) {
            std::string text;
            try {
                text = format_change(c, config_, missions);
            } catch (...) {
                text = chat::value_text(c, true);
            }
            rows->addWidget(line(QStringLiteral("  \u2022 ") + qs(text), "assistantChangeLine", guard, true));
        }
        for (const std::string& m : missed) {
            rows->addWidget(line(QStringLiteral("  ") + qs(m), "assistantMissedLine", guard, true));
        }
        if (!ok) {
            rows->addWidget(line(QStringLiteral("  ") + qs(error), "assistantFailureLine", guard, true));
        }
    };
    if (!window_) {
        draw(false, {}, companion::kNothingApplied);
        return;
    }
    try {
        // Under the tab's own source, which no person confirmed: a change
        // that loosens a rule or privacy still asks first.  A list handed
        // over while another waits on a question is drawn once it ran.
        window_->dispatcher().submit_ai_changes(changes, change_sources::COMPANION_TAB,
                                                [draw](const ApplyResult& r) {
                                                    std::vector<std::string> missed;
                                                    for (const std::string& m : r.missed)
                                                        if (!QString::fromStdString(m).trimmed().isEmpty())
                                                            missed.push_back(m);
                                                    draw(r.ok, missed, r.error);
                                                });
    } catch (const std::exception& e) {
        log_caught("companion tab: apply");
        draw(false, {}, e.what());
    } catch (...) {
        log_caught("companion tab: apply");
        draw(false, {}, companion::kNothingApplied);
    }
}

QWidget* CompanionTab::add_action_row(QFrame* bubble, double ts, const QString& drawn_text) {
    auto* row = new QWidget(bubble);
    row->setObjectName(QStringLiteral("assistantActions"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    h->setSpacing(2);
    const auto button = [&](const QIcon& icon, const char* tip, const char* name) {
        return chat::add_bubble_action_button(row, h, icon, tip, name);
    };
    QPointer<QFrame> guard(bubble);
    const auto text_of = [guard, drawn_text] {
        const QString t = guard ? bubble_text(guard) : QString();
        return t.isEmpty() ? drawn_text : t;
    };
    connect(button(copy_icon_, "Copy message", "assistantCopy"), &QPushButton::clicked, this,
            [this, text_of] { copy_assistant_text(text_of()); });
    connect(button(quote_icon_, "Quote in reply", "assistantQuote"), &QPushButton::clicked,
            this, [this, text_of] { quote_assistant_text(text_of()); });
    connect(button(regenerate_icon_, "Regenerate response", "assistantRegenerate"),
            &QPushButton::clicked, this, [this, guard] {
                if (guard) regenerate_assistant_from(guard);
            });
    h->addStretch(1);
    auto* time = new QLabel(format_chat_timestamp(ts), row);
    time->setObjectName(QStringLiteral("assistantTime"));
    time->setToolTip(format_chat_timestamp(ts, true));
    h->addWidget(time);
    return row;
}

QString CompanionTab::bubble_text(const QWidget* bubble) { return chat::bubble_words(bubble); }

QList<QFrame*> CompanionTab::bubbles() const {
    QList<QFrame*> out;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* row = column_->itemAt(i)->widget();
        if (!row) continue;
        if (auto* b = row->findChild<QFrame*>(QStringLiteral("assistantBubble"), Qt::FindDirectChildrenOnly)) out << b;
    }
    return out;
}

QStringList CompanionTab::transcript() const {
    QStringList out;
    for (QFrame* b : bubbles()) {
        const QString text = bubble_text(b);
        if (!text.isEmpty()) out << b->property(kRoleProp).toString() + QStringLiteral(": ") + text;
    }
    return out;
}

// ------------------------------------------------------------ the store

void CompanionTab::render_history() {
    if (!conversation_) return;
    try {
        for (const json& m : conversation_->recent(kShownMessages))
            add_chat_bubble(qs(str_of(m, "content")), str_of(m, "role") == "user", json(), ts_of(m));
    } catch (...) {
        log_caught("companion tab: draw the conversation");
    }
}

void CompanionTab::on_store_message(const json& message) {
    add_chat_bubble(qs(str_of(message, "content")), str_of(message, "role") == "user", json(), ts_of(message));
}

void CompanionTab::on_store_cleared() {
    while (column_->count() > 1) {
        QLayoutItem* item = column_->takeAt(1);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    loading_ = nullptr;
    render_history();
}

// ------------------------------------------------------------------ a turn

std::shared_ptr<ai::ChatEngine> CompanionTab::engine() const {
    try {
        return seams_.engine();
    } catch (...) {
        log_caught("companion tab: engine");
    }
    return nullptr;
}

json CompanionTab::build_assistant_context() const {
    json context = json::object();
    if (!window_ || !window_->monitor()) return context;
    try {
        const std::shared_ptr<monitor::WindowMonitor> m = monitor::window_monitor_of(window_->monitor());
        if (!m) return context;
        if (const auto app = m->last_app(); app && !app->empty()) {
            context["app"] = *app;
            const auto timers = m->app_timers();
            const auto it = timers.find(*app);
            context["time_spent_minutes"] = it != timers.end() ? it->second / 60.0 : 0.0;
        }
        try {
            context["running_apps"] = m->visible_apps();
        } catch (...) {
            // Left out when the list cannot be read.
        }
    } catch (...) {
        log_caught("companion tab: activity context");
    }
    return context;
}

json CompanionTab::turn_history(const QString& text) const {
    json history = json::array();
    if (!conversation_) {
        history.push_back(json{{"role", "user"}, {"content", text.toStdString()}});
        return history;
    }
    try {
        for (const json& m : conversation_->for_api(kTurnHistory))
            history.push_back(json{{"role", str_of(m, "role")}, {"content", str_of(m, "content")}});
    } catch (...) {
        log_caught("companion tab: history");
    }
    // The request ends at the person's message, whatever another surface
    // stored in the meantime.
    while (!history.empty() && str_of(history.back(), "role") != "user") history.erase(history.end() - 1);
    return history;
}

void CompanionTab::send_assistant_message() {
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    run_turn(text, true);
}

void CompanionTab::run_turn(const QString& text, bool store) {
    std::shared_ptr<ai::ChatEngine> eng = engine();
    bool serves = false;
    try {
        serves = eng && eng->can_serve();
    } catch (...) {
        log_caught("companion tab: can the engine serve");
    }
    if (!serves) {
        add_chat_bubble(QString::fromUtf8(ai::NO_MODEL_SET_UP), false);
        return;
    }
    if (turn_open_) return;
    input_->clear();
    if (dictation_) dictation_->mark_sent();
    send_->setEnabled(false);
    turn_open_ = true;
    if (store) {
        if (conversation_) {
            try {
                conversation_->add("user", text.toStdString());  // its signal draws the bubble
            } catch (...) {
                log_caught("companion tab: store the message");
            }
        } else {
            add_chat_bubble(text, true);
        }
    }
    // The history is taken before the review's dialog runs its own loop.
    json history = turn_history(text);
    const json context = build_assistant_context();
    companion::ChatTurn request;
    try {
        request.reviewed_screenshot =
            chat::review_screenshot(eng.get(), *config_, context, seams_.review,
                                    this);
    } catch (...) {
        log_caught("companion tab: screenshot review");
    }
    drawing_loading_ = true;
    loading_ = add_chat_bubble(QString::fromLatin1(kThinking), false)->parentWidget();
    drawing_loading_ = false;

    request.engine = eng;
    request.history = std::move(history);
    request.context = context;
    request.config = companion::ChatTurn::config_copy(config_);
    request.confirmation = ai::ChangeConfirmation::AppliedAtOnce;
    try {
        if (auto* profiles = window_ ? dynamic_cast<ai::ProfileStore*>(window_->stores().profile_store) : nullptr) {
            request.profile = profiles->profile();
            request.memory = profiles->memory("active");
        }
    } catch (...) {
        log_caught("companion tab: read the profile");
    }
    try {
        if (MissionStore* missions = window_ ? window_->stores().mission_store : nullptr) {
            if (auto day = missions->today_mission()) request.today_mission = day->to_json();
            const DailyStats s = missions->today_stats();
            request.today_stats = json{{"focused_minutes", s.focused_minutes},
                                       {"distracted_minutes", s.distracted_minutes},
                                       {"nudges_sent", s.nudges_sent},
                                       {"tasks_completed", s.tasks_completed}};
            json events = json::array();
            for (const ActivityEvent& e : missions->today_events(10))
                events.push_back({{"app_name", e.app_name},
                                  {"window_title", e.window_title},
                                  {"classification", e.classification},
                                  {"notes", e.notes}});
            request.recent_activity = std::move(events);
        }
    } catch (...) {
        log_caught("companion tab: read the day");
    }

    auto* worker = new companion::AssistantWorker(std::move(request));
    const int id = ++turn_id_;
    connect(worker, &companion::AssistantWorker::result_ready, this, [this, id](const json& result) {
        if (id == turn_id_) on_result(result);
    });
    connect(worker, &companion::AssistantWorker::error_occurred, this, [this, id](const QString& message) {
        if (id == turn_id_) on_error(message);
    });
    connect(worker, &QThread::finished, this, [this, id] {
        if (id != turn_id_) return;
        turn_open_ = false;
        send_->setEnabled(true);
    });
    companion::start_worker(worker);
}

void CompanionTab::remove_loading() {
    if (loading_) remove_row_of(loading_);
    loading_ = nullptr;
}

void CompanionTab::on_result(const json& result) {
    remove_loading();
    const QString summary = qs(str_of(result, "summary"));
    json changes = result.is_object() ? result.value("changes", json::array()) : json::array();
    if (!changes.is_array()) changes = json::array();
    if (conversation_) {
        try {
            conversation_->add("assistant", summary.toStdString());
        } catch (...) {
            log_caught("companion tab: store the reply");
        }
        if (!changes.empty()) add_chat_bubble(QString(), false, changes);
    } else {
        add_chat_bubble(summary, false, changes);
    }
}

void CompanionTab::on_error(const QString& message) {
    remove_loading();
    // The failure in words the person can act on, never the raw text.
    add_chat_bubble(QStringLiteral("Error: ") + friendly_error(message, {}, config_), false);
}

// ------------------------------------------------------------ bubble actions

void CompanionTab::copy_assistant_text(const QString& text) {
    if (text.isEmpty()) return;
    try {
        QClipboard* cb = QGuiApplication::clipboard();
        if (!cb) return;
        cb->setText(text);
    } catch (...) {
        return;
    }
    if (window_) window_->show_saved_toast_text(QString::fromUtf8(chat::kCopied));
}

void CompanionTab::quote_assistant_text(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    input_->setText(chat::quote_into(text, input_->text()));
    input_->setFocus(Qt::OtherFocusReason);
    input_->end(false);
}

void CompanionTab::regenerate_assistant_from(QWidget* bubble) {
    if (!conversation_) {
        const QString title = QString::fromLatin1(kRegenerateBoxTitle), text = QString::fromLatin1(kRegenerateNeedsStore);
        ui_.alert(this, title, controls::plain_html(text));
        return;
    }
    if (turn_open_) return;
    const QString text = bubble_text(bubble);
    if (text.isEmpty()) return;
    std::vector<json> all;
    try {
        all = conversation_->all();
    } catch (...) {
        log_caught("companion tab: read the conversation");
        return;
    }
    int at = -1;
    for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
        if (str_of(all[i], "role") == "assistant" && qs(str_of(all[i], "content")) == text) {
            at = i;
            break;
        }
    if (at < 0) return;
    const int after = static_cast<int>(all.size()) - 1 - at;
    if (after > 0) {
        const QString title = QString::fromLatin1(chat::kRegenerateTitle);
        const QString ask = QString::fromLatin1(chat::kRegenerateAsk).arg(after);
        bool yes = false;
        try {
            yes = ui_.confirm(this, title, controls::plain_html(ask), QStringLiteral("Yes"), QStringLiteral("No"),
                                      false, true);
        } catch (...) {
            log_caught("companion tab: regenerate question");
        }
        if (!yes) return;
    }
    int user_at = -1;
    for (int i = at - 1; i >= 0; --i)
        if (str_of(all[i], "role") == "user") {
            user_at = i;
            break;
        }
    if (user_at < 0) return;
    conversation_->truncate_to(user_at + 1);  // its cleared signal redraws both surfaces
    const QString prompt = qs(str_of(all[user_at], "content"));
    if (prompt.trimmed().isEmpty()) return;
    run_turn(prompt, false);
    input_->clear();
}

// ------------------------------------------------------------ the window

QWidget* make_assistant_tab(dashboard::PageHost& window) {
    return new CompanionTab(window, CompanionTab::window_seams(window));
}

CompanionTab* companion_tab_of(dashboard::PageHost& window) {
    return window.widget().findChild<CompanionTab*>(QString::fromLatin1(kTabName));
}

}  // namespace orvane::gui::companion_pages
