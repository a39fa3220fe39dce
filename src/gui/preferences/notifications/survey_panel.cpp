#include "gui/preferences/notifications/survey_panel.h"
#include "gui/preferences/notifications/panel_widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/caught.h"
#include "core/survey_client.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::notifications {

namespace tk = theme;

namespace {

QString U(const std::string& s) { return QString::fromStdString(s); }

QString panel_qss() {
    const QString r = QString::number(tk::PANEL_ROW_RADIUS);
    QString q;
    q += QStringLiteral("QLabel#svIntro { color: %1; font-size: 13px; }\n").arg(L(tk::TEXT_SECONDARY));
    q += QStringLiteral("QLabel#svStep { color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.4px; }\n")
             .arg(L(tk::TEXT_FAINT));
    q += QStringLiteral("QLabel#svPrompt { color: %1; font-size: 15px; font-weight: 600; }\n").arg(L(tk::TEXT_PRIMARY));
    q += QStringLiteral("QLabel#svThanks { color: %1; font-size: 13px; }\n").arg(L(tk::TEXT_SECONDARY));
    q += QStringLiteral("QLabel#svScaleLabel { color: %1; font-size: 11px; }\n").arg(L(tk::TEXT_FAINT));
    q += QStringLiteral("QPlainTextEdit#svText { padding: 10px 12px; }\n");
    q += QStringLiteral(
             "QRadioButton#svChoice { color: %1; font-size: 13px; background: transparent; spacing: 8px; "
             "padding: 4px 8px; border-radius: %2px; }\n"
             "QRadioButton#svChoice:hover { color: %3; background: %4; }\n"
             "QRadioButton#svChoice::indicator { width: 12px; height: 12px; border-radius: 7px; "
             "border: 1.5px solid rgba(255, 255, 255, 0.24); background: %5; }\n"
             "QRadioButton#svChoice::indicator:checked { background: %6; border: 1.5px solid %6; "
             "border-radius: 7px; }\n")
             .arg(L(tk::TEXT_SECONDARY), r, L(tk::TEXT_PRIMARY), L(tk::PANEL_ROW_BG_HOVER), L(tk::PANEL_INPUT_BG),
                  tk::BRAND_TEAL());
    q +=
        QStringLiteral(
            "QPushButton#svRating { min-width: 54px; min-height: 36px; font-size: 14px; font-weight: 600; "
            "color: %1; background: %2; border: 1px solid %3; border-radius: %4px; }\n"
            "QPushButton#svRating:hover { background: %5; }\n"
            "QPushButton#svRating:checked { background: rgba(24, 200, 200, 0.16); color: %6; border: 1px solid %7; }\n")
            .arg(L(tk::TEXT_SECONDARY), L(tk::PANEL_ROW_BG), L(tk::PANEL_ROW_BORDER), r, L(tk::PANEL_ROW_BG_HOVER),
                 tk::TEXT_BRAND_SOFT(), tk::BORDER_BRAND());
    q += surfaces::panel_button_qss(QStringLiteral("#svPrimary"), QStringLiteral("#svGhost"));
    return q;
}

}  // namespace

SurveyPanel::SurveyPanel(json survey, Submit on_submit, QWidget* parent)
    : PanelDialog(QString(),
                  {.parent = parent, .card_width = PANEL_WIDTH, .modal = true, .anchor_attr = L(BELL_ANCHOR)}),
      survey_(survey.is_object() ? std::move(survey) : json::object()),
      on_submit_(std::move(on_submit)) {
    setObjectName(QStringLiteral("surveyPanel"));
    const std::string title = get_str(survey_, "title");
    set_panel_title(title.empty() ? L(UNTITLED) : U(title));
    add_card_qss(panel_qss());

    QVBoxLayout* b = body();
    intro_ = panel_label(U(get_str(survey_, "intro")), "svIntro", this, true);
    b->addWidget(intro_);
    step_ = panel_label(QString(), "svStep", this, false);
    b->addWidget(step_);
    prompt_ = panel_label(QString(), "svPrompt", this, true);
    b->addWidget(prompt_);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("svArea"));
    area_layout_ = new QVBoxLayout(area_);
    area_layout_->setContentsMargins(0, 0, 0, 0);
    area_layout_->setSpacing(8);
    b->addWidget(area_);
    thanks_ = panel_label(QString(), "svThanks", this, true);
    thanks_->hide();
    area_layout_->addWidget(thanks_);
    b->addStretch(1);

    skip_ = panel_button(QStringLiteral("Skip"), "svGhost", this);
    next_ = panel_button(QStringLiteral("Next"), "svPrimary", this);
    footer()->addStretch(1);
    footer()->addWidget(skip_);
    footer()->addWidget(next_);
    connect(skip_, &QPushButton::clicked, this, &SurveyPanel::skip);
    connect(next_, &QPushButton::clicked, this, &SurveyPanel::next);

    if (question_count() == 0) {
        // Nothing to answer: straight to the end, with nothing sent.
        index_ = 0;
        show_thanks(L(NOTHING_TO_ANSWER));
        return;
    }
    show_question();
}

int SurveyPanel::question_count() const {
    const auto q = survey_.find("questions");
    return q != survey_.end() && q->is_array() ? static_cast<int>(q->size()) : 0;
}

std::optional<json> SurveyPanel::question() const {
    if (sent_ || thanked_ || index_ >= question_count()) return std::nullopt;
    return survey_["questions"][static_cast<std::size_t>(index_)];
}

void SurveyPanel::clear_answer_area() {
    delete group_;
    group_ = nullptr;
    text_ = nullptr;
    choices_.clear();
    ratings_.clear();
    while (QLayoutItem* item = area_layout_->takeAt(0)) delete item;
    for (QWidget* w : area_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != thanks_) delete w;
    area_layout_->addWidget(thanks_);
}

void SurveyPanel::show_question() {
    clear_answer_area();
    const std::optional<json> q = question();
    if (!q) return;
    const int n = question_count();
    intro_->setVisible(index_ == 0 && !intro_->text().isEmpty());
    step_->setText(QStringLiteral("QUESTION %1 OF %2").arg(index_ + 1).arg(n));
    prompt_->setText(U(get_str(*q, "prompt")));
    next_->setText(index_ == n - 1 ? QStringLiteral("Send") : QStringLiteral("Next"));

    const std::string type = get_str(*q, "type");
    if (type == survey::TEXT) {
        text_ = new QPlainTextEdit(area_);
        text_->setObjectName(QStringLiteral("svText"));
        text_->setPlaceholderText(L(TEXT_PLACEHOLDER));
        text_->setTabChangesFocus(true);
        text_->setMinimumHeight(104);
        text_->setMaximumHeight(150);
        area_layout_->insertWidget(0, text_);
        QTimer::singleShot(0, text_, [t = text_] { t->setFocus(); });
    } else if (type == survey::CHOICE) {
        group_ = new QButtonGroup(this);
        group_->setExclusive(true);
        int at = 0;
        for (const json& c : (*q)["choices"]) {
            auto* radio = new QRadioButton(U(c.get<std::string>()), area_);
            radio->setObjectName(QStringLiteral("svChoice"));
            radio->setCursor(Qt::PointingHandCursor);
            group_->addButton(radio);
            area_layout_->insertWidget(at++, radio);
            choices_.push_back(radio);
        }
    } else if (type == survey::RATING) {
        group_ = new QButtonGroup(this);
        group_->setExclusive(true);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (int v = survey::RATING_MIN; v <= survey::RATING_MAX; ++v) {
            QPushButton* b = panel_button(QString::number(v), "svRating", area_);
            b->setCheckable(true);
            group_->addButton(b, v);
            row->addWidget(b, 1);
            ratings_.push_back(b);
        }
        area_layout_->insertLayout(0, row);
        const std::string low = get_str(*q, "low_label");
        const std::string high = get_str(*q, "high_label");
        if (!low.empty() || !high.empty()) {
            auto* scale = new QHBoxLayout;
            scale->setContentsMargins(0, 0, 0, 0);
            scale->addWidget(panel_label(U(low), "svScaleLabel", area_, false));
            scale->addStretch(1);
            scale->addWidget(panel_label(U(high), "svScaleLabel", area_, false));
            area_layout_->insertLayout(1, scale);
        }
    }
}

void SurveyPanel::fit_to_question() {
    if (!isVisible()) return;
    adjustSize();
}

std::optional<json> SurveyPanel::read_control() const {
    const std::optional<json> q = question();
    if (!q) return std::nullopt;
    const std::string type = get_str(*q, "type");
    if (type == survey::TEXT && text_) {
        const QString words = text_->toPlainText().trimmed();
        if (words.isEmpty()) return std::nullopt;
        return json(words.toStdString());
    }
    if (type == survey::CHOICE)
        for (QRadioButton* r : choices_)
            if (r->isChecked()) return json(r->text().toStdString());
    if (type == survey::RATING && group_ && group_->checkedId() >= survey::RATING_MIN) return json(group_->checkedId());
    return std::nullopt;
}

void SurveyPanel::next() {
    if (thanked_) {
        accept();
        return;
    }
    const std::optional<json> q = question();
    if (!q) return;
    // Nothing picked keeps an earlier answer; there is no way back to change one anyway.
    if (const std::optional<json> value = read_control()) answers_[get_str(*q, "id")] = *value;
    advance();
}

void SurveyPanel::skip() {
    const std::optional<json> q = question();
    if (!q) return;
    answers_.erase(get_str(*q, "id"));
    advance();
}

void SurveyPanel::advance() {
    ++index_;
    if (index_ >= question_count()) {
        finish();
        return;
    }
    show_question();
    fit_to_question();
}

void SurveyPanel::finish() {
    if (sent_) return;
    sent_ = true;
    index_ = question_count();
    const json cleaned = survey::clean_answers(survey_, answers_);
    if (on_submit_) {
        try {
            on_submit_(get_str(survey_, "id"), cleaned);
        } catch (...) {
            log_caught("sending a survey");
        }
    }
    show_thanks(QString::fromUtf8(THANKS_BODY));
}

void SurveyPanel::show_thanks(const QString& words) {
    thanked_ = true;
    clear_answer_area();
    set_panel_title(L(THANKS_TITLE));
    intro_->hide();
    step_->hide();
    prompt_->hide();
    thanks_->setText(words);
    thanks_->show();
    skip_->hide();
    next_->setText(QStringLiteral("Done"));
    adjustSize();
}

}  // namespace orvane::gui::notifications
