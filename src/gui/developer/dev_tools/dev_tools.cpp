#include "gui/developer/dev_tools/dev_tools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <set>

#include "ai/ai_engine.h"
#include "ai/mission_engine.h"
#include "core/auth_client.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/worker_threads.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/backend.h"
#include "gui/developer/dev_tools/catalogue.h"
#include "gui/developer/dev_tools/dev_page.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::dev_tools {

namespace {

// The developer actions the search palette calls, run by this folder's
// handlers of the same names.
const std::vector<std::string>& palette_handlers() {
    static const std::vector<std::string> names = {
        "_dev_roadmap_focus_tokens", "_dev_busy_status",      "_dev_immersion_status",
        "_dev_force_reflection",     "_dev_force_compassion", "_dev_force_rhythm",
        "_dev_force_weekly_retro",   "_dev_run_health_check", "_dev_backup_data_now",
    };
    return names;
}

bool routed_here(const std::string& name) {
    const auto& names = palette_handlers();
    return std::find(names.begin(), names.end(), name) != names.end();
}

QString status_sheet(const char* colour) {
    return QStringLiteral("QLabel { color: %1; font-size: 12px; }").arg(QLatin1String(colour));
}

}  // namespace

// The threads off_main started and not yet seen finished (GUI thread only).
struct DevTools::Workers {
    std::set<QThread*> live;
};

DevTools::DevTools(dashboard::Dashboard& window, MissionEngines missions, ForcingSources forcing)
    : QObject(&window),
      window_(window),
      missions_(std::move(missions)),
      forcing_(std::move(forcing)),
      workers_(std::make_shared<Workers>()) {
    setObjectName(QString::fromLatin1(kDevToolsName));
    page_ = new DevPage(this);
}

DevTools::~DevTools() {
    // A worker still running finishes on its own; its answer is dropped.
    wait_for_workers(1000);
}

DevTools* DevTools::of(const dashboard::Dashboard& window) {
    return window.findChild<DevTools*>(QString::fromLatin1(kDevToolsName), Qt::FindDirectChildrenOnly);
}

ConfigManager* DevTools::config() const { return window_.config(); }

std::shared_ptr<ai::MissionEngine> DevTools::mission_engine() const {
    if (missions_) return missions_();
    // Only the program's engine answers the day form's requests; the fixed
    // sentences of a window without one do not.
    auto engine = std::dynamic_pointer_cast<ai::AIEngine>(window_.get_ai());
    return engine ? ai::mission_engine_of(engine) : nullptr;
}

// ---------------------------------------------------------------- the section

surfaces::CollapsibleSection* DevTools::build_developer_section(const QString& accent_muted, QWidget* parent) {
    if (section_) return section_;
    page_->search_reset();
    rows_.clear();

    auto* section = new surfaces::CollapsibleSection(
        QString::fromLatin1(kSectionTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = accent_muted, .duration_ms = 220});
    section->setObjectName(QStringLiteral("devSection"));
    // Its own name loses the card look every other Settings section has.
    theme::palettes::set_stylesheet(section,
                                    QStringLiteral("QFrame#devSection { background: #1F242F; border-radius: 10px; }"));
    auto* holder = new QWidget(section);
    holder->setObjectName(QStringLiteral("devSectionBody"));
    auto* col = new QVBoxLayout(holder);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    col->addLayout(page_->build_search_box(holder));

    auto* warning = new QLabel(QString::fromUtf8(kWarningHtml), holder);
    warning->setObjectName(QStringLiteral("devWarning"));
    warning->setTextFormat(Qt::RichText);
    warning->setWordWrap(true);
    theme::palettes::set_stylesheet(
        warning, QStringLiteral("QLabel { color: #F2C230; font-size: 11px; padding-top: 6px; padding-bottom: 6px; }"));
    col->addWidget(warning);

    status_ = new QLabel(holder);
    status_->setObjectName(QStringLiteral("devBackendStatus"));
    status_->setTextFormat(Qt::RichText);
    theme::palettes::set_stylesheet(status_, status_sheet(kStatusColour));
    col->addWidget(status_);

    auto* switches = new controls::FlowLayout(nullptr, 0, 8, 6);
    auto* production = new QPushButton(QString::fromLatin1(kUseProduction), holder);
    production->setObjectName(QStringLiteral("devUseProduction"));
    production->setProperty("secondary", true);
    auto* staging = new QPushButton(QString::fromLatin1(kUseStaging), holder);
    staging->setObjectName(QStringLiteral("devUseStaging"));
    staging->setProperty("secondary", true);
    connect(production, &QPushButton::clicked, this, &DevTools::dev_use_production);
    connect(staging, &QPushButton::clicked, this, &DevTools::dev_use_staging);
    switches->addWidget(production);
    switches->addWidget(staging);
    col->addLayout(switches);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(6);
    input_ = new QLineEdit(holder);
    input_->setObjectName(QStringLiteral("devBackendInput"));
    input_->setPlaceholderText(QString::fromUtf8(kOverridePlaceholder));
    if (ConfigManager* cfg = config()) {
        try {
            input_->setText(QString::fromStdString(settings::zuveve_backend_url.get(*cfg)));
        } catch (...) {
            log_caught("developer backend field");
        }
    }
    connect(input_, &QLineEdit::editingFinished, this, &DevTools::dev_save_backend_url);
    form->addRow(QString::fromLatin1(kOverrideLabel), input_);
    col->addLayout(form);

    col->addSpacing(8);
    auto* suite = new QLabel(QString::fromLatin1(kTestingSuite), holder);
    suite->setObjectName(QStringLiteral("devTestingSuite"));
    suite->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(suite, QStringLiteral("QLabel { color: #18C8C8; font-size: 11px; font-weight: 700; "
                                                          "letter-spacing: 1px; padding-top: 8px; }"));
    col->addWidget(suite);

    // The families in a widget of their own, which the search takes off
    // screen while it moves the buttons.
    auto* families = new QWidget(holder);
    families->setObjectName(QStringLiteral("devFamilies"));
    auto* rows = new QVBoxLayout(families);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    col->addWidget(families);
    page_->set_suite(families);

    for (const DevFamily& family : catalogue()) {
        rows->addWidget(page_->subheader(family.title, families));
        std::vector<DevButtonItem> items;
        items.reserve(family.rows.size());
        for (const DevRow& row : family.rows) {
            const std::string handler = row.handler;
            const json arg = row.arg;
            items.push_back({row.label, row.tooltip, [this, handler, arg] { run_handler(handler, arg); }, true});
        }
        rows->addLayout(page_->button_grid(items, families));
        const auto& built = page_->search_groups().back().grids.back().buttons;
        for (std::size_t i = 0; i < built.size() && i < family.rows.size(); ++i)
            rows_.push_back({built[i].first, &family.rows[i]});
    }

    section->addWidget(holder);
    section_ = section;
    QPointer<surfaces::CollapsibleSection> alive(section);
    page_->set_refit([alive] {
        if (alive) alive->refit();
    });
    // Areas wired after the window fill their developer actions late.
    connect(section, &surfaces::CollapsibleSection::toggled, this, [this](bool open) {
        if (open) refresh_availability();
    });
    refresh_availability();
    refresh_dev_backend_status();
    return section;
}

int DevTools::dev_reflow_columns(int avail) { return page_->reflow_columns(avail); }

void DevTools::refresh_availability() {
    for (const auto& [button, row] : rows_) {
        if (!button) continue;
        const bool here = has_handler(row->handler);
        button->setEnabled(here);
        button->setToolTip(here ? row->tooltip : row->tooltip + QLatin1Char(' ') + QString::fromLatin1(kNotWiredHere));
    }
}

// ---------------------------------------------------------------- handlers

bool DevTools::has_handler(const std::string& name) const {
    if (handlers().has(name)) return true;
    if (routed_here(name)) return false;
    const dashboard::DeveloperSection* developer = window_.developer();
    const auto* action = developer ? developer->action(name) : nullptr;
    return action && *action;
}

bool DevTools::run_handler(const std::string& name, const json& arg) {
    try {
        if (const DevHandler* handler = handlers().find(name)) {
            (*handler)(*this, arg);
            return true;
        }
        if (!routed_here(name)) {
            const dashboard::DeveloperSection* developer = window_.developer();
            if (const auto* action = developer ? developer->action(name) : nullptr; action && *action) {
                (*action)(window_);
                return true;
            }
        }
    } catch (...) {
        log_caught("developer handler " + name);
        return true;
    }
    log::infof("Developer action %s is not available", name);
    dev_toast(QString::fromLatin1(kNotWiredHere), true);
    return false;
}

// ---------------------------------------------------------------- outlets

void DevTools::dev_result(const QString& title, const QString& message, bool error) {
    show_dev_result(window_.ui(), &window_, title, message, error);
}

void DevTools::dev_toast(const QString& message, bool error) {
    try {
        if (!status_) return;
        status_->setTextFormat(Qt::PlainText);
        status_->setText(message);
        theme::palettes::set_stylesheet(status_, status_sheet(error ? kPulseErrorColour : kPulseColour));
        if (!pulse_) {
            pulse_ = new QTimer(this);
            pulse_->setSingleShot(true);
            connect(pulse_, &QTimer::timeout, this, [this] {
                try {
                    if (!status_) return;
                    theme::palettes::set_stylesheet(status_, status_sheet(kStatusColour));
                    refresh_dev_backend_status();
                } catch (...) {
                    log_caught("developer status pulse");
                }
            });
        }
        pulse_->start(DEV_TOAST_MS);
    } catch (...) {
        log_caught("developer status pulse");
    }
}

// ---------------------------------------------------------------- threads

void DevTools::run_on_main(std::function<void()> fn) {
    QPointer<DevTools> self(this);
    auto hop = [self, fn = std::move(fn)] {
        if (self && fn) fn();
    };
    if (QThread::currentThread() == thread()) {
        window_.run_on_main(std::move(hop));
        return;
    }
    // From a worker: the GUI thread checks the controller before using it.
    queue_on(QCoreApplication::instance(), [self, hop = std::move(hop)]() mutable {
        if (self) self->window().run_on_main(std::move(hop));
    });
}

void DevTools::off_main(const char* thread_name, std::function<std::function<void()>()> work) {
    const QString title = QString::fromLatin1(thread_name);
    auto back = std::make_shared<std::function<void()>>();
    auto failure = std::make_shared<QString>();
    QThread* thread = QThread::create([work = std::move(work), back, failure, name = std::string(thread_name)] {
        try {
            *back = work();
        } catch (const std::exception& e) {
            log::infof("%s: developer work failed (%s)", name, caught_kind());
            *failure = QString::fromUtf8(e.what());
        } catch (...) {
            log::infof("%s: developer work failed (%s)", name, caught_kind());
            *failure = QStringLiteral("unknown failure");
        }
    });
    thread->setObjectName(title);
    // The developer work may use the stores: the way out counts it.
    orvane::workers::watch(thread);
    std::shared_ptr<Workers> workers = workers_;
    workers->live.insert(thread);
    QPointer<DevTools> self(this);
    // `finished` comes from the worker; queued to the thread object, which
    // lives on the GUI thread.
    connect(thread, &QThread::finished, thread, [thread, workers, self, back, failure, title] {
        workers->live.erase(thread);
        thread->deleteLater();
        if (!self) return;
        self->window().run_on_main([self, back, failure, title] {
            if (!self) return;
            if (!failure->isEmpty()) self->dev_result(title, QStringLiteral("It failed: ") + *failure, true);
            else if (*back) (*back)();
        });
    });
    thread->start();
}

int DevTools::live_workers() const {
    return static_cast<int>(
        std::count_if(workers_->live.begin(), workers_->live.end(), [](QThread* t) { return !t->isFinished(); }));
}

bool DevTools::wait_for_workers(int ms) {
    QDeadlineTimer deadline(std::max(0, ms));
    bool all = true;
    for (QThread* t : workers_->live)
        if (!t->wait(deadline)) all = false;
    return all;
}

// ---------------------------------------------------------------- backend

QString DevTools::current_backend_url() const {
    QString stored;
    if (ConfigManager* cfg = config()) {
        try {
            stored = QString::fromStdString(settings::zuveve_backend_url.get(*cfg));
        } catch (...) {
            log_caught("developer backend read");
        }
    }
    return backend_in_force(stored);
}

void DevTools::refresh_dev_backend_status() {
    if (!status_) return;
    status_->setTextFormat(Qt::RichText);
    status_->setText(backend_status_html(current_backend_url()));
}

bool DevTools::write_backend(const std::string& value) {
    ConfigManager* cfg = config();
    if (!cfg) return false;
    try {
        settings::zuveve_backend_url.set(*cfg, value);
        return true;
    } catch (...) {
        log_caught("developer backend switch");
        return false;
    }
}

void DevTools::backend_changed() {
    try {
        window_.invalidate_ai_clients();
    } catch (...) {
        log_caught("developer backend switch: AI clients");
    }
    refresh_dev_backend_status();
}

namespace {

template <class F>
void toast(F&& show) {
    try {
        show();
    } catch (...) {
        log_caught("developer toast");
    }
}

}  // namespace

void DevTools::dev_use_production() {
    if (!write_backend(std::string())) return;
    if (input_) input_->clear();
    backend_changed();
    toast(
        [this] { window_.ui().toast(&window_, QStringLiteral("success"), QString::fromLatin1(kSwitchedProduction)); });
}

void DevTools::dev_use_staging() {
    const QString staging = dev_backend_staging();
    if (!write_backend(staging.toStdString())) return;
    if (input_) input_->setText(staging);
    backend_changed();
    toast([this] { window_.ui().toast(&window_, QStringLiteral("warning"), QString::fromLatin1(kSwitchedStaging)); });
}

void DevTools::dev_save_backend_url() {
    if (!input_) return;
    const QString text = input_->text().trimmed();
    // Every backend client, the session token included, goes where this
    // points: only an address they may use is written.
    if (!text.isEmpty() && !auth::backend_override_ok(text.toStdString())) {
        toast(
            [this] { window_.ui().toast(&window_, QStringLiteral("warning"), QString::fromLatin1(kOverrideRefused)); });
        return;
    }
    if (!write_backend(text.toStdString())) return;
    backend_changed();
}

std::shared_ptr<agent::LocalClientRegistry> DevTools::dev_registry() const {
    dashboard::AgentAccessLink* link = window_.agent_access();
    if (!link) return nullptr;
    try {
        return link->registry();
    } catch (...) {
        log_caught("developer registry");
        return nullptr;
    }
}

// ---------------------------------------------------------------- the program's

DeveloperTools::DeveloperTools() {
    for (const std::string& name : palette_handlers())
        actions_[name] = [name](dashboard::Dashboard& w) {
            if (DevTools* dev = DevTools::of(w)) dev->run_handler(name);
            else log::infof("Developer action %s is not available outside developer mode", name);
        };
}

surfaces::CollapsibleSection* DeveloperTools::build_section(dashboard::Dashboard& window,
                                                            const QString& accent_muted, QWidget* parent) {
    DevTools* dev = DevTools::of(window);
    if (!dev) dev = new DevTools(window);
    return dev->build_developer_section(accent_muted, parent);
}

int DeveloperTools::reflow_columns(dashboard::Dashboard& window, int avail) {
    DevTools* dev = DevTools::of(window);
    return dev ? dev->dev_reflow_columns(avail) : DEV_GRID_COLUMNS;
}

void DeveloperTools::toast(dashboard::Dashboard& window, const QString& message, bool error) {
    if (DevTools* dev = DevTools::of(window)) dev->dev_toast(message, error);
}

void DeveloperTools::result(dashboard::Dashboard& window, const QString& title, const QString& message,
                            bool error) {
    show_dev_result(window.ui(), &window, title, message, error);
}

void DeveloperTools::add_action(const std::string& name, Action action) { actions_[name] = std::move(action); }

const DeveloperTools::Action* DeveloperTools::action(const std::string& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : &it->second;
}

dashboard::NudgePreviews* DeveloperTools::nudge_previews() const { return previews_owner_ ? previews_ : nullptr; }

void DeveloperTools::attach_nudge_previews(dashboard::NudgePreviews& previews, QObject& owner) {
    previews_ = &previews;
    previews_owner_ = &owner;
}

}  // namespace orvane::gui::dev_tools
