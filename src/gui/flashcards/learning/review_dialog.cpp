#include "gui/flashcards/learning/review_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "gui/flashcards/learning/card_parts.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::learning {

using theme::palettes::set_stylesheet;

QString review_progress(int done, int left) {
    return QStringLiteral("%1 done \u00b7 %2 to go").arg(done).arg(left);
}

namespace {

QScrollArea* text_scroll(QLabel* label, QWidget* parent) {
    auto* s = new QScrollArea(parent);
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    set_stylesheet(s, QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* holder = new QWidget;
    set_stylesheet(holder, QStringLiteral("background: transparent;"));
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(label);
    col->addStretch(1);
    s->setWidget(holder);
    return s;
}

}  // namespace

LearningReviewDialog::LearningReviewDialog(LearningStore* store, QWidget* parent) : QDialog(parent), store_(store) {
    setWindowTitle(QString::fromLatin1(REVIEW_TITLE));
    setModal(true);
    setMinimumSize(REVIEW_MIN_W, REVIEW_MIN_H);
    setObjectName(QStringLiteral("learningReview"));
    set_stylesheet(this, QStringLiteral("QDialog#learningReview { background: %1; }").arg(QLatin1String(CARD_FILL)));

    if (store_) {
        try {
            for (LearningItem& card : store_->due()) queue_.push_back(std::move(card));
        } catch (const std::exception&) {
            log_caught("review: due cards");
        }
    }

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 20);
    col->setSpacing(14);

    auto* header = new QHBoxLayout();
    header->addWidget(card_label(QString::fromLatin1(REVIEW_TITLE), 18, 700, QStringLiteral("#F5F7FA"), this));
    header->addStretch(1);
    progress_ = card_label(QString(), 12, 400, QStringLiteral("#ACB4C2"), this);
    header->addWidget(progress_);
    col->addLayout(header);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("reviewCard"));
    set_stylesheet(frame, QStringLiteral("QFrame#reviewCard { background: rgba(255, 255, 255, 0.04); "
                                         "border: 1px solid rgba(255, 255, 255, 0.09); border-radius: 12px; }"));
    auto* fcol = new QVBoxLayout(frame);
    fcol->setContentsMargins(18, 16, 18, 16);
    fcol->setSpacing(12);
    front_ = card_label(QString(), 18, 600, QStringLiteral("#F5F7FA"), frame);
    front_->setWordWrap(true);
    front_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fcol->addWidget(text_scroll(front_, frame), 1);
    divider_ = qobject_cast<QFrame*>(card_divider(frame));
    fcol->addWidget(divider_);
    back_ = card_label(QString(), 16, 400, QStringLiteral("#CFD6E0"), frame);
    back_->setWordWrap(true);
    back_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    back_scroll_ = text_scroll(back_, frame);
    fcol->addWidget(back_scroll_, 1);
    col->addWidget(frame, 1);

    show_answer_ = filled_button(QStringLiteral("Show answer"), QStringLiteral("#18C8C8"), 40, this);
    col->addWidget(show_answer_);

    grade_row_ = new QWidget(this);
    auto* row = new QHBoxLayout(grade_row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    again_ = grade_button(QStringLiteral("Again"), GRADE_AGAIN_COLOUR, 40, grade_row_);
    good_ = grade_button(QStringLiteral("Good"), GRADE_GOOD_COLOUR, 40, grade_row_);
    easy_ = grade_button(QStringLiteral("Easy"), GRADE_EASY_COLOUR, 40, grade_row_);
    for (QPushButton* b : {again_, good_, easy_}) row->addWidget(b, 1);
    col->addWidget(grade_row_);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setProperty("secondary", true);
    done_->setCursor(Qt::PointingHandCursor);
    footer->addWidget(done_);
    col->addLayout(footer);

    connect(show_answer_, &QPushButton::clicked, this, &LearningReviewDialog::reveal);
    connect(again_, &QPushButton::clicked, this, [this] { grade(GRADE_AGAIN); });
    connect(good_, &QPushButton::clicked, this, [this] { grade(GRADE_GOOD); });
    connect(easy_, &QPushButton::clicked, this, [this] { grade(GRADE_EASY); });
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);

    next_card();
}

void LearningReviewDialog::set_answer_visible(bool on) {
    divider_->setVisible(on);
    back_scroll_->setVisible(on);
    grade_row_->setVisible(on);
}

void LearningReviewDialog::next_card() {
    set_answer_visible(false);
    if (queue_.empty()) {
        show_done_state();
        return;
    }
    current_ = std::move(queue_.front());
    queue_.pop_front();
    const QString front = QString::fromStdString(current_->front);
    front_->setText(front.isEmpty() ? QString::fromLatin1(REVIEW_BLANK_FRONT) : front);
    back_->setText(back_text(*current_));
    show_answer_->setVisible(true);
    show_answer_->setEnabled(true);
    progress_->setText(review_progress(graded_, static_cast<int>(queue_.size()) + 1));
}

void LearningReviewDialog::reveal() {
    if (!current_) return;
    set_answer_visible(true);
    show_answer_->setVisible(false);
}

void LearningReviewDialog::grade(int quality) {
    if (current_) {
        if (store_) {
            try {
                store_->grade(current_->id, quality);
            } catch (const std::exception&) {
                log_caught("review: grade");
            }
        }
        ++graded_;
    }
    next_card();
}

void LearningReviewDialog::show_done_state() {
    current_.reset();
    front_->setText(QString::fromLatin1(graded_ > 0 ? REVIEW_ALL_DONE : REVIEW_NOTHING_DUE));
    set_answer_visible(false);
    show_answer_->setVisible(false);
    progress_->setText(graded_ > 0 ? QStringLiteral("%1 reviewed").arg(graded_) : QString());
}

}  // namespace orvane::gui::learning
