#include "gui/companion_chat/companion_pages/about_me.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "gui/window_api/page_host.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"

namespace orvane::gui::companion_pages {

namespace {

namespace ps = theme::palettes;

constexpr char kPageName[] = "aboutMePage";

// The failure's own type, readable ("std::bad_alloc").
std::string type_name_of(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}

QLabel* muted(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ps::set_stylesheet(l, QStringLiteral("QLabel { color: %1; font-size: 13px; background: transparent; }")
                              .arg(QString::fromLatin1(theme::TEXT_MUTED)));
    return l;
}

// A frameless scroll area whose content takes the middle two thirds of its
// width at any size.
QScrollArea* centered_scroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(content, 4);
    row->addStretch(1);
    scroll->setWidget(host);
    return scroll;
}

}  // namespace

AboutMePage::AboutMePage(dashboard::PageHost& window, QWidget* parent, const OfferMaker& offer_maker)
    : QWidget(parent), window_(&window), config_(window.config()) {
    setObjectName(QString::fromLatin1(kPageName));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(32, 28, 32, 28);
    v->setSpacing(16);

    auto* title = new QLabel(QString::fromLatin1(ABOUT_ME_TITLE), this);
    title->setObjectName(QStringLiteral("aboutMeTitle"));
    ps::set_stylesheet(title, QStringLiteral("QLabel#aboutMeTitle { color: %1; font-size: 17px; font-weight: 700; "
                                             "background: transparent; }")
                                  .arg(QString::fromLatin1(theme::DEFAULT_BRAND_TEAL)));
    v->addWidget(title);
    v->addWidget(muted(QString::fromLatin1(ABOUT_ME_INTRO), "aboutMeIntro", this));
    example_ = muted(QString::fromLatin1(ABOUT_ME_EXAMPLE), "aboutMeExample", this);
    v->addWidget(example_);

    box_ = new QPlainTextEdit(this);
    box_->setObjectName(QStringLiteral("aboutMeText"));
    box_->setPlaceholderText(QString::fromLatin1(ABOUT_ME_PLACEHOLDER));
    box_->setMinimumHeight(320);
    const json goals = config_ ? config_->get({"goals"}, "") : json("");
    box_->setPlainText(goals.is_string() ? QString::fromStdString(goals.get<std::string>()) : QString());
    v->addWidget(box_, 1);
    connect(box_, &QPlainTextEdit::textChanged, this, &AboutMePage::refresh_example);
    refresh_example();

    // The draft offer is a neighbour's: a failure to build it leaves the
    // page without it.
    try {
        offer_ = offer_maker ? offer_maker(window, box_, this) : new goal_draft_ui::MyGoalsOffer(window, box_, this);
        if (offer_) v->addWidget(offer_);
    } catch (const std::exception& e) {
        log::warningf(kOfferNotBuilt, type_name_of(typeid(e)));
    } catch (...) {
        log::warningf(kOfferNotBuilt, std::string("unknown"));
    }

    auto* group = new QGroupBox(QString::fromLatin1(kCheckinGroup), this);
    group->setObjectName(QStringLiteral("aboutMeCheckins"));
    auto* gv = new QVBoxLayout(group);
    smart_ = new QCheckBox(QString::fromLatin1(kSmartCheckins), group);
    smart_->setObjectName(QStringLiteral("aboutMeSmartCheckins"));
    const json smart = config_ ? config_->setting("smart_checkins", true) : json(true);
    smart_->setChecked(!smart.is_boolean() || smart.get<bool>());
    gv->addWidget(smart_);
    gv->addWidget(muted(QString::fromLatin1(ABOUT_ME_CHECKIN_NOTE), "aboutMeCheckinNote", group));
    v->addWidget(group);

    auto* row = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("aboutMeSave"));
    save_->setFixedWidth(120);
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, this, &AboutMePage::save_goals);
    row->addWidget(save_);
    row->addStretch(1);
    v->addLayout(row);
}

void AboutMePage::link_drafts() {
    if (linked_ || !window_) return;
    goal_draft_ui::GoalDrafts* drafts = goal_draft_ui::drafts_of(window_);
    if (!drafts) return;
    linked_ = true;
    drafts->set_goals_input(box_);
    if (auto* offer = qobject_cast<goal_draft_ui::MyGoalsOffer*>(offer_.data())) {
        connect(drafts, &goal_draft_ui::GoalDrafts::page_state_changed, offer, &goal_draft_ui::MyGoalsOffer::refresh,
                Qt::UniqueConnection);
        offer->refresh();
    }
}

void AboutMePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    link_drafts();
}

void AboutMePage::refresh_example() { example_->setVisible(box_->toPlainText().trimmed().isEmpty()); }

void AboutMePage::save_goals() {
    if (!config_) return;
    try {
        config_->set({"goals"}, box_->toPlainText().trimmed().toStdString());
        config_->set({"settings", "smart_checkins"}, smart_->isChecked());
    } catch (...) {
        log_caught("about me: save");
    }
}

QWidget* make_goals_tab(dashboard::PageHost& window) {
    auto* page = new AboutMePage(window);
    return centered_scroll(page);
}

AboutMePage* about_me_of(dashboard::PageHost& window) {
    return window.widget().findChild<AboutMePage*>(QString::fromLatin1(kPageName));
}

}  // namespace orvane::gui::companion_pages
