#include "gui/preferences/settings/local_ai_section.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "ai/ai_engine.h"
#include "ai/local/llamacpp_provider.h"
#include "ai/local/model_catalog.h"
#include "ai/local/ollama_provider.h"
#include "ai/provider_router.h"
#include "core/auth_client.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/slot_census.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/day/daily_mission/mission_workers.h"
#include "gui/preferences/model_install/model_install_dialog.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "monitor/ai_seam.h"

namespace orvane::gui::settings_page {

namespace {

using ai::local::ModelEntry;

constexpr char kIntro[] =
    "Run AI on your own computer instead of calling Claude.  Best for maximum privacy.  Orvane ships an embedded "
    "engine - click <b>Install model</b> below to download an open-source model from HuggingFace.  No terminal "
    "required.  Vision models can read your screen just like Claude does.";
constexpr char kVisionNote[] =
    "By default the model above is used for both text and vision.  If you want a different model for vision (e.g. "
    "a small Moondream for screen-reading + a big text model for chat), pick it here.";
constexpr char kNotReadyTail[] =
    "If you're using the embedded backend, click 'Install model\u2026' to download a model.  If you switched to the "
    "Ollama backend in Advanced, make sure Ollama is running and reachable at the endpoint shown above.";
constexpr char kNoModelsLine[] = "  (none - click 'Install model\u2026' to download one)";
constexpr char kSwitchAskTitle[] = "Switch to Fully local mode?";
constexpr char kSwitchAskText[] =
    "A local model isn't set up yet.  Orvane installs one now.  Cancel to stay on the current mode.";
constexpr char kFullyLocalOnText[] = "Fully local mode is on.  All AI calls stay on your computer, dictation included.";
constexpr char kInstallAskText[] =
    "Fully local mode keeps every AI call on your computer.\n\nYou don't have a local model yet, so the next step is "
    "to install one.  Orvane downloads an open-source model from HuggingFace; no terminal needed.";
constexpr char kEngineMissingTitle[] = "Local AI can't run in this copy";
constexpr char kEngineMissingSwitchText[] =
    "Fully local mode needs Orvane's embedded AI engine, and this copy of Orvane doesn't have it (%1).  Your "
    "installed models are kept; installing another one would not help.  Orvane stays on its current mode.  To use a "
    "local model now, run it with Ollama and pick the Ollama backend under Local AI, Advanced.";
constexpr char kEngineMissingOnText[] =
    "Fully local mode is on, but this copy of Orvane doesn't have its embedded AI engine (%1), so no local model can "
    "answer and the AI stays off.  Your installed models are kept; installing another one would not help.  To use "
    "a local model now, run it with Ollama and pick the Ollama backend under Local AI, Advanced.";
constexpr char kStillNotReadyTitle[] = "Local model not ready";
constexpr char kStillNotReadyText[] =
    "Orvane stays on its current mode: the local model still can't answer (%1).  Check Local AI, then switch again.";
constexpr char kRemoteTitle[] = "Send to another computer?";
constexpr char kRemoteText[] = "Your activity, questions and screen text would be sent to %1.";
constexpr char kOllamaDownload[] = "https://ollama.com/download";

QString text_of(const json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

void mark_secondary(QPushButton* b) {
    b->setProperty("secondary", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
}

QLabel* muted_note(const QString& text, Qt::TextFormat format) {
    auto* l = new QLabel;
    l->setTextFormat(format);
    l->setText(text);
    l->setWordWrap(true);
    l->setProperty("muted", true);
    return l;
}

template <class P>
class RealProvider final : public LocalProvider {
public:
    explicit RealProvider(std::unique_ptr<P> p) : p_(std::move(p)) {}
    bool is_available() override { return p_->is_available(); }
    json status() override { return p_->status(); }
    std::vector<std::string> list_models() override { return p_->list_models(); }
    std::pair<bool, std::string> quick_test() override { return p_->quick_test(); }

private:
    std::unique_ptr<P> p_;
};

}  // namespace

// ------------------------------------------------------------------ seams

std::unique_ptr<LocalProvider> make_real_provider(ConfigManager* config, const std::string& backend,
                                                  std::shared_ptr<ai::local::LlmEngine> engine) {
    if (backend == "ollama")
        return std::make_unique<RealProvider<ai::OllamaProvider>>(std::make_unique<ai::OllamaProvider>(config));
    return std::make_unique<RealProvider<ai::LlamaCppProvider>>(
        std::make_unique<ai::LlamaCppProvider>(config, std::move(engine)));
}

// The Ollama steps are indented: their leading blanks are kept.
QString local_box_html(const QString& text) {
    QStringList lines = controls::plain_html(text).split(QStringLiteral("<br>"));
    for (QString& line : lines) {
        int n = 0;
        while (n < line.size() && line[n] == QLatin1Char(' ')) ++n;
        line = QStringLiteral("&nbsp;").repeated(n) + line.mid(n);
    }
    return lines.join(QStringLiteral("<br>"));
}

LocalAiDialogs default_local_ai_dialogs(controls::UiPorts& ui) {
    LocalAiDialogs d;
    d.install = [&ui](QWidget* parent, bool force_vision) {
        model_install::ModelInstallDialog dialog(parent, force_vision, model_install::default_seams(ui));
        ui.run_dialog(dialog);
        return dialog.installed_entry();
    };
    d.remove = [&ui](QWidget* parent, std::function<void(const std::string&)> unload) {
        model_install::ModelDeleteDialog dialog(parent, std::move(unload), model_install::default_seams(ui));
        ui.run_dialog(dialog);
        return dialog.deleted_ids();
    };
    return d;
}

LocalAiSeams default_local_ai_seams(controls::UiPorts& ui, std::shared_ptr<ai::local::LlmEngine> engine) {
    LocalAiSeams s;
    s.make_provider = [engine](ConfigManager* config, const std::string& backend) {
        return make_real_provider(config, backend, engine);
    };
    s.dialogs = default_local_ai_dialogs(ui);
    s.run_on_worker = [](std::function<void()> work) {
        // The day form's live set owns the thread until it ends, and the
        // quit waits a bounded time for it.
        QThread* t = QThread::create(std::move(work));
        daily_mission::keep_worker_alive(t);
        t->start();
    };
    return s;
}

// ------------------------------------------------------------ pure texts

bool loopback_address(const QString& address) {
    const QString host = address_host(address);
    return !host.isEmpty() && auth::is_loopback_host(host.toStdString());
}

QString address_host(const QString& address) {
    QString a = address.trimmed();
    if (!a.contains(QStringLiteral("://"))) a.prepend(QStringLiteral("http://"));
    return QUrl(a).host();
}

QString local_status_html(const ConfigManager& config) {
    if (!settings::local_ai_enabled.get(config))
        return QStringLiteral("Status: <span style='color:#A7ADB8'>disabled</span>");
    const QString model = QString::fromStdString(settings::local_model_name.get(config)).trimmed();
    if (model.isEmpty()) return QStringLiteral("Status: <span style='color:#F2C230'>enabled but no model selected</span>");
    const QString address = settings::local_ai_backend.get(config) == "ollama"
                                ? QString::fromStdString(settings::local_ai_endpoint.get(config))
                                : QStringLiteral("embedded");
    QString html = QStringLiteral("Status: enabled \u00b7 endpoint <span style='color:#F5F7FA'>") +
                   address.toHtmlEscaped() + QStringLiteral("</span> \u00b7 model <span style='color:#18C8C8'>") +
                   model.toHtmlEscaped() + QStringLiteral("</span>");
    const QString error = QString::fromStdString(settings::local_ai_last_error.get(config));
    if (!error.isEmpty())
        html += QStringLiteral("<br><span style='color:#e3525f'>Last error: ") + error.toHtmlEscaped() +
                QStringLiteral("</span>");
    return html;
}

QString ollama_help_text(bool windows) {
    const QStringList lines = {
        windows ? QStringLiteral("Ollama is the simplest way to run a local model on Windows:")
                : QStringLiteral("Ollama is the simplest way to run a local model on this computer:"),
        QString(),
        QStringLiteral("1. Download from ") + QString::fromLatin1(kOllamaDownload),
        windows ? QStringLiteral("2. Run the installer (it'll start automatically and live in the tray)")
                : QStringLiteral("2. Install it as its page says for Linux (it runs in the background)"),
        windows ? QStringLiteral("3. Open Command Prompt or PowerShell and run:")
                : QStringLiteral("3. Open a terminal and run:"),
        QStringLiteral("       ollama pull llama3.2:3b"),
        QStringLiteral("   (~2 GB download. For weaker machines, try llama3.2:1b instead.)"),
        QString(),
        QStringLiteral("4. Back in Orvane, click 'Check Status' - your installed models"),
        QStringLiteral("   should appear in the Model dropdown."),
        QString(),
        QStringLiteral("5. Pick a model, then click 'Test Local Model' to confirm."),
        QString(),
        QStringLiteral("Notes:"),
        QStringLiteral("  - Smaller models (1B-3B) are fast but less nuanced."),
        QStringLiteral("  - 7B-8B models give better answers but need more RAM."),
        QStringLiteral("  - Once everything works, switch to Fully local mode in"),
        QStringLiteral("    Settings, Companion, AI mode to keep all activity local."),
    };
    return lines.join(QLatin1Char('\n'));
}

// -------------------------------------------------------------- section

LocalAiSection::LocalAiSection(controls::UiPorts& ui, LocalAiWindow window, LocalAiSeams seams, QObject* parent)
    : QObject(parent), ui_(ui), window_(std::move(window)), seams_(std::move(seams)) {
    wiring::note("LocalAiSeams", seams_);
}

LocalAiSection::~LocalAiSection() = default;

void LocalAiSection::set_seams(LocalAiSeams seams) {
    wiring::note("LocalAiSeams", seams);
    if (seams.make_provider) seams_.make_provider = std::move(seams.make_provider);
    if (seams.run_on_worker) seams_.run_on_worker = std::move(seams.run_on_worker);
    auto& d = seams_.dialogs;
    auto& n = seams.dialogs;
    if (n.install) d.install = std::move(n.install);
    if (n.remove) d.remove = std::move(n.remove);
}

QWidget* LocalAiSection::dialog_parent() const {
    return window_.section ? window_.section->window() : nullptr;
}

void LocalAiSection::tell(const QString& title, const QString& text) {
    ui_.alert(dialog_parent(), title, local_box_html(text));
}

bool LocalAiSection::ask_ok(const QString& title, const QString& text) {
    return ui_.confirm(dialog_parent(), title, local_box_html(text), QStringLiteral("OK"), QStringLiteral("Cancel"));
}

bool LocalAiSection::ask_yes(const QString& title, const QString& text) {
    return ui_.confirm(dialog_parent(), title, local_box_html(text), QStringLiteral("Yes"), QStringLiteral("No"));
}

std::string LocalAiSection::backend() const {
    if (!window_.config) return "llamacpp";
    return settings::local_ai_backend.get(*window_.config) == "ollama" ? "ollama" : "llamacpp";
}

std::unique_ptr<LocalProvider> LocalAiSection::_active_local_provider() const {
    return seams_.make_provider(window_.config, backend());
}

void LocalAiSection::saved(const std::function<void(ConfigManager&)>& write) {
    if (!window_.config) return;
    try {
        write(*window_.config);
    } catch (const std::exception&) {
        log_caught("local AI setting save");
    }
    if (window_.invalidate_ai_clients) window_.invalidate_ai_clients();
}

QVBoxLayout* LocalAiSection::_build_local_ai_body() {
    auto* col = new QVBoxLayout;
    col->setSpacing(10);
    col->addWidget(muted_note(QString::fromLatin1(kIntro), Qt::RichText));

    _local_enabled_cb = new QCheckBox(QStringLiteral("Enable local AI"));
    _local_enabled_cb->setChecked(window_.config && settings::local_ai_enabled.get(*window_.config));
    connect(_local_enabled_cb, &QCheckBox::toggled, this, [this](bool on) {
        saved([on](ConfigManager& c) { settings::local_ai_enabled.set(c, on); });
        _refresh_local_ai_status();
    });
    col->addWidget(_local_enabled_cb);

    auto* form = new QFormLayout;
    _local_model_combo = new QComboBox;
    _local_model_combo->setEditable(false);
    form->addRow(QStringLiteral("Model:"), _local_model_combo);
    col->addLayout(form);
    connect(_local_model_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LocalAiSection::_on_local_model_changed);

    _local_status_label = new QLabel(QString::fromLatin1(kStatusNotChecked));
    _local_status_label->setObjectName(QStringLiteral("localStatus"));
    _local_status_label->setTextFormat(Qt::RichText);
    _local_status_label->setWordWrap(true);
    theme::palettes::set_stylesheet(
        _local_status_label,
        QStringLiteral("QLabel#localStatus { color: #A7ADB8; font-size: 12px; padding: 6px 0px; }"));
    col->addWidget(_local_status_label);

    auto* row_host = new QWidget;
    auto* row = new controls::FlowLayout(row_host, 0, 8, 6);
    install_button = new QPushButton(QStringLiteral("Install model\u2026"));
    delete_button = new QPushButton(QStringLiteral("Delete model\u2026"));
    test_button = new QPushButton(QStringLiteral("Test selected model"));
    check_button = new QPushButton(QStringLiteral("Check status"));
    fully_local_button = new QPushButton(QStringLiteral("Switch to Fully local mode"));
    for (auto* b : {delete_button, test_button, check_button, fully_local_button}) mark_secondary(b);
    for (auto* b : {install_button, delete_button, test_button, check_button, fully_local_button}) row->addWidget(b);
    connect(install_button, &QPushButton::clicked, this, [this] { _open_model_installer(false); });
    connect(delete_button, &QPushButton::clicked, this, &LocalAiSection::_open_model_deleter);
    connect(test_button, &QPushButton::clicked, this, &LocalAiSection::_test_local_model);
    connect(check_button, &QPushButton::clicked, this, &LocalAiSection::_check_local_ai_status);
    connect(fully_local_button, &QPushButton::clicked, this, &LocalAiSection::_switch_to_fully_local_mode);
    col->addWidget(row_host);

    advanced = new surfaces::CollapsibleSection(QString::fromUtf8(kAdvancedTitle), nullptr,
                                                surfaces::CollapsibleSection::Options{
                                                    .expanded = false, .accent = QStringLiteral("#777")});
    auto* adv = new QVBoxLayout;
    adv->setContentsMargins(0, 0, 0, 0);
    adv->setSpacing(8);
    adv->addWidget(muted_note(QString::fromLatin1(kVisionNote), Qt::PlainText));
    auto* adv_form = new QFormLayout;
    auto* vision_row = new QHBoxLayout;
    _local_vision_combo = new QComboBox;
    install_vision_button = new QPushButton(QStringLiteral("Install vision\u2026"));
    mark_secondary(install_vision_button);
    vision_row->addWidget(_local_vision_combo, 1);
    vision_row->addWidget(install_vision_button);
    adv_form->addRow(QStringLiteral("Vision model:"), vision_row);
    _backend_combo = new QComboBox;
    _backend_combo->addItem(QStringLiteral("Embedded (llama.cpp) - default"), QStringLiteral("llamacpp"));
    _backend_combo->addItem(QStringLiteral("External Ollama daemon"), QStringLiteral("ollama"));
    adv_form->addRow(QStringLiteral("Backend:"), _backend_combo);
    _local_endpoint_input = new QLineEdit;
    _local_endpoint_input->setPlaceholderText(QString::fromLatin1(ai::OllamaProvider::DEFAULT_ENDPOINT));
    adv_form->addRow(QStringLiteral("Ollama endpoint:"), _local_endpoint_input);
    adv->addLayout(adv_form);
    ollama_help_button = new QPushButton(QStringLiteral("How to set up Ollama"));
    mark_secondary(ollama_help_button);
    adv->addWidget(ollama_help_button, 0, Qt::AlignLeft);
    advanced->setContentLayout(adv);
    col->addWidget(advanced);

    sync_controls_from_settings();
    _populate_local_model_combo();
    _populate_vision_model_combo();
    connect(_local_vision_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LocalAiSection::_on_local_vision_model_changed);
    connect(_backend_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &LocalAiSection::_on_local_backend_changed);
    connect(_local_endpoint_input, &QLineEdit::editingFinished, this, &LocalAiSection::_on_endpoint_edited);
    connect(install_vision_button, &QPushButton::clicked, this, [this] { _open_model_installer(true); });
    connect(ollama_help_button, &QPushButton::clicked, this, &LocalAiSection::_show_ollama_install_help);

    _refresh_local_ai_status();
    if (backend() == "ollama") refresh_ollama_models();
    return col;
}

void LocalAiSection::sync_controls_from_settings() {
    if (!window_.config) return;
    const ConfigManager& c = *window_.config;
    if (_local_enabled_cb) {
        const QSignalBlocker hold(_local_enabled_cb);
        _local_enabled_cb->setChecked(settings::local_ai_enabled.get(c));
    }
    if (_backend_combo) {
        const QSignalBlocker hold(_backend_combo);
        const int i = _backend_combo->findData(QString::fromStdString(settings::local_ai_backend.get(c)));
        if (i >= 0) _backend_combo->setCurrentIndex(i);
    }
    if (_local_endpoint_input) _local_endpoint_input->setText(QString::fromStdString(settings::local_ai_endpoint.get(c)));
}

// ----------------------------------------------------------- the status

void LocalAiSection::_refresh_local_ai_status() {
    if (!_local_status_label || !window_.config) return;
    _local_status_label->setText(local_status_html(*window_.config));
}

void LocalAiSection::set_busy(bool busy) {
    busy_ = busy;
    for (QPushButton* b :
         {install_button, delete_button, test_button, check_button, fully_local_button, install_vision_button})
        if (b) b->setEnabled(!busy);
}

void LocalAiSection::run_busy(const QString& label, std::function<std::function<void()>()> work) {
    if (busy_) {
        // Two checks at once would answer over each other (two boxes, two
        // writes): the later one waits for the one running.
        log::info("local AI: a check is running; the next one waits for it");
        pending_.emplace(label, std::move(work));
        return;
    }
    set_busy(true);
    if (_local_status_label) _local_status_label->setText(label.toHtmlEscaped());
    auto hop = window_.run_on_main;
    seams_.run_on_worker([work = std::move(work), hop, guard = QPointer<LocalAiSection>(this)]() mutable {
        std::function<void()> done;
        try {
            done = work();
        } catch (const std::exception& e) {
            log::warningf("local AI task failed: %s", e.what());
        }
        work = nullptr;  // what the task made (its provider) goes here, on the worker
        hop([guard, done = std::move(done)] {
            if (!guard) return;
            guard->set_busy(false);
            guard->_refresh_local_ai_status();
            if (done) done();
            if (guard && guard->pending_ && !guard->busy_) {
                auto next = std::move(*guard->pending_);
                guard->pending_.reset();
                guard->run_busy(next.first, std::move(next.second));
            }
        });
    });
}

void LocalAiSection::_check_local_ai_status() {
    auto provider = std::shared_ptr<LocalProvider>(_active_local_provider());
    const bool ollama = backend() == "ollama";
    run_busy(QString::fromUtf8(kChecking), [this, provider, ollama]() mutable -> std::function<void()> {
        const json st = provider->status();
        provider.reset();
        return [this, st, ollama] {
            const bool reachable = st.value("reachable", json(false)) == json(true);
            std::vector<std::string> models;
            if (st.contains("models") && st["models"].is_array())
                for (const auto& m : st["models"])
                    if (m.is_string()) models.push_back(m.get<std::string>());
            if (reachable) {
                if (ollama) ollama_models_ = models;
                _populate_local_model_combo();
                _populate_vision_model_combo();
                QString endpoint = text_of(st.value("endpoint", json()));
                if (endpoint.isEmpty()) endpoint = QStringLiteral("(embedded)");
                QStringList lines = {QStringLiteral("Backend: ") + endpoint,
                                     QStringLiteral("Installed models: ") + QString::number(models.size())};
                for (const auto& m : models) lines << QStringLiteral("  \u2022 ") + QString::fromStdString(m);
                if (models.empty()) lines << QString::fromUtf8(kNoModelsLine);
                tell(QStringLiteral("Local AI status"), lines.join(QLatin1Char('\n')));
            } else {
                QString reason = text_of(st.value("error", json()));
                if (reason.isEmpty()) reason = QStringLiteral("unknown");
                tell(QStringLiteral("Local AI not ready"),
                                       QStringLiteral("Reason: ") + reason + QStringLiteral("\n\n") +
                                           QString::fromUtf8(kNotReadyTail));
            }
            _refresh_local_ai_status();
        };
    });
}

void LocalAiSection::_test_local_model() {
    auto provider = std::shared_ptr<LocalProvider>(_active_local_provider());
    run_busy(QString::fromUtf8(kTesting), [this, provider]() mutable -> std::function<void()> {
        const auto [ok, message] = provider->quick_test();
        provider.reset();
        return [this, ok = ok, message = QString::fromStdString(message)] {
            if (ok)
                tell(QStringLiteral("Local model test passed"),
                                    QStringLiteral("The model responded:\n\n") + message);
            else
                tell(QStringLiteral("Local model test failed"),
                                       QStringLiteral("Couldn't get a response.\n\nReason: ") + message);
            _refresh_local_ai_status();
        };
    });
}

// ------------------------------------------------------ fully local mode

void LocalAiSection::_switch_to_fully_local_mode() {
    auto provider = std::shared_ptr<LocalProvider>(_active_local_provider());
    run_busy(QString::fromUtf8(kChecking), [this, provider]() mutable -> std::function<void()> {
        const bool ready = provider->is_available();
        const json st = ready ? json::object() : provider->status();
        provider.reset();
        return [this, ready, st] {
            if (ready) {
                finish_fully_local_switch();
                return;
            }
            if (const QString missing = engine_missing_reason(st); !missing.isEmpty()) {
                tell(QString::fromLatin1(kEngineMissingTitle),
                                       QString::fromLatin1(kEngineMissingSwitchText).arg(missing));
                return;
            }
            if (!ask_ok(QString::fromLatin1(kSwitchAskTitle),
                                          QString::fromLatin1(kSwitchAskText)))
                return;
            _open_model_installer(false);
            auto again = std::shared_ptr<LocalProvider>(_active_local_provider());
            run_busy(QString::fromUtf8(kChecking), [this, again]() mutable -> std::function<void()> {
                const bool now_ready = again->is_available();
                const json after = now_ready ? json::object() : again->status();
                again.reset();
                return [this, now_ready, after] {
                    if (now_ready) {
                        finish_fully_local_switch();
                        return;
                    }
                    // Never a switch that stops without a word.
                    QString why = text_of(after.value("error", json()));
                    if (why.isEmpty()) why = QStringLiteral("no model was installed");
                    tell(QString::fromLatin1(kStillNotReadyTitle),
                                           QString::fromLatin1(kStillNotReadyText).arg(why));
                };
            });
        };
    });
}

QString LocalAiSection::engine_missing_reason(const json& status) const {
    if (backend() == "ollama") return {};
    const QString error = text_of(status.value("error", json()));
    const QString prefix = QString::fromLatin1(ai::local::ENGINE_MISSING_PREFIX);
    if (!error.startsWith(prefix)) return {};
    QString reason = error.mid(prefix.size()).trimmed();
    if (reason.startsWith(QLatin1Char('('))) reason.remove(0, 1);
    while (reason.endsWith(QLatin1Char('.')) || reason.endsWith(QLatin1Char(')'))) reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("the engine library is missing") : reason;
}

void LocalAiSection::finish_fully_local_switch() {
    if (window_.config) {
        try {
            settings::privacy_mode.set(*window_.config, std::string("fully_local"));
        } catch (const std::exception&) {
            log_caught("privacy mode save");
        }
    }
    if (window_.ai_mode_buttons) {
        auto it = window_.ai_mode_buttons->find(QStringLiteral("fully_local"));
        if (it != window_.ai_mode_buttons->end() && it->second && !it->second->isChecked()) {
            // Only the radio follows: the switch is made here already, so the
            // AI MODE handler must not run it (and ask for a model) again.
            const QSignalBlocker quiet(it->second.data());
            it->second->setChecked(true);
        }
    }
    if (window_.invalidate_ai_clients) window_.invalidate_ai_clients();
    if (window_.refresh_privacy_status) window_.refresh_privacy_status();
    tell(QStringLiteral("Switched"), QStringLiteral("Orvane is in Fully local mode now."));
}

void LocalAiSection::_ensure_local_model_for_fully_local_mode() {
    auto provider = std::shared_ptr<LocalProvider>(_active_local_provider());
    saved([](ConfigManager& c) { settings::local_ai_enabled.set(c, true); });
    sync_controls_from_settings();
    run_busy(QString::fromUtf8(kChecking), [this, provider]() mutable -> std::function<void()> {
        const bool ready = provider->is_available();
        const json st = ready ? json::object() : provider->status();
        provider.reset();
        return [this, ready, st] {
            if (ready) {
                tell(QStringLiteral("Fully local mode"),
                                    QString::fromLatin1(kFullyLocalOnText));
                show_local_ai_setup();
                _refresh_local_ai_status();
                return;
            }
            // A model is no help without the engine: say what is missing
            // rather than offer the installer again.
            if (const QString missing = engine_missing_reason(st); !missing.isEmpty()) {
                tell(QString::fromLatin1(kEngineMissingTitle),
                                       QString::fromLatin1(kEngineMissingOnText).arg(missing));
                return;
            }
            if (ask_ok(QStringLiteral("Install a local model?"),
                                         QString::fromLatin1(kInstallAskText)))
                _open_model_installer(false);
        };
    });
}

bool LocalAiSection::apply_fully_local_choice_from_setup() {
    if (!window_.config) return false;
    std::string mode;
    try {
        mode = settings::privacy_mode.get(*window_.config);
    } catch (const std::exception&) {
        log_caught("privacy mode read");
        return false;
    }
    if (mode != "fully_local") return false;
    QAbstractButton* button = nullptr;
    if (window_.ai_mode_buttons) {
        auto it = window_.ai_mode_buttons->find(QStringLiteral("fully_local"));
        if (it != window_.ai_mode_buttons->end()) button = it->second.data();
    }
    if (button) {
        // Ticked already: the choice was made in Settings before.
        if (button->isChecked()) return false;
        button->setChecked(true);
        return true;
    }
    _ensure_local_model_for_fully_local_mode();
    return true;
}

void LocalAiSection::show_local_ai_setup() {
    try {
        const bool landed =
            window_.open_settings_category && window_.open_settings_category(QString::fromLatin1(kSettingsCategory));
        if (!landed && window_.switch_to_tab) window_.switch_to_tab(QStringLiteral("Settings"));
        if (window_.section) window_.section->setExpanded(true);
        _check_local_ai_status();
    } catch (const std::exception&) {
        log_caught("local AI setup");
    }
}

void LocalAiSection::_show_ollama_install_help() {
    tell(QStringLiteral("Install Ollama"),
                        ollama_help_text(QSysInfo::kernelType() == QLatin1String("winnt")));
}

// ------------------------------------------------ install and delete

void LocalAiSection::_open_model_installer(bool force_vision) {
    std::optional<ModelEntry> entry;
    try {
        entry = seams_.dialogs.install(dialog_parent(), force_vision);
    } catch (const std::exception&) {
        log_caught("model installer");
    }
    if (entry) after_install(*entry, force_vision);
}

void LocalAiSection::after_install(const ModelEntry& entry, bool vision) {
    const std::string id = entry.id();
    saved([&](ConfigManager& c) {
        c.update([&](json& tree) {
            settings::local_ai_enabled.put(tree, true);
            // An install always moves to the embedded backend.
            settings::local_ai_backend.put(tree, std::string("llamacpp"));
            if (vision) settings::local_vision_model_name.put(tree, id);
            else settings::local_model_name.put(tree, id);
        });
    });
    sync_controls_from_settings();
    _refresh_local_ai_status();
    _populate_local_model_combo();
    _populate_vision_model_combo();
}

void LocalAiSection::_open_model_deleter() {
    // Unload through the engine's own embedded provider, so a loaded model
    // lets go of its file; else through a new one; else none.
    std::shared_ptr<ai::BaseProvider> holder;
    ai::LlamaCppProvider* embedded = nullptr;
    try {
        const auto engine = std::dynamic_pointer_cast<ai::AIEngine>(window_.engine ? window_.engine() : nullptr);
        if (engine) {
            if (const auto& p = engine->providers().lo_llamacpp()) {
                holder = p;
                embedded = dynamic_cast<ai::LlamaCppProvider*>(p.get());
            }
        }
        if (!embedded) {
            auto own = std::make_shared<ai::LlamaCppProvider>(window_.config);
            embedded = own.get();
            holder = std::move(own);
        }
    } catch (const std::exception&) {
        log_caught("model deleter provider");
        holder.reset();
        embedded = nullptr;
    }
    std::function<void(const std::string&)> unload;
    if (embedded) unload = [holder, embedded](const std::string& id) { embedded->unload(id); };
    std::vector<std::string> deleted;
    try {
        deleted = seams_.dialogs.remove(dialog_parent(), std::move(unload));
    } catch (const std::exception&) {
        log_caught("model deleter");
    }
    if (deleted.empty()) return;
    const auto gone = [&](const std::string& id) {
        return !id.empty() && std::find(deleted.begin(), deleted.end(), id) != deleted.end();
    };
    saved([&](ConfigManager& c) {
        c.update([&](json& tree) {
            if (gone(trimmed(settings::local_model_name.read(tree)))) settings::local_model_name.put(tree, std::string());
            if (gone(trimmed(settings::local_vision_model_name.read(tree))))
                settings::local_vision_model_name.put(tree, std::string());
        });
    });
    _populate_local_model_combo();
    _populate_vision_model_combo();
    _refresh_local_ai_status();
}

// ------------------------------------------------------------ pickers

void LocalAiSection::refresh_ollama_models() {
    auto provider = std::shared_ptr<LocalProvider>(_active_local_provider());
    auto hop = window_.run_on_main;
    seams_.run_on_worker([provider, hop, guard = QPointer<LocalAiSection>(this)]() mutable {
        std::vector<std::string> names;
        bool ok = true;
        try {
            names = provider->list_models();
        } catch (const std::exception&) {
            ok = false;
        }
        provider.reset();
        hop([guard, names = std::move(names), ok] {
            if (!guard || !ok || guard->backend() != "ollama") return;
            guard->ollama_models_ = names;
            guard->_populate_local_model_combo();
        });
    });
}

void LocalAiSection::_populate_local_model_combo() {
    if (!_local_model_combo) return;
    const QSignalBlocker hold(_local_model_combo);
    _local_model_combo->clear();
    const QString saved_id =
        window_.config ? QString::fromStdString(settings::local_model_name.get(*window_.config)).trimmed() : QString();
    const bool ollama = backend() == "ollama";
    if (saved_id.isEmpty()) _local_model_combo->addItem(QString::fromLatin1(kPickModel), QString());
    if (ollama) {
        for (const auto& name : ollama_models_.value_or(std::vector<std::string>{})) {
            const QString n = QString::fromStdString(name);
            _local_model_combo->addItem(n, n);
        }
    } else {
        for (const auto& e : ai::local::scan_disk_for_models()) {
            QString text = QString::fromStdString(e.name);
            if (e.vision_capable) text += QStringLiteral("  (vision)");
            _local_model_combo->addItem(text, QString::fromStdString(e.id()));
        }
    }
    if (saved_id.isEmpty()) {
        _local_model_combo->setCurrentIndex(0);
        return;
    }
    int at = _local_model_combo->findData(saved_id);
    if (at < 0) {
        // Kept and shown as saved: a server's list may simply not be known yet.
        _local_model_combo->addItem(ollama ? saved_id : saved_id + QString::fromLatin1(kFileMissing), saved_id);
        at = _local_model_combo->count() - 1;
    }
    _local_model_combo->setCurrentIndex(at);
}

void LocalAiSection::_populate_vision_model_combo() {
    if (!_local_vision_combo) return;
    const QSignalBlocker hold(_local_vision_combo);
    _local_vision_combo->clear();
    _local_vision_combo->addItem(QString::fromLatin1(kUsePrimary), QString());
    for (const auto& e : ai::local::scan_disk_for_models())
        if (e.vision_capable)
            _local_vision_combo->addItem(QString::fromStdString(e.name), QString::fromStdString(e.id()));
    const QString saved_id = window_.config
                                 ? QString::fromStdString(settings::local_vision_model_name.get(*window_.config)).trimmed()
                                 : QString();
    const int at = saved_id.isEmpty() ? -1 : _local_vision_combo->findData(saved_id);
    _local_vision_combo->setCurrentIndex(at >= 0 ? at : 0);
}

void LocalAiSection::_on_local_model_changed(int) {
    const std::string id = _local_model_combo ? _local_model_combo->currentData().toString().trimmed().toStdString()
                                              : std::string();
    saved([&](ConfigManager& c) { settings::local_model_name.set(c, id); });
    _refresh_local_ai_status();
}

void LocalAiSection::_on_local_vision_model_changed(int) {
    const std::string id = _local_vision_combo ? _local_vision_combo->currentData().toString().toStdString()
                                               : std::string();
    saved([&](ConfigManager& c) { settings::local_vision_model_name.set(c, id); });
    _refresh_local_ai_status();
}

void LocalAiSection::_on_local_backend_changed(int) {
    QString value = _backend_combo ? _backend_combo->currentData().toString() : QString();
    if (value.isEmpty()) value = QStringLiteral("llamacpp");
    saved([&](ConfigManager& c) { settings::local_ai_backend.set(c, value.toStdString()); });
    _refresh_local_ai_status();
    // The picker lists what the chosen backend can run.
    ollama_models_.reset();
    _populate_local_model_combo();
    if (value == QStringLiteral("ollama")) refresh_ollama_models();
}

void LocalAiSection::_on_endpoint_edited() {
    if (!_local_endpoint_input || !window_.config) return;
    const QString now = _local_endpoint_input->text().trimmed();
    const QString before = QString::fromStdString(settings::local_ai_endpoint.get(*window_.config));
    if (now == before) return;
    // Another computer would receive the activity and screen text: ask first.
    if (!now.isEmpty() && !loopback_address(now)) {
        const QString host = address_host(now);
        if (!ask_yes(QString::fromLatin1(kRemoteTitle),
                                   QString::fromLatin1(kRemoteText).arg(host.isEmpty() ? now : host))) {
            _local_endpoint_input->setText(before);
            return;
        }
    }
    saved([&](ConfigManager& c) { settings::local_ai_endpoint.set(c, now.toStdString()); });
    _refresh_local_ai_status();
    if (backend() == "ollama") {
        ollama_models_.reset();
        refresh_ollama_models();
    }
}

}  // namespace orvane::gui::settings_page
