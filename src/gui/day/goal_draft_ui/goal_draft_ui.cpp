#include "gui/day/goal_draft_ui/goal_draft_ui.h"

#include <QCursor>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "ai/ai_engine.h"
#include "ai/goal_draft.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/slot_census.h"
#include "data/goal_store.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/window_api/page_host.h"
#include "gui/day/goal_draft_ui/draft_call.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/privacy.h"

namespace orvane::gui::goal_draft_ui {

namespace gd = ai::goal_draft;
namespace ps = theme::palettes;

namespace {

inline constexpr char kDraftsObjectName[] = "goalDrafts";

class EngineDrafts : public DraftEngine {
public:
    explicit EngineDrafts(std::shared_ptr<ai::AIEngine> engine) : engine_(std::move(engine)) {}
    std::string draft_my_goals_page(const json& answers) override { return engine_->draft_my_goals_page(answers); }
    json draft_goals_from_onboarding(const json& answers, const std::string& today) override {
        return engine_->draft_goals_from_onboarding(answers, today);
    }
    bool has_model() override { return engine_->get_client() != nullptr; }

private:
    std::shared_ptr<ai::AIEngine> engine_;
};

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

json safe_profile(const std::function<json()>& get) {
    if (!get) return nullptr;
    try {
        return get();
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<DraftEngine> safe_engine(const std::function<std::shared_ptr<DraftEngine>()>& get) {
    if (!get) return nullptr;
    try {
        return get();
    } catch (...) {
        return nullptr;
    }
}

bool empty_result(const json& result) {
    return result.is_null() || (result.is_string() && result.get_ref<const std::string&>().empty()) ||
           (result.is_object() && result.empty());
}

}  // namespace

std::shared_ptr<DraftEngine> engine_over(std::shared_ptr<::orvane::AIEngine> engine) {
    auto real = std::dynamic_pointer_cast<ai::AIEngine>(std::move(engine));
    if (!real) return nullptr;
    return std::make_shared<EngineDrafts>(std::move(real));
}

// ------------------------------------------------------------------ worker

DraftCall::DraftCall(int run, std::function<json()> call, json empty)
    : run_(run), call_(std::move(call)), empty_(std::move(empty)) {
    static const int id = qRegisterMetaType<orvane::json>();
    (void)id;
    setObjectName(QStringLiteral("goal-draft"));
}

void DraftCall::run() {
    json result = empty_;
    try {
        if (call_) {
            json got = call_();
            if (!empty_result(got)) result = std::move(got);
        }
    } catch (...) {
        log::infof("goal draft: the call raised (%s)", caught_kind());
    }
    emit replied(run_, result);
}

// ------------------------------------------------------------------ OffThread

OffThread::OffThread(QObject* parent) : QObject(parent) {
    wait_timer_ = new QTimer(this);
    wait_timer_->setSingleShot(true);
    connect(wait_timer_, &QTimer::timeout, this, &OffThread::say_again);
}

void OffThread::say_again() {
    // A copy: saying the line replaces or clears the one that waits.
    if (const std::function<void()> line = waiting_line) line();
}

void OffThread::call_off_thread(std::function<json()> call, json empty, std::function<void(const json&)> then) {
    busy_ = true;
    ++run_;
    then_ = std::move(then);
    auto* worker = new DraftCall(run_, std::move(call), std::move(empty));
    // Queued to this object: a drafter gone meanwhile gets nothing.
    connect(worker, &DraftCall::replied, this, &OffThread::land, Qt::QueuedConnection);
    daily_mission::keep_worker_alive(worker);
    worker->start();
}

void OffThread::land(int run, const json& result) {
    if (run != run_ || !busy_ || !then_) return;
    auto then = std::move(then_);
    then_ = nullptr;
    busy_ = false;
    then(result);
}

// ------------------------------------------------------------------ the page

PageDrafter::PageDrafter(PageDrafterParts parts, QObject* parent) : OffThread(parent), parts_(std::move(parts)) {
    wiring::note("PageDrafterParts", parts_);
}

bool PageDrafter::has_words() const {
    if (parts_.config && !gd::page_text(*parts_.config).empty()) return true;
    QPlainTextEdit* box = parts_.box ? parts_.box() : nullptr;
    return box && !blank(box->toPlainText());
}

bool PageDrafter::start(bool force, bool replace, bool announce_failure, bool show_me) {
    if (busy()) return false;
    const json profile = safe_profile(parts_.profile);
    std::string reason = gd::page_skip_reason(profile, parts_.config, force);
    if (reason.empty() && !replace && has_words()) reason = "has_words";
    if (!reason.empty()) {
        if (announce_failure) fail(reason, true);
        else log::infof("my goals draft: not drafting (reason=%s)", reason);
        return false;
    }
    std::shared_ptr<DraftEngine> engine = safe_engine(parts_.engine);
    if (!engine || !engine->has_model()) {
        fail("no_model", announce_failure);
        return false;
    }
    json answers = gd::answers_from_profile(profile, gd::PAGE_FIELDS);
    call_off_thread([engine, answers = std::move(answers)] { return json(engine->draft_my_goals_page(answers)); },
                    json(""), [this, replace, announce_failure, show_me](const json& reply) {
                        apply(reply, replace, announce_failure, show_me);
                    });
    return true;
}

void PageDrafter::apply(const json& reply, bool replace, bool announce, bool show_me) {
    const std::string text = gd::clean_page(reply);
    if (text.empty()) return fail("no_page", announce);
    // The person may have typed while the model was writing.
    if (!replace && has_words()) return fail("has_words", announce);
    if (!parts_.config) return fail("no_config", announce);
    try {
        gd::save_page(*parts_.config, text);
    } catch (...) {
        return fail("save_" + caught_kind(), announce);
    }
    if (QPlainTextEdit* box = parts_.box ? parts_.box() : nullptr) box->setPlainText(QString::fromStdString(text));
    try {
        gd::mark_page_drafted(*parts_.config);
    } catch (...) {
        log::infof("my goals draft: could not note that it was made (%s)", caught_kind());
    }
    const int chars = static_cast<int>(char_count(text));
    log::infof("my goals draft: written (chars=%d)", chars);
    try {
        if (parts_.on_written) parts_.on_written(show_me);
    } catch (...) {
        log::infof("my goals draft: could not say so (%s)", caught_kind());
    }
    emit finished(chars);
}

void PageDrafter::fail(const std::string& reason, bool announce) {
    log::infof("my goals draft: nothing written (reason=%s, chars=0)", reason);
    if (announce && parts_.on_failed) {
        try {
            parts_.on_failed(reason);
        } catch (...) {
        }
    }
    emit finished(0);
}

// ------------------------------------------------------------------ the goal list

GoalDrafter::GoalDrafter(GoalDrafterParts parts, QObject* parent) : OffThread(parent), parts_(std::move(parts)) {
    wiring::note("GoalDrafterParts", parts_);
}

bool GoalDrafter::start(bool announce_failure) {
    if (busy()) return false;
    const json profile = safe_profile(parts_.profile);
    const std::string reason = gd::skip_reason(profile, parts_.goals, parts_.config);
    if (!reason.empty()) {
        fail(reason, announce_failure);
        return false;
    }
    std::shared_ptr<DraftEngine> engine = safe_engine(parts_.engine);
    if (!engine || !engine->has_model()) {
        fail("no_model", announce_failure);
        return false;
    }
    json answers = gd::answers_from_profile(profile, gd::DRAFT_FIELDS);
    const std::string today = local_now().date().toString(Qt::ISODate).toStdString();
    const json whys = gd::answers_from_profile(profile, {"why_it_matters"});
    const json why = whys.is_object() && whys.contains("why_it_matters") ? whys["why_it_matters"] : json("");
    call_off_thread(
        [engine, answers = std::move(answers), today] { return engine->draft_goals_from_onboarding(answers, today); },
        json::object(),
        [this, why, today, announce_failure](const json& reply) { apply(reply, why, today, announce_failure); });
    return true;
}

void GoalDrafter::apply(const json& reply, const json& why, const std::string& today, bool announce) {
    if (!parts_.goals) return fail("no_store", announce);
    const json tree = gd::clean_plan(reply, today);
    if (!tree.is_object() || tree.empty() || gd::count_goals(tree) == 0) return fail("no_plan", announce);
    int made = 0;
    try {
        std::unique_ptr<gd::GoalTarget> target =
            parts_.target ? parts_.target() : std::make_unique<gd::StoreTarget>(*parts_.goals);
        made = gd::apply_draft(*target, tree, why);
    } catch (...) {
        return fail("store_" + caught_kind(), announce);
    }
    if (made <= 0) return fail("nothing_saved", announce);
    log::infof("goal draft: created %d goals", made);
    try {
        if (parts_.on_created) parts_.on_created(made);
    } catch (...) {
        log::infof("goal draft: could not say so (%s)", caught_kind());
    }
    emit finished(made);
}

void GoalDrafter::fail(const std::string& reason, bool announce) {
    log::infof("goal draft: nothing created (reason=%s, goals=0)", reason);
    if (announce && parts_.on_failed) {
        try {
            parts_.on_failed(reason);
        } catch (...) {
        }
    }
    emit finished(0);
}

// ------------------------------------------------------------------ the window's drafts

GoalDrafts::GoalDrafts(dashboard::PageHost& window, GoalDraftSeams seams)
    : QObject(&window.widget()), window_(&window), seams_(std::move(seams)) {
    setObjectName(QString::fromLatin1(kDraftsObjectName));
}

void GoalDrafts::set_goals_input(QPlainTextEdit* box) { box_ = box; }

QPlainTextEdit* GoalDrafts::goals_input() const { return box_.data(); }

json GoalDrafts::profile() const {
    if (!window_ || !window_->stores().profile_store) return nullptr;
    return window_->stores().profile_store->profile();
}

std::shared_ptr<DraftEngine> GoalDrafts::engine() {
    if (!window_) return nullptr;
    return seams_.engine ? seams_.engine(*window_) : nullptr;
}

PageDrafter& GoalDrafts::page_drafter() {
    if (page_) return *page_;
    PageDrafterParts parts;
    parts.profile = [this] { return profile(); };
    parts.config = window_ ? window_->config() : nullptr;
    parts.engine = [this] { return engine(); };
    parts.box = [this] { return box_.data(); };
    parts.on_written = [this](bool show_me) {
        if (!window_) return;
        const QString line = QString::fromLatin1(gd::PAGE_DONE);
        if (!show_me) {
            surfaces::ToastOptions o;
            o.duration_ms = SENTENCE_MS;
            window_->ui().toast_with(window_, QStringLiteral("success"), line, o);
            return;
        }
        page_->tries = 0;
        say_when_seen(*page_, line, QString::fromLatin1(gd::PAGE_ACTION), QString::fromLatin1(gd::PAGE_NAME));
    };
    parts.on_failed = [this](const std::string& reason) {
        say_failed(QString::fromLatin1(reason == "no_model" ? gd::PAGE_NO_MODEL : gd::PAGE_FAILED));
    };
    page_ = new PageDrafter(std::move(parts), this);
    connect(page_, &OffThread::finished, this, &GoalDrafts::page_state_changed);
    return *page_;
}

GoalDrafter& GoalDrafts::drafter() {
    if (list_) return *list_;
    GoalDrafterParts parts;
    parts.goals = window_ ? window_->stores().goal_store : nullptr;
    parts.profile = [this] { return profile(); };
    parts.config = window_ ? window_->config() : nullptr;
    parts.engine = [this] { return engine(); };
    parts.on_created = [this](int) {
        if (!window_) return;
        if (seams_.goals_created) seams_.goals_created(*window_);
        if (seams_.mark_calendar_dirty) seams_.mark_calendar_dirty(*window_);
        list_->tries = 0;
        say_when_seen(*list_, QString::fromLatin1(gd::TOAST_DONE), QString::fromLatin1(gd::TOAST_ACTION),
                      QStringLiteral("Calendar"));
    };
    parts.on_failed = [this](const std::string& reason) {
        if (window_ && seams_.mark_calendar_dirty) seams_.mark_calendar_dirty(*window_);
        say_failed(QString::fromLatin1(reason == "no_model" ? gd::TOAST_NO_MODEL : gd::TOAST_FAILED));
    };
    list_ = new GoalDrafter(std::move(parts), this);
    // However the draft ends, said or not, the Calendar drops its busy line.
    connect(list_, &OffThread::finished, this, [this] {
        if (window_ && seams_.mark_calendar_dirty) seams_.mark_calendar_dirty(*window_);
    });
    return *list_;
}

bool GoalDrafts::start_page_draft(const dashboard::PageDraftAsk& ask) {
    const bool started = page_drafter().start(ask.force, ask.replace, ask.announce_failure, ask.show_me);
    emit page_state_changed();
    return started;
}

bool GoalDrafts::start_draft(bool announce_failure) {
    if (!window_ || !window_->stores().goal_store) return false;
    const bool started = drafter().start(announce_failure);
    if (started && seams_.mark_calendar_dirty) seams_.mark_calendar_dirty(*window_);
    return started;
}

QString GoalDrafts::offer_state() {
    try {
        if (list_ && list_->busy()) return QStringLiteral("busy");
        if (!window_ || !window_->stores().goal_store || !window_->stores().profile_store) return {};
        if (gd::can_offer(profile(), window_->config())) return QStringLiteral("offer");
    } catch (...) {
    }
    return {};
}

void GoalDrafts::say_when_seen(OffThread& drafter, QString line, QString action, QString tab) {
    if (!window_) return;
    try {
        bool in_the_way = false;
        try {
            const bool front = seams_.in_front && seams_.in_front(*window_);
            const bool takeover = seams_.day_page_is_takeover && seams_.day_page_is_takeover(*window_);
            in_the_way = !front || takeover;
        } catch (...) {
            in_the_way = false;
        }
        if (in_the_way) {
            if (drafter.tries >= ANNOUNCE_WAIT_TRIES) {
                drafter.waiting_line = nullptr;
                drafter.wait_timer()->stop();
                return;
            }
            ++drafter.tries;
            QPointer<OffThread> d(&drafter);
            drafter.waiting_line = [this, d, line, action, tab] {
                if (d) say_when_seen(*d, line, action, tab);
            };
            drafter.wait_timer()->start(ANNOUNCE_WAIT_MS);
            return;
        }
        drafter.waiting_line = nullptr;
        drafter.wait_timer()->stop();
        surfaces::ToastOptions o;
        o.action_label = action;
        dashboard::HostPtr w = window_;
        o.action_callback = [w, tab] {
            if (w) w->switch_to_tab(tab);
        };
        window_->ui().toast_with(window_, QStringLiteral("success"), line, o);
    } catch (...) {
        log::infof("goal draft: could not say so (%s)", caught_kind());
    }
}

void GoalDrafts::say_failed(const QString& line) {
    if (!window_) return;
    try {
        ConfigManager* config = window_->config();
        const QString text = config && gd::is_fully_local(config)
                                 ? QString::fromStdString(privacy::fully_local_notice(config))
                                 : line;
        surfaces::ToastOptions o;
        o.duration_ms = SENTENCE_MS;
        window_->ui().toast_with(window_, QStringLiteral("warning"), text, o);
    } catch (...) {
    }
}

GoalDrafts& install_goal_drafts(dashboard::PageHost& window, GoalDraftSeams seams) {
    if (GoalDrafts* drafts = drafts_of(&window.widget())) return *drafts;
    auto* drafts = new GoalDrafts(window, std::move(seams));
    window.attach_goal_drafts(*drafts, *drafts);
    // The Calendar was drawn before the drafts existed, and its offer
    // follows the setup answers.
    if (drafts->seams_.mark_calendar_dirty) {
        auto mark = [drafts] {
            if (drafts->window_) drafts->seams_.mark_calendar_dirty(*drafts->window_);
        };
        if (auto* profiles = dynamic_cast<ai::ProfileStore*>(window.stores().profile_store))
            QObject::connect(profiles, &ai::ProfileStore::profile_changed, drafts, mark);
        mark();
    }
    return *drafts;
}

GoalDrafts* drafts_of(QObject* window) {
    if (!window) return nullptr;
    return window->findChild<GoalDrafts*>(QString::fromLatin1(kDraftsObjectName), Qt::FindDirectChildrenOnly);
}

// ------------------------------------------------------------------ the About me offer

MyGoalsOffer::MyGoalsOffer(dashboard::PageHost& window, QPlainTextEdit* box, QWidget* parent)
    : QWidget(parent), window_(&window), box_(box) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    button_ = new QPushButton(QString::fromLatin1(gd::OFFER_BUTTON), this);
    button_->setObjectName(QStringLiteral("myGoalsDraft"));
    button_->setToolTip(QString::fromLatin1(gd::PAGE_TIP));
    button_->setCursor(Qt::PointingHandCursor);
    ps::set_stylesheet(button_, QStringLiteral("QPushButton#myGoalsDraft { background: transparent; border: none; "
                                               "padding: 2px 0; color: %1; font-size: 12px; font-weight: 600; }"
                                               "QPushButton#myGoalsDraft:hover { color: %2; }")
                                    .arg(theme::BRAND_TEAL(), QString::fromLatin1(theme::TEXT_PRIMARY)));
    busy_ = new QLabel(QString::fromLatin1(gd::PAGE_BUSY), this);
    busy_->setObjectName(QStringLiteral("myGoalsDraftBusy"));
    busy_->setTextFormat(Qt::PlainText);
    ps::set_stylesheet(busy_, QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                                  .arg(QString::fromLatin1(theme::TEXT_MUTED)));
    row->addWidget(button_);
    row->addWidget(busy_);
    row->addStretch(1);
    setMinimumHeight(button_->sizeHint().height());
    connect(button_, &QPushButton::clicked, this, [this] {
        try {
            if (GoalDrafts* drafts = drafts_of(window_))
                drafts->start_page_draft(dashboard::PageDraftAsk{true, false, true, false});
        } catch (...) {
        }
        refresh();
    });
    if (box_) {
        connect(box_, &QPlainTextEdit::textChanged, this, &MyGoalsOffer::refresh);
        box_->installEventFilter(this);
    }
    if (auto* profiles = dynamic_cast<ai::ProfileStore*>(window.stores().profile_store))
        connect(profiles, &ai::ProfileStore::profile_changed, this, &MyGoalsOffer::refresh);
    if (GoalDrafts* drafts = drafts_of(&window.widget())) {
        drafts->set_goals_input(box);
        connect(drafts, &GoalDrafts::page_state_changed, this, &MyGoalsOffer::refresh);
    }
    refresh();
}

QString MyGoalsOffer::state() const {
    try {
        const GoalDrafts* drafts = drafts_of(window_);
        if (drafts && drafts->page_busy()) return QStringLiteral("busy");
        if (box_ && !blank(box_->toPlainText())) return {};
        if (!window_ || !window_->stores().profile_store) return {};
        if (gd::can_offer(window_->stores().profile_store->profile(), window_->config())) return QStringLiteral("offer");
    } catch (...) {
    }
    return {};
}

void MyGoalsOffer::refresh() {
    const QString s = state();
    button_->setVisible(s == QLatin1String("offer"));
    busy_->setVisible(s == QLatin1String("busy"));
    setVisible(!s.isEmpty());
}

bool MyGoalsOffer::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the box sends events here while it is torn down, and
    // comparing with the pointer then casts a half-destroyed object.
    if (event->type() == QEvent::Show && watched == box_) refresh();
    return false;
}

}  // namespace orvane::gui::goal_draft_ui
