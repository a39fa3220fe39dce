#include "gui/day/goal_shape_chat/goal_shape_chat.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ai/goal_draft.h"
#include "ai/goal_engine.h"
#include "core/caught.h"
#include "core/text.h"
#include "data/goal_store.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/day/goal_shape_chat/goal_workers.h"
#include "gui/day/goal_shape_chat/shape_rules.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/privacy.h"

namespace orvane::gui::goal_shape {

namespace tk = theme;

namespace {

QString chat_qss() {
    return QStringLiteral(
               "QDialog#goalShapeChat { background: %1; }"
               "QLabel#shapeHeading { color: %2; font-size: 20px; font-weight: 700; }"
               "QLabel#shapeLead { color: %3; font-size: 13px; }"
               "QScrollArea#shapeScroll { background: %4; border: 1px solid %5; border-radius: 12px; }"
               "QWidget#shapeColumn { background: transparent; }"
               "QLabel#shapeMine { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %6, stop:1 %7); "
               "color: %8; border-radius: 12px; padding: 8px 12px; font-size: 14px; }"
               "QLabel#shapeTheirs { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %9, stop:1 %10); "
               "color: %2; border: 1px solid %5; border-radius: 12px; padding: 8px 12px; font-size: 14px; }"
               "QFrame#shapePlanCard { background: %9; border: 1px solid %11; border-radius: 12px; }"
               "QLabel#shapePlanTop { color: %2; font-size: 15px; font-weight: 700; background: transparent; }"
               "QLabel#shapePlanLine { color: %12; font-size: 13px; background: transparent; }"
               "QLabel#shapeStatus { color: %3; font-size: 12px; }"
               "QLineEdit#shapeAnswer { min-height: 38px; padding: 0 10px; border-radius: 8px; background: %4; "
               "border: 1px solid rgba(255,255,255,0.12); color: %2; }"
               "QLineEdit#shapeAnswer:focus { border: 1px solid %6; }"
               "QPushButton#shapeSend, QPushButton#shapeCreate { background: %6; color: %8; border: none; "
               "border-radius: 8px; padding: 0 18px; min-height: 38px; font-weight: 700; }"
               "QPushButton#shapeSend:disabled, QPushButton#shapeBuild:disabled { background: rgba(255,255,255,0.06); "
               "color: %13; border: 1px solid rgba(255,255,255,0.08); }"
               "QPushButton#shapeBuild { background: transparent; color: %14; border: 1px solid %11; "
               "border-radius: 8px; padding: 0 18px; min-height: 36px; font-weight: 600; }"
               "QPushButton#shapeBuild:hover { background: rgba(24,200,200,0.10); }")
        .arg(QString::fromLatin1(tk::BG_ELEVATED), QString::fromLatin1(tk::TEXT_PRIMARY),
             QString::fromLatin1(tk::TEXT_MUTED), QString::fromLatin1(tk::BG_SURFACE),
             QString::fromLatin1(tk::BORDER_SUBTLE), tk::BRAND_TEAL_HOVER(), tk::BRAND_TEAL_PRESS(),
             QString::fromLatin1(tk::TEXT_ON_BRAND), QString::fromLatin1(tk::BG_CARD))
        .arg(QString::fromLatin1(tk::BG_CARD_HOVER), QString::fromLatin1(tk::DEFAULT_BORDER_BRAND),
             QString::fromLatin1(tk::TEXT_SECONDARY), QString::fromLatin1(tk::TEXT_DISABLED), tk::BRAND_TEAL());
}

}  // namespace

QString companion_html(const QString& markdown) {
    QTextDocument doc;
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                              QTextDocument::MarkdownNoHTML));
    // Images go: a label would fetch what they name (a file, a resource).
    std::vector<std::pair<int, int>> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat()) images.emplace_back(f.position(), f.length());
        }
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        QTextCursor c(&doc);
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    return doc.toHtml();
}

GoalShapeChat::GoalShapeChat(controls::UiPorts& ui, GoalStore* store, std::shared_ptr<ai::GoalEngine> ai,
                             ShapeSeed seed, ShapeContext context, QWidget* parent)
    : QDialog(parent), ui_(ui), store_(store), ai_(std::move(ai)), seed_(std::move(seed)), context_(std::move(context)) {
    setObjectName(QStringLiteral("goalShapeChat"));
    setWindowTitle(QString::fromUtf8(kChatTitle));
    setModal(true);
    setMinimumSize(520, 560);
    theme::palettes::set_stylesheet(this, chat_qss());

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(10);
    auto* heading = new QLabel(QString::fromUtf8(kHeading), this);
    heading->setObjectName(QStringLiteral("shapeHeading"));
    heading->setTextFormat(Qt::PlainText);
    col->addWidget(heading);
    auto* lead = new QLabel(QString::fromUtf8(kLead), this);
    lead->setObjectName(QStringLiteral("shapeLead"));
    lead->setTextFormat(Qt::PlainText);
    lead->setWordWrap(true);
    col->addWidget(lead);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("shapeScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    inner->setObjectName(QStringLiteral("shapeColumn"));
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(8);
    column_->addStretch(1);
    scroll_->setWidget(inner);
    col->addWidget(scroll_, 1);

    status_row_ = new QWidget(this);
    auto* srow = new QHBoxLayout(status_row_);
    srow->setContentsMargins(0, 0, 0, 0);
    srow->setSpacing(8);
    status_ = new QLabel(status_row_);
    status_->setObjectName(QStringLiteral("shapeStatus"));
    status_->setTextFormat(Qt::PlainText);
    srow->addWidget(status_);
    srow->addStretch(1);
    col->addWidget(status_row_);

    answer_row_ = new QWidget(this);
    auto* arow = new QHBoxLayout(answer_row_);
    arow->setContentsMargins(0, 0, 0, 0);
    arow->setSpacing(8);
    answer_ = new QLineEdit(answer_row_);
    answer_->setObjectName(QStringLiteral("shapeAnswer"));
    answer_->setPlaceholderText(QString::fromUtf8(kAnswerPlaceholder));
    answer_->setMinimumHeight(38);
    send_btn_ = new QPushButton(QStringLiteral("Send"), answer_row_);
    send_btn_->setObjectName(QStringLiteral("shapeSend"));
    arow->addWidget(answer_, 1);
    arow->addWidget(send_btn_);
    col->addWidget(answer_row_);

    build_btn_ = new QPushButton(QStringLiteral("Build my plan"), this);
    build_btn_->setObjectName(QStringLiteral("shapeBuild"));
    build_btn_->hide();
    col->addWidget(build_btn_);
    create_btn_ = new QPushButton(QStringLiteral("\u2713  Create these goals"), this);
    create_btn_->setObjectName(QStringLiteral("shapeCreate"));
    create_btn_->hide();
    col->addWidget(create_btn_);
    for (QPushButton* b : {send_btn_, build_btn_, create_btn_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    connect(send_btn_, &QPushButton::clicked, this, &GoalShapeChat::send);
    connect(answer_, &QLineEdit::returnPressed, this, &GoalShapeChat::send);
    connect(build_btn_, &QPushButton::clicked, this, &GoalShapeChat::build_plan);
    connect(create_btn_, &QPushButton::clicked, this, &GoalShapeChat::create_goals);

    const QString first = opening_message(seed_.seed, seed_.horizon, seed_.custom_label, seed_.target_date);
    if (!first.isEmpty()) {
        add_bubble(first, true);
        conversation_.push_back(json{{"role", "user"}, {"content", first.toStdString()}});
    }
    QTimer::singleShot(kFirstTurnDelayMs, this, &GoalShapeChat::ask_coach);
}

GoalShapeChat::~GoalShapeChat() = default;

theme::motion::LoadingShimmer* GoalShapeChat::shimmer() const { return shimmer_.data(); }

void GoalShapeChat::keyPressEvent(QKeyEvent* event) {
    // Return and Enter send (in the field) or do nothing; they never close.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GoalShapeChat::done(int result) {
    closed_ = true;
    QDialog::done(result);
}

QString GoalShapeChat::unavailable_line() const {
    std::string notice;
    try {
        if (ai_) notice = privacy::fully_local_notice(ai_->config());
    } catch (...) {
        log_caught("goal chat: fully local check");
    }
    return notice.empty() ? QString::fromUtf8(kUnreachable) : QString::fromStdString(notice);
}

void GoalShapeChat::set_busy(bool busy, const QString& status) {
    busy_ = busy;
    answer_->setEnabled(!busy);
    send_btn_->setEnabled(!busy);
    build_btn_->setEnabled(!busy);
    if (busy) {
        status_->setText(status);
        if (!shimmer_) {
            shimmer_ = new theme::motion::LoadingShimmer(140, 10, status_row_);
            static_cast<QHBoxLayout*>(status_row_->layout())->insertWidget(1, shimmer_);
        }
    } else {
        status_->clear();
        if (shimmer_) {
            shimmer_->stop();
            shimmer_->deleteLater();
            shimmer_ = nullptr;
        }
    }
}

void GoalShapeChat::ask_coach() {
    if (closed_ || busy_) return;
    set_busy(true, QString::fromUtf8(kThinking));
    std::string situation;
    try {
        if (context_.situation) situation = context_.situation();
    } catch (...) {
        log_caught("goal chat: situation block");
        situation.clear();
    }
    auto* worker = new CoachWorker(ai_, conversation_, context_.profile, context_.today_mission, context_.memories,
                                   situation);
    connect(worker, &CoachWorker::done, this, &GoalShapeChat::on_coach, Qt::QueuedConnection);
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

void GoalShapeChat::on_coach(const QString& reply) {
    if (closed_) return;
    set_busy(false);
    QString text = reply.trimmed();
    if (text.isEmpty()) text = unavailable_line();
    conversation_.push_back(json{{"role", "assistant"}, {"content", text.toStdString()}});
    add_bubble(text, false);
    build_btn_->show();
    answer_->setFocus();
}

void GoalShapeChat::send() {
    if (busy_ || closed_ || !answer_row_->isVisibleTo(this)) return;
    const QString text = answer_->text().trimmed();
    if (text.isEmpty()) return;
    answer_->clear();
    add_bubble(text, true);
    conversation_.push_back(json{{"role", "user"}, {"content", text.toStdString()}});
    ask_coach();
}

void GoalShapeChat::build_plan() {
    if (busy_ || closed_) return;
    set_busy(true, QString::fromUtf8(kBuilding));
    auto* worker = new PlanWorker(ai_, conversation_);
    connect(worker, &PlanWorker::done, this, &GoalShapeChat::on_plan, Qt::QueuedConnection);
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

void GoalShapeChat::on_plan(const json& plan) {
    if (closed_) return;
    set_busy(false);
    if (!plan.is_object() || !plan_has_title(plan)) {
        // Said, not remembered: the conversation goes on as it was.
        const std::string notice = [this] {
            try {
                return ai_ ? privacy::fully_local_notice(ai_->config()) : std::string();
            } catch (...) {
                return std::string();
            }
        }();
        add_bubble(notice.empty() ? QString::fromUtf8(kNoPlan) : QString::fromStdString(notice), false);
        return;
    }
    plan_ = apply_seed(plan, seed_.horizon, seed_.custom_label.toStdString(), seed_.target_date);
    add_bubble(QString::fromUtf8(kPlanIntro), false);
    add_plan_card(plan_);
    build_btn_->hide();
    answer_row_->hide();
    create_btn_->setText(QStringLiteral("\u2713  Create these %1 goals").arg(plan_node_count(plan_)));
    create_btn_->show();
}

void GoalShapeChat::create_goals() {
    if (plan_.is_null() || plan_.empty() || !store_) return;
    try {
        ai::goal_draft::StoreTarget target(*store_);
        created_ = ai::goal_draft::create_plan(target, plan_) > 0;
    } catch (...) {
        log_caught("goal chat: create the plan");
        created_ = false;
    }
    accept();
}

void GoalShapeChat::add_bubble(const QString& text, bool mine) {
    bubbles_ << (mine ? QStringLiteral("me: ") : QStringLiteral("ai: ")) + text;
    auto* label = new QLabel(column_->parentWidget());
    label->setObjectName(mine ? QStringLiteral("shapeMine") : QStringLiteral("shapeTheirs"));
    label->setWordWrap(true);
    label->setMaximumWidth(kBubbleMaxWidth);
    if (mine) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
        label->setTextFormat(Qt::RichText);
        label->setText(companion_html(text));
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        connect(label, &QLabel::linkActivated, label, [this](const QString& link) {
            std::string why;
            if (!ui_.open_link(link.toStdString(), &why)) return;
        });
    }
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    if (mine) row->addStretch(1);
    row->addWidget(label);
    if (!mine) row->addStretch(1);
    column_->insertLayout(column_->count() - 1, row);
    scroll_soon();
}

void GoalShapeChat::add_plan_card(const json& plan) {
    auto* card = new QFrame(column_->parentWidget());
    card->setObjectName(QStringLiteral("shapePlanCard"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(4);
    bool first = true;
    for (const PlanLine& line : plan_lines(plan)) {
        auto* l = new QLabel(line.text, card);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setObjectName(first ? QStringLiteral("shapePlanTop") : QStringLiteral("shapePlanLine"));
        first = false;
        col->addWidget(l);
    }
    column_->insertWidget(column_->count() - 1, card);
    scroll_soon();
}

void GoalShapeChat::scroll_soon() {
    QPointer<QScrollArea> area(scroll_);
    QTimer::singleShot(kScrollDelayMs, this, [area] {
        if (area) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    });
}

}  // namespace orvane::gui::goal_shape
