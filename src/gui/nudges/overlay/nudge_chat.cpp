#include "gui/nudges/overlay/nudge_chat.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <stdexcept>

#include "ai/change_words.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "ai/safe_settings.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/mission_store.h"
#include "data/triggered_nudges.h"
#include "gui/companion_chat/companion/chat_workers.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/nudges/overlay/text_helpers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/icons.h"
#include "gui/theme/motion.h"
#include "gui/theme/transitions.h"
#include "gui/theme/palettes.h"
#include "monitor/nudge_reasoning.h"

namespace orvane::gui::overlay {

namespace {

using theme::palettes::set_stylesheet;

std::atomic<int>& live_workers() {
    static std::atomic<int> n{0};
    return n;
}

QString value_as_text(const json& v) {
    if (v.is_string()) return qs(v.get<std::string>());
    if (v.is_null()) return {};
    return qs(v.dump());
}

// The actions that loosen a rule, allow something or pause the watching.
QPushButton* icon_button(const QIcon& icon, const QString& tip, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(14, 14));
    b->setFixedSize(24, 24);
    b->setFlat(true);
    b->setToolTip(surfaces::plain_tip(tip));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    set_stylesheet(b, QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 6px; }"
                                     "QPushButton:hover { background: rgba(255, 255, 255, 18); }"));
    return b;
}

}  // namespace

int live_chat_workers() { return live_workers().load(); }

QString describe_change(const json& change, const ConfigManager* config) {
    const std::string action = get_str(change, "action");
    try {
        if (action == "add_triggered_nudge") {
            std::string show_as = get_str(change, "_show_as");
            if (show_as.empty()) show_as = config ? triggered_nudges::show_as_for_change(change, *config) : "nudge";
            return qs(triggered_nudges::label(change, show_as));
        }
        const std::string rule = change_words::rule_change(change, config);
        if (!rule.empty()) return qs(rule);
    } catch (...) {
        log_caught("nudge chat: describe change");
    }
    QString name = action.empty() ? QStringLiteral("change") : qs(action).replace(QLatin1Char('_'), QLatin1Char(' '));
    for (const char* key : {"title", "value", "content", "text"}) {
        if (!change.is_object() || !change.contains(key)) continue;
        const QString detail = value_as_text(change[key]).trimmed();
        if (!detail.isEmpty()) return name + QStringLiteral(": ") + detail.left(60);
    }
    return name;
}

bool change_needs_a_question(const json& change) { return safe_settings::is_loosening(change); }

json cap_model_locks(json changes) {
    if (!changes.is_array()) return changes;
    for (json& c : changes) {
        if (!c.is_object() || !c.contains("lock") || !c["lock"].is_number()) continue;
        if (c["lock"].get<double>() > CHAT_MODEL_LOCK_MAX_S) c["lock"] = CHAT_MODEL_LOCK_MAX_S;
    }
    return changes;
}

// ------------------------------------------------------------- the chat

NudgeChat::NudgeChat(OverlayWindow* card, std::shared_ptr<ai::ChatEngine> engine)
    : QObject(card), card_(card), engine_(std::move(engine)) {}

NudgeChat* NudgeChat::enter(OverlayWindow* card, std::shared_ptr<ai::ChatEngine> engine) {
    if (!card || !engine || card->property("chatActive").toBool()) return nullptr;
    card->setProperty("chatActive", true);
    auto* chat = new NudgeChat(card, std::move(engine));
    QPointer<NudgeChat> guard(chat);
    auto after_fade = [guard] {
        if (!guard || !guard->card_) return;
        OverlayWindow* c = guard->card_;
        if (c->badge()) c->badge()->hide();
        if (c->badge_dot()) c->badge_dot()->hide();
        if (c->message_label()) c->message_label()->hide();
        if (c->reasons_panel()) c->reasons_panel()->hide();
        guard->build();
        QWidget* area = c->action_area();
        area->show();
        if (!theme::motion::reduce_motion_enabled())
            theme::transitions::fade_in(area, theme::transitions::DURATION_SLOW);
    };
    if (theme::motion::reduce_motion_enabled()) {
        after_fade();
    } else {
        // The message's fade decides when the chat is built; the badge and
        // the message are hidden then.
        namespace tr = theme::transitions;
        if (card->badge()) tr::fade_out(card->badge(), tr::DURATION_NORMAL);
        if (card->badge_dot()) tr::fade_out(card->badge_dot(), tr::DURATION_NORMAL);
        tr::fade_out(card->action_area(), tr::DURATION_NORMAL);
        if (card->message_label())
            tr::fade_out(card->message_label(), tr::DURATION_NORMAL, after_fade);
        else
            after_fade();
    }
    return chat;
}

void NudgeChat::build() {
    OverlayWindow* c = card_;
    QVBoxLayout* area = c->take_action_area();
    const int max_h = c->card_budget().max_card_h;
    const int cap = max_h > 0 ? std::max(140, std::min(380, max_h - 200)) : 380;

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("nudgeChatScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setMinimumHeight(std::min(300, cap));
    scroll_->setMaximumHeight(cap);
    set_stylesheet(scroll_, QStringLiteral(
                                "QScrollArea { background: rgba(10, 13, 19, 130); border: 1px solid rgba(255, 255, "
                                "255, 10); border-radius: 14px; }"
                                "QScrollBar:vertical { width: 8px; margin: 4px 2px; background: transparent; }"
                                "QScrollBar::handle:vertical { background: #323848; border-radius: 4px; min-height: "
                                "30px; } QScrollBar::handle:vertical:hover { background: #3f4659; }"
                                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    column_host_ = new QWidget;
    column_host_->setAttribute(Qt::WA_TranslucentBackground);
    set_stylesheet(column_host_, QStringLiteral("background: transparent;"));
    column_ = new QVBoxLayout(column_host_);
    column_->setContentsMargins(14, 14, 14, 14);
    column_->setSpacing(12);
    column_->addStretch(1);
    scroll_->setWidget(column_host_);
    area->addWidget(scroll_);
    // A bubble's wrapped height is known only after layout: each growth of
    // the range scrolls the newest bubble fully into view, until the person
    // scrolls themselves.
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (follow_ && scroll_) scroll_->verticalScrollBar()->setValue(max);
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this] {
        if (scroll_) follow_ = scroll_->verticalScrollBar()->value() >= scroll_->verticalScrollBar()->maximum();
    });
    scroll_->viewport()->installEventFilter(this);

    auto* input = new QHBoxLayout();
    input->setSpacing(8);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("nudgeChatField"));
    field_->setPlaceholderText(QString::fromUtf8(CHAT_PLACEHOLDER));
    field_->setFixedHeight(42);
    set_stylesheet(field_, QStringLiteral("QLineEdit { background: #161B23; color: #F5F7FA; border: 1px solid #2a3045; "
                                          "border-radius: 21px; padding: 0 18px; font-size: 14px; "
                                          "selection-background-color: #18C8C8; }"
                                          "QLineEdit:focus { border-color: #18C8C8; }"));
    send_ = new QPushButton(QStringLiteral("Send"));
    send_->setObjectName(QStringLiteral("nudgeChatSend"));
    send_->setFixedHeight(42);
    send_->setMinimumWidth(80);
    send_->setCursor(Qt::PointingHandCursor);
    set_stylesheet(send_, QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
                                         "#2ed8d8, stop:1 #18C8C8); color: #0F1115; border: none; border-radius: 21px; "
                                         "padding: 0 22px; font-size: 13px; font-weight: 700; }"
                                         "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 #3de5e5, stop:1 #20d0d0); }"));
    input->addWidget(field_, 1);
    input->addWidget(send_);
    area->addLayout(input);
    connect(field_, &QLineEdit::returnPressed, this, &NudgeChat::send);
    connect(send_, &QPushButton::clicked, this, &NudgeChat::send);

    auto* dismiss = new QHBoxLayout();
    dismiss->setSpacing(8);
    const json& rec = c->record();
    const bool block_warning = rec.is_object() && rec.contains("block_countdown") &&
                               get_str(rec["block_countdown"], "phase") == "warning";
    bool snooze_ok = true;
    try {
        snooze_ok = nudge_reasoning().allows_snooze(get_str(rec, "kind"));
    } catch (...) {
        log_caught("nudge chat: snooze question");
        snooze_ok = true;
    }
    if (c->severity() == QLatin1String("warn") && snooze_ok && !block_warning) {
        snooze_ = c->make_button(QStringLiteral("Snooze %1m").arg(c->inputs().snooze_minutes),
                                 QString::fromLatin1(theme::BG_CARD), QString::fromLatin1(theme::TEXT_SECONDARY));
        snooze_->setObjectName(QStringLiteral("nudgeChatSnooze"));
        dismiss->addWidget(snooze_);
        connect(snooze_, &QPushButton::clicked, this, [this] {
            if (card_) card_->answer(QStringLiteral("snooze"));
        });
    }
    dismiss->addStretch(1);
    // The card's own primary look, dark ink on the accent.
    back_ = c->make_button(QString::fromLatin1(CHAT_BACK_TO_WORK), theme::BRAND_TEAL(),
                           QString::fromLatin1(theme::TEXT_ON_BRAND));
    back_->setObjectName(QStringLiteral("nudgeChatBack"));
    dismiss->addWidget(back_);
    area->addLayout(dismiss);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (card_) card_->answer(QStringLiteral("stop"));
    });
    c->set_primary(back_);
    c->refit();

    add_bubble(c->message_text(), false);
    if (auto* conv = c->inputs().conversation) {
        try {
            conv->add("assistant", c->message_text().toStdString());
        } catch (...) {
            log_caught("nudge chat: store the card's message");
        }
    }
    field_->setFocus(Qt::OtherFocusReason);
}

QStringList NudgeChat::transcript() const {
    QStringList out;
    if (!column_) return out;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* row = column_->itemAt(i)->widget();
        if (!row) continue;
        auto* bubble = row->findChild<QFrame*>(QStringLiteral("chatBubble"));
        if (!bubble) continue;
        auto* label = bubble->findChild<QLabel*>(QStringLiteral("chatText"));
        out << bubble->property("zuveve_role").toString() + QStringLiteral(": ") + (label ? label->text() : QString());
    }
    return out;
}

void NudgeChat::fit_bubbles() {
    if (!scroll_ || !column_) return;
    const QMargins m = column_->contentsMargins();
    const int width = scroll_->viewport()->width() - m.left() - m.right();
    if (width <= 0) return;
    const int most = std::max(200, static_cast<int>(width * BUBBLE_SHARE));
    for (auto* bubble : column_host_->findChildren<QFrame*>(QStringLiteral("chatBubble"))) {
        // A wrapping label asks for a narrow guess of a width: the bubble
        // takes the width its longest line wants, up to the share.
        int natural = 0;
        if (auto* label = bubble->findChild<QLabel*>(QStringLiteral("chatText"))) {
            label->ensurePolished();
            const QFontMetrics fm(label->font());
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                natural = std::max(natural, fm.horizontalAdvance(line));
        }
        const QMargins pad = bubble->layout() ? bubble->layout()->contentsMargins() : QMargins();
        const int want = std::min(most, natural + pad.left() + pad.right() + 4);
        if (bubble->maximumWidth() != most) bubble->setMaximumWidth(most);
        if (bubble->minimumWidth() != want) bubble->setMinimumWidth(want);
    }
}

bool NudgeChat::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the scroll area is being torn down its viewport
    // still sends events here, and the area is no longer one to ask.
    if (event->type() == QEvent::Resize && scroll_ && watched == scroll_->viewport()) fit_bubbles();
    return QObject::eventFilter(watched, event);
}

void NudgeChat::scroll_to_bottom() {
    follow_ = true;
    QPointer<QScrollArea> s(scroll_);
    QTimer::singleShot(40, this, [s] {
        if (s) s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
    });
}

QFrame* NudgeChat::add_bubble(const QString& text, bool is_user) {
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    set_stylesheet(row, QStringLiteral("background: transparent;"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new QFrame(row);
    bubble->setObjectName(QStringLiteral("chatBubble"));
    bubble->setProperty("zuveve_role", is_user ? QStringLiteral("user") : QStringLiteral("assistant"));
    bubble->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    set_stylesheet(bubble,
                   is_user ? QStringLiteral("QFrame#chatBubble { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 #1FD3D3, stop:1 #14A6A6); border-radius: 18px; border: 1px solid "
                                            "rgba(255, 255, 255, 22); } QLabel { color: white; background: transparent; }")
                           : QStringLiteral("QFrame#chatBubble { background: #2C334A; border-radius: 18px; border: 1px "
                                            "solid rgba(255, 255, 255, 14); } QLabel { color: #F5F7FA; background: "
                                            "transparent; }"));
    auto* v = new QVBoxLayout(bubble);
    v->setContentsMargins(14, 11, 14, 11);
    v->setSpacing(6);
    if (!is_user) {
        auto* head = new QHBoxLayout();
        head->setSpacing(7);
        auto* mark = new QLabel(bubble);
        mark->setPixmap(theme::icons::pixmap_zuveve_mark_small(16));
        head->addWidget(mark);
        auto* name = new QLabel(QStringLiteral("Orvane"), bubble);
        set_stylesheet(name, QStringLiteral("color: #A7ADB8; font-size: 11px; font-weight: 600; letter-spacing: 0.4px;"));
        head->addWidget(name);
        head->addStretch(1);
        v->addLayout(head);
    }
    auto* label = new QLabel(bubble);
    label->setObjectName(QStringLiteral("chatText"));
    label->setTextFormat(Qt::PlainText);  // the companion's words and the person's are never markup
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    set_stylesheet(label, QStringLiteral("font-size: 14px; line-height: 1.55;"));
    v->addWidget(label);
    if (!is_user && !text.isEmpty()) {
        auto* actions = new QHBoxLayout();
        actions->setContentsMargins(0, 4, 0, 0);
        actions->setSpacing(2);
        const QString tint = QStringLiteral("#A7ADB8");
        auto* copy = icon_button(theme::icons::icon_copy(tint, 14), QStringLiteral("Copy message"), bubble);
        auto* quote_b = icon_button(theme::icons::icon_reply(tint, 14), QStringLiteral("Quote in reply"), bubble);
        auto* regen = icon_button(theme::icons::icon_regenerate(tint, 14), QStringLiteral("Regenerate response"), bubble);
        copy->setObjectName(QStringLiteral("chatCopy"));
        quote_b->setObjectName(QStringLiteral("chatQuote"));
        regen->setObjectName(QStringLiteral("chatRegenerate"));
        actions->addWidget(copy);
        actions->addWidget(quote_b);
        actions->addWidget(regen);
        actions->addStretch(1);
        v->addLayout(actions);
        connect(copy, &QPushButton::clicked, this, [text] {
            if (auto* cb = QApplication::clipboard()) cb->setText(text);
        });
        connect(quote_b, &QPushButton::clicked, this, [this, text] { quote(text); });
        connect(regen, &QPushButton::clicked, this, [this, bubble] { regenerate(bubble); });
    }
    if (is_user) {
        h->addStretch(1);
        h->addWidget(bubble);
    } else {
        h->addWidget(bubble);
        h->addStretch(1);
    }
    column_->insertWidget(column_->count() - 1, row);
    fit_bubbles();
    scroll_to_bottom();
    return bubble;
}

void NudgeChat::remove_loading() {
    if (!loading_) return;
    QWidget* row = loading_->parentWidget();
    column_->removeWidget(row);
    row->deleteLater();
    loading_ = nullptr;
}

void NudgeChat::send() {
    if (!card_ || !field_) return;
    const QString text = field_->text().trimmed();
    if (text.isEmpty() || busy_) return;
    field_->clear();
    add_bubble(text, true);
    const CardInputs& in = card_->inputs();
    companion::ChatTurn req;
    req.engine = engine_;
    req.confirmation = ai::ChangeConfirmation::Offer;
    try {
        if (in.conversation) {
            in.conversation->add("user", text.toStdString());
            req.history = json::array();
            for (const json& m : in.conversation->for_api(CHAT_HISTORY))
                req.history.push_back(json{{"role", get_str(m, "role")}, {"content", get_str(m, "content")}});
        } else {
            req.history = json::array({json{{"role", "assistant"}, {"content", card_->message_text().toStdString()}},
                                       json{{"role", "user"}, {"content", text.toStdString()}}});
        }
        req.context = json::object();
        // A copy of the configuration taken under its lock: the worker
        // never reads the live tree.
        req.config = companion::ChatTurn::config_copy(in.config);
        req.profile = in.profile ? in.profile->profile() : json::object();
        req.memory = in.profile ? in.profile->memory("active") : json::array();
        req.today_mission = json();
        if (in.missions)
            if (auto day = in.missions->today_mission()) req.today_mission = day->to_json();
    } catch (...) {
        log_caught("nudge chat: gather the turn");
    }
    loading_ = add_bubble(QStringLiteral("\u2026"), false);
    busy_ = true;
    // The worker outlives the card: the live set owns it until it has
    // finished, and a reply for a card that closed meanwhile is not
    // delivered (the connections go with this chat).
    auto* worker = new companion::ChatWorker(std::move(req));
    connect(worker, &companion::ChatWorker::result_ready, this, &NudgeChat::on_reply);
    connect(worker, &companion::ChatWorker::error_occurred, this, &NudgeChat::on_error);
    ++live_workers();
    connect(worker, &QThread::finished, worker, [] { --live_workers(); });
    companion::start_worker(worker);
}

void NudgeChat::on_reply(const json& result) {
    busy_ = false;
    if (!card_ || !column_) return;
    remove_loading();
    QString reply = qs(get_str(result, "reply")).trimmed();
    if (reply.isEmpty()) reply = QString::fromLatin1(CHAT_NO_REPLY);
    add_bubble(reply, false);
    if (auto* conv = card_->inputs().conversation) {
        try {
            conv->add("assistant", reply.toStdString());
        } catch (...) {
            log_caught("nudge chat: store the reply");
        }
    }
    const json changes = result.is_object() && result.contains("changes") ? result["changes"] : json();
    const bool must_ask = result.is_object() && result.value("changes_need_confirmation", json(false)) == json(true);
    if (changes.is_array() && !changes.empty()) handle_changes(changes, must_ask);
}

void NudgeChat::on_error(const QString& error) {
    busy_ = false;
    if (!card_ || !column_) return;
    remove_loading();
    add_bubble(QString::fromLatin1(CHAT_ERROR) + error, false);
}

QString NudgeChat::change_lines(const json& changes) const {
    QStringList lines;
    const ConfigManager* config = card_ ? card_->inputs().config : nullptr;
    for (std::size_t i = 0; i < changes.size() && i < static_cast<std::size_t>(CHAT_CHANGE_LINES); ++i)
        lines << QStringLiteral("\u2022 ") + describe_change(changes[i], config);
    return lines.join(QLatin1Char('\n'));
}

void NudgeChat::handle_changes(const json& proposed, bool must_ask) {
    const json changes = cap_model_locks(proposed);
    if (!card_->inputs().apply_changes) {
        add_bubble(QString::fromLatin1(CHAT_NOT_WIRED), false);
        return;
    }
    std::string mode = "confirm";
    if (const ConfigManager* config = card_->inputs().config)
        mode = qs(settings::ai_action_mode.get(*config)).trimmed().toLower().toStdString();
    bool ask = must_ask || mode != "auto";
    for (const json& c : changes)
        if (change_needs_a_question(c)) ask = true;
    if (!ask) {
        apply_and_report(changes);
        return;
    }
    add_bubble(QString::fromLatin1(CHAT_ASK) + QLatin1Char('\n') + change_lines(changes), false);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("chatProposal"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(46, 0, 12, 6);
    h->setSpacing(8);
    auto* apply = new QPushButton(QStringLiteral("Apply"), row);
    apply->setObjectName(QStringLiteral("chatApply"));
    set_stylesheet(apply, QStringLiteral("QPushButton { background: #18C8C8; color: #0F1115; border: none; border-radius: "
                                         "7px; padding: 6px 16px; font-size: 12px; font-weight: 700; }"
                                         "QPushButton:hover { background: #2FE0E0; }"));
    auto* later = new QPushButton(QStringLiteral("Not now"), row);
    later->setObjectName(QStringLiteral("chatNotNow"));
    set_stylesheet(later, QStringLiteral("QPushButton { background: transparent; color: #9AA0A6; border: 1px solid "
                                         "#3A3A3E; border-radius: 7px; padding: 6px 14px; font-size: 12px; }"
                                         "QPushButton:hover { color: #E8EAED; }"));
    h->addWidget(apply);
    h->addWidget(later);
    h->addStretch(1);
    column_->insertWidget(column_->count() - 1, row);
    connect(apply, &QPushButton::clicked, this, [this, row, changes] {
        row->hide();
        apply_and_report(changes);
    });
    connect(later, &QPushButton::clicked, this, [this, row] {
        row->hide();
        add_bubble(QString::fromLatin1(CHAT_LEFT_ALONE), false);
    });
    scroll_to_bottom();
}

void NudgeChat::apply_and_report(const json& changes) {
    const CardInputs& in = card_->inputs();
    bool ok = false;
    try {
        in.apply_changes(changes);
        ok = true;
        if (in.last_apply_ok) {
            try {
                ok = in.last_apply_ok();
            } catch (...) {
                log_caught("nudge chat: apply result");
            }
        }
    } catch (...) {
        log_caught("nudge chat: apply");
        ok = false;
    }
    add_bubble(ok ? QString::fromUtf8(CHAT_APPLIED) + QLatin1Char('\n') + change_lines(changes)
                  : QString::fromLatin1(CHAT_NOT_APPLIED),
               false);
}

void NudgeChat::quote(const QString& text) {
    if (text.isEmpty() || !field_) return;
    QString snippet = text.size() > 120 ? text.left(117) + QStringLiteral("\u2026") : text;
    snippet.replace(QLatin1Char('\n'), QStringLiteral("\n> "));
    field_->setText(QStringLiteral("> ") + snippet + QStringLiteral("\n\n") + field_->text());
    field_->setFocus(Qt::OtherFocusReason);
    field_->end(false);
}

void NudgeChat::regenerate(QFrame* bubble) {
    try {
        if (!bubble || !column_) return;
        QWidget* row = bubble->parentWidget();
        const int index = column_->indexOf(row);
        if (index < 0) return;
        QString user_text;
        for (int i = index - 1; i >= 0 && user_text.isNull(); --i) {
            QWidget* w = column_->itemAt(i)->widget();
            auto* b = w ? w->findChild<QFrame*>(QStringLiteral("chatBubble")) : nullptr;
            if (b && b->property("zuveve_role").toString() == QLatin1String("user")) {
                auto* l = b->findChild<QLabel*>(QStringLiteral("chatText"));
                user_text = l ? l->text() : QString();
                if (user_text.isNull()) user_text = QStringLiteral("");
            }
        }
        if (user_text.isNull()) return;
        // Every row from the end back to this bubble's own (the stretch stays).
        for (int i = column_->count() - 2; i >= index; --i) {
            QWidget* w = column_->itemAt(i)->widget();
            if (!w) continue;
            if (loading_ && w->isAncestorOf(loading_)) loading_ = nullptr;
            column_->removeWidget(w);
            w->deleteLater();
        }
        field_->setText(user_text);
        if (!busy_) send();
    } catch (...) {
        log_caught("nudge chat: regenerate");
    }
}

}  // namespace orvane::gui::overlay
