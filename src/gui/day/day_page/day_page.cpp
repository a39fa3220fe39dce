#include "gui/day/day_page/day_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/text.h"
#include "data/day_records.h"
#include "gui/day/daily_mission/mission_form.h"
#include "gui/theme/icons.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::day_page {

namespace ps = theme::palettes;
namespace tk = theme;

namespace {

std::set<std::string> task_ids_of(const std::optional<json>& record) {
    std::set<std::string> ids;
    if (!record || !record->is_object()) return ids;
    const json tasks = record->value("tasks", json::array());
    if (!tasks.is_array()) return ids;
    for (const json& t : tasks)
        if (t.is_object()) {
            const json id = t.value("id", json());
            if (id.is_string() && !trim(id.get<std::string>()).empty()) ids.insert(trim(id.get<std::string>()));
        }
    return ids;
}

}  // namespace

QString header_key(const QString& mode, bool next_mission, bool planned, bool takeover) {
    if (next_mission) return QStringLiteral("next");
    if (planned) return QStringLiteral("planned");
    if (takeover) return QStringLiteral("new");
    if (mode == QStringLiteral("new")) return QStringLiteral("add");
    return mode;
}

std::pair<QString, QString> header_words_for(const QString& key, int step, bool preview) {
    const bool review = step == 1;
    QString kicker;
    QString line;
    if (key == QStringLiteral("edit")) {
        kicker = QString::fromLatin1(kKickerEdit);
        line = QString::fromLatin1(kLineEdit);
    } else if (key == QStringLiteral("add")) {
        kicker = QString::fromLatin1(kKickerAdd);
        line = QString::fromLatin1(kLineAdd);
    } else if (key == QStringLiteral("planned")) {
        kicker = QString::fromLatin1(kKickerStart);
        line = QString::fromLatin1(kLinePlanned);
    } else if (key == QStringLiteral("next")) {
        kicker = QString::fromLatin1(kKickerNext);
        line = QString::fromLatin1(review ? kLineNextReview : kLineNextIntent);
    } else {
        kicker = QString::fromLatin1(kKickerStart);
        line = QString::fromLatin1(review ? kLineNewReview : kLineNewIntent);
    }
    if (preview) line = QString::fromLatin1(kPreviewNote) + QLatin1Char(' ') + line;
    return {kicker, line};
}

DayRow::DayRow(QWidget* parent) : controls::ResponsiveRow(16, parent) {}

void DayRow::reflow() {
    ResponsiveRow::reflow();
    if (!panel_) return;
    // Stacked: the panel under the form at the form's full width.
    const int cap = is_stacked() ? QWIDGETSIZE_MAX : kPanelMaxWidth;
    if (panel_->maximumWidth() != cap) panel_->setMaximumWidth(cap);
}

DayPage::DayPage(controls::UiPorts& ui, DayPageOptions o, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dayPage"));
    // 1. The flags as the page holds them.
    mode_ = o.mode;
    if (mode_ != QStringLiteral("edit") && mode_ != QStringLiteral("add")) mode_ = QStringLiteral("new");
    next_mission_ = o.next_mission && mode_ == QStringLiteral("new");
    takeover_ = o.takeover && mode_ == QStringLiteral("new") && !next_mission_;
    if (mode_ == QStringLiteral("new") && !next_mission_ && o.planned && o.planned->is_object()) planned_ = o.planned;
    preview_ = o.preview;
    std::optional<json> existing = mode_ == QStringLiteral("new") ? std::nullopt : o.existing_mission;
    QString prefilled = o.prefilled;
    if (next_mission_) {
        prefilled.clear();
        existing.reset();
    }
    known_ids_ = task_ids_of(planned_);
    opened_ids_ = task_ids_of(existing);
    opened_on_ = o.opened_on.empty() ? today_str() : o.opened_on;

    // 2. One column holding a frameless scroll area.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dayPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dayPageContent"));
    scroll->setWidget(content);
    QVBoxLayout* col = nullptr;
    if (takeover_) {
        auto* centring = new QHBoxLayout(content);
        centring->setContentsMargins(0, 0, 0, 0);
        centring->setSpacing(0);
        auto* inner = new QWidget(content);
        inner->setMaximumWidth(kTakeoverMaxWidth);
        centring->addStretch(1);
        centring->addWidget(inner, 100);
        centring->addStretch(1);
        col = new QVBoxLayout(inner);
        col->setContentsMargins(32, 28, 32, 32);
    } else {
        col = new QVBoxLayout(content);
        col->setContentsMargins(24, 24, 24, 24);
    }
    col->setSpacing(16);

    // 3. The product mark on a takeover.
    if (takeover_) {
        wordmark_ = new QLabel(content);
        wordmark_->setObjectName(QStringLiteral("dayPageWordmark"));
        wordmark_->setPixmap(theme::icons::pixmap_zuveve_wordmark(150, 40, tk::BRAND_TEAL(),
                                                                   QString::fromLatin1(tk::BRAND_AMBER),
                                                                   QString::fromLatin1(tk::TEXT_PRIMARY)));
        wordmark_->setAccessibleName(QStringLiteral("Orvane"));
        wordmark_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        col->addWidget(wordmark_, 0, Qt::AlignLeft);
        col->addSpacing(4);
    }

    // 4. The header row: kicker over the line, Back to Today at the right.
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, kHeaderRightGap, 0);
    header->setSpacing(12);
    auto* words = new QVBoxLayout();
    words->setSpacing(4);
    kicker_ = new QLabel(content);
    kicker_->setObjectName(QStringLiteral("dayPageKicker"));
    kicker_->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(kicker_, QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 2px; "
                                               "background: transparent;")
                                    .arg(tk::TEXT_BRAND()));
    line_ = new QLabel(content);
    line_->setObjectName(QStringLiteral("dayPageLine"));
    line_->setTextFormat(Qt::PlainText);
    line_->setWordWrap(true);
    ps::set_stylesheet(line_, QStringLiteral("color: %1; font-size: 13px; background: transparent;")
                                  .arg(QString::fromLatin1(tk::TEXT_MUTED)));
    words->addWidget(kicker_);
    words->addWidget(line_);
    header->addLayout(words, 1);
    back_btn_ = new QPushButton(QString::fromLatin1(kBackToToday), content);
    back_btn_->setObjectName(QStringLiteral("dayPageBack"));
    back_btn_->setToolTip(QString::fromLatin1(kBackTip));
    back_btn_->setCursor(Qt::PointingHandCursor);
    back_btn_->setVisible(!takeover_);
    connect(back_btn_, &QPushButton::clicked, this, &DayPage::back);
    header->addWidget(back_btn_, 0, Qt::AlignTop);
    col->addLayout(header);

    // 5. The form.
    daily_mission::MissionFormOptions fo;
    fo.ai_engine = o.ai_engine;
    fo.profile_store = o.profile_store;
    fo.prefilled_text = prefilled;
    if (mode_ != QStringLiteral("new")) fo.existing_mission = existing;
    fo.allow_skip = takeover_ || planned_.has_value();
    fo.embedded = true;
    fo.planned_mission = planned_;
    fo.next_mission = next_mission_;
    form_ = new daily_mission::MissionForm(ui, std::move(fo), content);
    connect(form_, &daily_mission::MissionForm::created, this, &DayPage::finished);
    connect(form_, &daily_mission::MissionForm::skipped, this, &DayPage::skipped);
    connect(form_, &daily_mission::MissionForm::step_changed, this, [this](int) { sync_header(); });

    // 6. The form beside the earlier days' panel.
    row_ = new DayRow(content);
    row_->addWidget(form_, 3);
    if (o.panel) {
        panel_ = o.panel;
        o.panel->setMinimumWidth(kPanelMinWidth);
        o.panel->setMaximumWidth(kPanelMaxWidth);
        row_->addWidget(o.panel, 2);
        row_->set_panel(o.panel);
    }
    col->addWidget(row_);
    col->addStretch(1);
    // An edit or a plan opens the form on its review step.
    sync_header();
}

DayPage::~DayPage() = default;

std::pair<QString, QString> DayPage::header_words(int step) const {
    return header_words_for(header_key(mode_, next_mission_, planned_.has_value(), takeover_), step, preview_);
}

void DayPage::sync_header() {
    int step = 0;
    if (form_) step = form_->current_step();
    const auto [kicker, line] = header_words(step);
    if (kicker_->text() != kicker) kicker_->setText(kicker);
    if (line_->text() != line) line_->setText(line);
}

}  // namespace orvane::gui::day_page
