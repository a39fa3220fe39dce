#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/toolkit/surfaces/system_words.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

#include "ai/ai_engine.h"
#include "ai/usage_ledger.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "core/worker_threads.h"
#include "data/day_records.h"
#include "dictation/local_model.h"
#include "dictation/microphones.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "monitor/privacy.h"
#include "oslayer/audio_input.h"
#include "oslayer/os.h"

namespace orvane::gui::settings_page {

namespace {

namespace fs = std::filesystem;
namespace st = orvane::settings;
using surfaces::CollapsibleSection;

constexpr char kDiagnosticsMutedStyle[] = "QLabel { color: #A7ADB8; font-size: 12px; background: transparent; }";
constexpr char kTitleStyle[] = "QLabel { color: #F5F7FA; font-size: 13px; font-weight: 600; background: transparent; }";
constexpr char kResultStyle[] =
    "QLabel { color: #A7ADB8; font-size: 12px; padding-top: 6px; padding-bottom: 6px; background: transparent; }";
constexpr char kTotalStyle[] =
    "QLabel { color: #F5F7FA; font-size: 13px; padding-top: 6px; padding-bottom: 6px; background: transparent; }";
constexpr char kModelsStyle[] =
    "QLabel { color: #A7ADB8; font-size: 11px; padding-bottom: 4px; background: transparent; }";
constexpr char kRuleStyle[] = "QFrame { background: #2a2f3a; border: none; }";
constexpr double kGiB = 1073741824.0;

QLabel* diagnostics_label(const QString& text, const char* style, bool wrap = true) {
    auto* l = new QLabel(text);
    theme::palettes::set_stylesheet(l, QString::fromLatin1(style));
    l->setWordWrap(wrap);
    return l;
}

QFrame* rule() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    theme::palettes::set_stylesheet(line, QString::fromLatin1(kRuleStyle));
    return line;
}

QString esc(const QString& text) { return text.toHtmlEscaped(); }
QString esc(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString dollars(double v) { return QStringLiteral("$") + QString::number(v, 'f', 2); }

// The text of what was thrown, for rows that show it.
QString thrown_text(const std::exception& e) {
    const QString what = QString::fromUtf8(e.what()).trimmed();
    return what.isEmpty() ? QStringLiteral("unknown error") : what;
}

std::string trimmed(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

}  // namespace

// ------------------------------------------------------ offline speech model

QString model_download_size(const QString& model) {
    for (const auto& info : dictation::WHISPER_MODELS)
        if (model == QLatin1String(info.name) && info.size_mb > 0)
            return QStringLiteral("about %1 MB").arg(info.size_mb);
    return QStringLiteral("a few hundred MB");
}

QString model_not_here_body(const QString& model, const QString& kept) {
    return QStringLiteral(
               "%1 is not on this computer, and Orvane does not download speech models by itself.  Dictation keeps "
               "using %2.  Once %1 is in the speech model folder, pick it here again.")
        .arg(model, kept);
}

QString download_model_body(const QString& model) {
    return QStringLiteral(
               "%1 is not on this computer yet, so it has to be fetched once. That is %2, and it happens in the "
               "background. Everything keeps working on the one already here until it lands.")
        .arg(model, model_download_size(model));
}

// ----------------------------------------------------------- health probes

std::string health_data_folder() {
    const fs::path base = local_data_base();
    const fs::path folder = base / "Vardenne";
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder.string() : base.string();
}

HealthRow admin_health_row(bool admin, bool system_changes) {
    // Elevated or not, a run that may not change the system blocks no site.
    if (!system_changes)
        return {QStringLiteral("!"), QStringLiteral("Administrator"), QString::fromLatin1(kHealthNoSystemChanges),
                QString::fromLatin1(kHealthWarning)};
    if (admin)
        return {QStringLiteral("\u2713"), QStringLiteral("Administrator"),
                QStringLiteral("Elevated, so website blocking can apply."), QString::fromLatin1(kHealthGood)};
    return {QStringLiteral("!"), QStringLiteral("Administrator"),
            QStringLiteral("Not elevated, so website blocking is paused (app blocking and time limits still work)."),
            QString::fromLatin1(kHealthWarning)};
}

HealthRow disk_health_row(const std::string& folder) {
    const QString title = QStringLiteral("Disk space");
    try {
        os::System* system = os::platform().system;
        if (!system) throw std::runtime_error("no system interface");
        const auto bytes = system->free_disk_bytes(folder);
        if (!bytes) throw std::runtime_error("the free space could not be read");
        const double gb = static_cast<double>(*bytes) / kGiB;
        if (gb < 0.5)
            return {QStringLiteral("\u2717"), title,
                    QStringLiteral("%1 GB free.  Very low, saves may start failing.").arg(gb, 0, 'f', 1),
                    QString::fromLatin1(kHealthBad)};
        if (gb < 2.0)
            return {QStringLiteral("!"), title, QStringLiteral("%1 GB free, getting low.").arg(gb, 0, 'f', 1),
                    QString::fromLatin1(kHealthWarning)};
        return {QStringLiteral("\u2713"), title, QStringLiteral("%1 GB free.").arg(gb, 0, 'f', 0),
                QString::fromLatin1(kHealthGood)};
    } catch (const std::exception& e) {
        return {QStringLiteral("!"), title, QStringLiteral("Couldn't check: ") + thrown_text(e),
                QString::fromLatin1(kHealthWarning)};
    }
}

HealthRow data_files_health_row(const std::string& folder) {
    const QString title = QStringLiteral("Data files");
    try {
        int ok = 0, recovered = 0;
        QStringList unreadable;
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            std::vector<fs::path> files;
            for (fs::directory_iterator it(folder), end; it != end; ++it) files.push_back(it->path());
            std::sort(files.begin(), files.end());
            for (const auto& path : files) {
                std::error_code fe;
                if (!fs::is_regular_file(path, fe)) continue;
                const std::string ext = path.extension().string();
                if (ext == ".bad") {
                    ++recovered;
                    continue;
                }
                if (ext != ".json") continue;
                // Through the store reader: a file encrypted at rest that
                // decrypts is as readable as a plain one.
                const StoreFile file = read_store_file(path.string());
                bool good = false;
                if (file.state == FileState::Plain || file.state == FileState::Decrypted) {
                    const json parsed = json::parse(file.text, nullptr, false);
                    good = !parsed.is_discarded();
                }
                if (file.state == FileState::Missing) continue;  // gone since the listing
                if (good) ++ok;
                else unreadable << QString::fromStdString(path.filename().string());
            }
        }
        if (!unreadable.isEmpty())
            return {QStringLiteral("\u2717"), title,
                    QStringLiteral("%1 OK, %2 unreadable: %3.")
                        .arg(ok)
                        .arg(unreadable.size())
                        .arg(unreadable.join(QStringLiteral(", "))),
                    QString::fromLatin1(kHealthBad)};
        if (recovered > 0)
            return {QStringLiteral("!"), title,
                    QStringLiteral("%1 OK, %2 auto-recovered after past corruption (.bad backup kept).")
                        .arg(ok)
                        .arg(recovered),
                    QString::fromLatin1(kHealthWarning)};
        if (ok > 0)
            return {QStringLiteral("\u2713"), title, QStringLiteral("All %1 readable.").arg(ok),
                    QString::fromLatin1(kHealthGood)};
        return {QStringLiteral("\u2713"), title, QStringLiteral("No data files yet (fresh install)."),
                QString::fromLatin1(kHealthMuted)};
    } catch (const std::exception& e) {
        return {QStringLiteral("!"), title, QStringLiteral("Couldn't check: ") + thrown_text(e),
                QString::fromLatin1(kHealthWarning)};
    }
}

HealthRow microphone_health_row() {
    const QString title = QStringLiteral("Microphone");
    const HealthRow unavailable{QStringLiteral("\u25CB"), title,
                                QStringLiteral("Voice library unavailable, so voice capture is disabled (everything "
                                               "else works)."),
                                QString::fromLatin1(kHealthMuted)};
    std::vector<os::AudioDevice> devices;
    std::vector<dictation::InputDevice> inputs;
    try {
        auto& audio = os::audio_input();
        if (!audio.available()) return unavailable;
        devices = audio.devices();
        inputs = dictation::list_input_devices(devices);
    } catch (const std::exception&) {
        return unavailable;
    }
    if (inputs.empty())
        return {QStringLiteral("!"), title, QStringLiteral("No input device found, so voice capture won't work."),
                QString::fromLatin1(kHealthWarning)};
    QString name;
    try {
        const auto index = os::audio_input().default_input_device();
        name = QStringLiteral("default");
        if (index) {
            bool found = false;
            for (const auto& d : inputs)
                if (d.index == *index) {
                    name = QString::fromStdString(d.name);
                    found = true;
                    break;
                }
            for (const auto& d : devices)
                if (!found && d.index == *index && !d.name.empty()) {
                    name = QString::fromStdString(dictation::clean_device_name(d.name));
                    found = true;
                }
        }
    } catch (const std::exception&) {
        name = inputs.front().name.empty() ? QStringLiteral("input device") : QString::fromStdString(inputs.front().name);
    }
    return {QStringLiteral("\u2713"), title,
            QStringLiteral("%1 input device(s), default: %2.").arg(inputs.size()).arg(name),
            QString::fromLatin1(kHealthGood)};
}

std::vector<HealthRow> collect_health_rows(bool admin, bool system_changes, const std::string& folder) {
    return {admin_health_row(admin, system_changes), disk_health_row(folder), data_files_health_row(folder), microphone_health_row()};
}

QString format_health_rows(const std::vector<HealthRow>& rows) {
    QString out;
    for (const auto& r : rows) {
        out += QStringLiteral(
                   "<div style=\"margin-top:3px; margin-bottom:3px;\"><span style=\"color:%1; font-weight:bold;\">%2"
                   "</span>&nbsp;<b style=\"color:#F5F7FA;\">%3</b> <span style=\"color:#A7ADB8;\">\u00b7 %4</span>"
                   "</div>")
                   .arg(r.colour, esc(r.icon), esc(r.title), esc(r.detail));
    }
    return out;
}

// ------------------------------------------------------------ usage panel

QString with_thousands(long long n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

QString usage_total_html(const ai::usage_stats::MonthSummary& s) {
    return QStringLiteral("%1: <span style=\"color:#18C8C8;\">%2</span> estimated")
        .arg(esc(s.month), dollars(s.total_cost_usd));
}

QString usage_models_html(const ai::usage_stats::MonthSummary& s) {
    if (s.by_model.empty()) return QStringLiteral("<i>%1</i>").arg(QString::fromLatin1(kNoUsage));
    QStringList lines;
    // A std::map walks its models sorted by name.
    for (const auto& [model, t] : s.by_model) {
        lines << QStringLiteral(
                     "&nbsp;&nbsp;<b>%1</b> - %2 calls \u00b7 %3 in / %4 out \u00b7 cache: %5 read, %6 created \u00b7 "
                     "<span style=\"color:#3ddc97;\">%7</span>")
                     .arg(esc(model), with_thousands(t.calls), with_thousands(t.input_tokens),
                          with_thousands(t.output_tokens), with_thousands(t.cache_read_tokens),
                          with_thousands(t.cache_creation_tokens), dollars(t.cost_usd));
    }
    return lines.join(QStringLiteral("<br>"));
}

// ------------------------------------------------------------ cache result

QString cache_result_colour(const json& result) {
    if (result.is_object() && result.value("ok", false) == true) return QStringLiteral("#3ddc97");
    if (result.is_object() && result.contains("error") && result["error"] == "no_api_key")
        return QStringLiteral("#A7ADB8");
    return QStringLiteral("#F2C230");
}

QString cache_result_html(const json& result) {
    QString summary = QString::fromStdString(get_str(result, "summary"));
    if (summary.isEmpty()) summary = QStringLiteral("(no summary)");
    QString html = QStringLiteral("<span style=\"color:%1;\">%2</span>").arg(cache_result_colour(result), esc(summary));
    const auto count = [](const json& call, const char* key) {
        return call.is_object() && call.contains(key) && call[key].is_number_integer() ? call[key].get<long long>()
                                                                                       : 0LL;
    };
    int n = 0;
    for (const char* key : {"first", "second"}) {
        ++n;
        if (!result.is_object() || !result.contains(key) || !result[key].is_object()) continue;
        const json& call = result[key];
        html += QStringLiteral(
                    "<br><span style=\"color:#888; font-size:11px;\">&nbsp;&nbsp;Call %1:&nbsp;input=%2 output=%3 "
                    "cache_creation=%4 cache_read=%5</span>")
                    .arg(n)
                    .arg(count(call, "input"))
                    .arg(count(call, "output"))
                    .arg(count(call, "cache_creation"))
                    .arg(count(call, "cache_read"));
    }
    return html;
}

// ---------------------------------------------------------------- readings

std::string diagnose_reflection_skip(const ReflectionSkipInputs& in) {
    if (!in.engine) return kReflectionNoEngine;
    if (trimmed(in.main_goal).empty() && !in.any_event_today && in.stats_sum == 0.0) return kReflectionNoSignal;
    try {
        if (!in.client_available || !in.client_available()) return kReflectionNoClient;
    } catch (const std::exception& e) {
        return "Client check failed: " + thrown_text(e).toStdString();
    }
    if (in.privacy_mode == "fully_local") return kReflectionFullyLocal;
    return kReflectionEmpty;
}

long long self_care_breaks_today(const ConfigManager* config) {
    if (!config) return 0;
    try {
        return st::self_care_breaks_on(*config, today_str());
    } catch (const std::exception&) {
        return 0;
    }
}

// ---------------------------------------------------------------- Sparkline

Sparkline::Sparkline(int height, QWidget* parent) : QWidget(parent), height_(height) {
    setMinimumHeight(height);
    setMaximumHeight(height + 8);
}

void Sparkline::set_values(const std::vector<double>& values) {
    values_.clear();
    values_.reserve(values.size());
    for (double v : values) values_.push_back(v > 0 ? v : 0.0);  // NaN reads as 0 too
    // Fewer than two days draw no line: the strip folds away instead of
    // standing empty under the totals, which already say there is none.
    const bool line = values_.size() >= 2;
    setMinimumHeight(line ? height_ : 0);
    setMaximumHeight(line ? height_ + 8 : 0);
    update();
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x13, 0x16, 0x1B));
    if (values_.size() < 2) return;
    double largest = *std::max_element(values_.begin(), values_.end());
    if (largest <= 0) largest = 1.0;
    const double pad = 4.0;
    const double w = width() - 8.0;
    const double h = height() - 8.0;
    if (values_.size() < 2 || w <= 0 || h <= 0) return;
    const double n = static_cast<double>(values_.size() - 1);
    QPolygonF line;
    for (std::size_t i = 0; i < values_.size(); ++i)
        line << QPointF(pad + static_cast<double>(i) * w / n, pad + h - values_[i] / largest * h);
    QColor accent(theme::palettes::current_accent());
    if (!accent.isValid()) accent = QColor(0x18, 0xC8, 0xC8);
    QPolygonF fill = line;
    fill << QPointF(pad + w, pad + h) << QPointF(pad, pad + h);
    QColor area = accent;
    area.setAlpha(50);
    p.setPen(Qt::NoPen);
    p.setBrush(area);
    p.drawPolygon(fill);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent, 2));
    p.drawPolyline(line);
}

// --------------------------------------------------- CacheDiagnosticWorker

CacheDiagnosticWorker::CacheDiagnosticWorker(std::shared_ptr<ai::AIEngine> engine, QObject* parent)
    : QObject(parent), engine_(std::move(engine)) {}

CacheDiagnosticWorker::~CacheDiagnosticWorker() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

json CacheDiagnosticWorker::run(ai::AIEngine* engine) {
    try {
        if (!engine) throw std::runtime_error("no AI engine");
        return engine->verify_prompt_cache();
    } catch (const std::exception& e) {
        const std::string error = thrown_text(e).toStdString();
        return json{{"ok", false},
                    {"summary", "Diagnostic worker error: " + error},
                    {"first", nullptr},
                    {"second", nullptr},
                    {"error", error}};
    }
}

void CacheDiagnosticWorker::start() {
    if (thread_) return;
    auto engine = engine_;
    thread_ = QThread::create([this, engine] {
        const json result = run(engine.get());
        // Queued to the GUI thread, where this object lives.
        emit finished(QString::fromStdString(result.dump()));
    });
    thread_->setObjectName(QStringLiteral("cache-diagnostic"));
    // Joined by this object; the way out counts it meanwhile.
    workers::watch(thread_);
    thread_->start();
}

bool CacheDiagnosticWorker::running() const { return thread_ && thread_->isRunning(); }

// ------------------------------------------------------ AiModeDiagnostics

AiModeWindow ai_mode_services(const ConfigManager* config) {
    AiModeWindow w;
    const std::string config_path = config ? config->path() : std::string();
    w.data_folder = [] { return health_data_folder(); };
    w.model_is_downloaded = [](const std::string& model) { return dictation::model_is_downloaded(model); };
    w.prewarm_whisper = [](const ConfigManager* c) { dictation::prewarm_whisper(c); };
    w.offers_model_download = [] { return windows_system(); };
    w.run_detached = [](std::function<void()> fn) { workers::start("ai-mode-check", std::move(fn)); };
    w.month_summary = [config_path] {
        return ai::usage_stats::current_month_summary(ai::usage_stats::path_beside(config_path));
    };
    w.daily_costs = [config_path] { return ai::usage_stats::daily_costs(ai::usage_stats::path_beside(config_path), 30); };
    w.admin = [] { return false; };
    return w;
}

AiModeDiagnostics::AiModeDiagnostics(controls::UiPorts& ui, AiModeWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {}

// The window's radio map holds guarded pointers: the radios it names go
// null with the page, so nothing is taken out of it here (the window may
// be part-way through its own destruction).
AiModeDiagnostics::~AiModeDiagnostics() = default;

void AiModeDiagnostics::install(SettingsServices& services) {
    QPointer<AiModeDiagnostics> self(this);
    services.sections[QString::fromLatin1(kAiModeTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_ai_mode_section(page, p) : nullptr;
    };
    services.sections[QString::fromLatin1(kDiagnosticsTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_diagnostics_section(page, p) : nullptr;
    };
}

void AiModeDiagnostics::poll_notes() {
    try {
        if (page_) page_->poll_notes();
    } catch (const std::exception&) {
        log_caught("AI mode notes");
    }
}

// ------------------------------------------------------------------ AI MODE

CollapsibleSection* AiModeDiagnostics::make_ai_mode_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kAiModeTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    section->setContentLayout(_build_ai_mode_body());
    // What the privacy switches allow may have changed while it was shut.
    connect(section, &CollapsibleSection::toggled, this, [this](bool open) {
        if (open) refresh_screenshots_line();
    });
    return section;
}

QVBoxLayout* AiModeDiagnostics::_build_ai_mode_body() {
    auto* box = new QVBoxLayout;
    box->setSpacing(10);
    box->addWidget(diagnostics_label(QString::fromLatin1(kAiModeIntro), kDiagnosticsMutedStyle));

    std::string current = "balanced";
    try {
        if (w_.config) current = st::privacy_mode.get(*w_.config);
    } catch (const std::exception&) {
        log_caught("privacy mode read");
    }
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    c_.mode_group = group;
    for (const auto& mode : MODE_OPTIONS) {
        auto* frame = new QFrame;
        theme::palettes::set_stylesheet(frame, QStringLiteral("QFrame { background: transparent; border: none; }"));
        auto* col = new QVBoxLayout(frame);
        col->setContentsMargins(0, 4, 0, 4);
        col->setSpacing(2);
        auto* radio = new QRadioButton(QString::fromUtf8(mode.label));
        theme::palettes::set_stylesheet(radio, QStringLiteral("QRadioButton { font-size: 13px; font-weight: 600; }"));
        radio->setProperty("mode_value", QString::fromLatin1(mode.value));
        radio->setChecked(current == mode.value);
        group->addButton(radio);
        col->addWidget(radio);
        auto* note = new QLabel(QStringLiteral("    ") + QString::fromUtf8(mode.description));
        note->setWordWrap(true);
        theme::palettes::set_stylesheet(
            note, QStringLiteral("QLabel { color: #A7ADB8; font-size: 12px; background: transparent; }"));
        col->addWidget(note);
        const QString value = QString::fromLatin1(mode.value);
        if (value == QLatin1String("fully_local")) {
            auto* caveat = new QLabel(QStringLiteral("    ") + QString::fromUtf8(FULLY_LOCAL_CAVEAT));
            caveat->setObjectName(QString::fromLatin1(kAiModeCaveatName));
            caveat->setWordWrap(true);
            theme::palettes::set_stylesheet(
                caveat,
                QStringLiteral(
                    "QLabel { color: #6E7480; font-size: 11px; font-style: italic; padding-top: 2px; background: "
                    "transparent; }"));
            col->addWidget(caveat);
            c_.caveat = caveat;
        }
        c_.modes[value] = radio;
        if (w_.ai_mode_buttons) (*w_.ai_mode_buttons)[value] = radio;
        connect(radio, &QRadioButton::toggled, this,
                [this, r = QPointer<QAbstractButton>(radio)](bool checked) { _on_ai_mode_radio_toggled(r, checked); });
        box->addWidget(frame);
    }
    // Whether screenshots go to a cloud model now, in the privacy texts' words.
    c_.screenshots_now = diagnostics_label(QString(), kDiagnosticsMutedStyle);
    c_.screenshots_now->setObjectName(QStringLiteral("aiModeScreenshotsNow"));
    c_.screenshots_now->setTextFormat(Qt::PlainText);
    box->addWidget(c_.screenshots_now);
    refresh_screenshots_line();
    if (page_) {
        if (QWidget* slot = page_->setting_conflict_slot({QString::fromLatin1(kAiModeAnchor)})) box->addWidget(slot);
        page_->register_setting_target(QString::fromLatin1(kAiModeAnchor), c_.modes[QStringLiteral("fully_local")]);
    }
    return box;
}

void AiModeDiagnostics::refresh_screenshots_line() {
    if (!c_.screenshots_now || !w_.config) return;
    try {
        c_.screenshots_now->setText(QString::fromStdString(privacy::cloud_screenshots_now(*w_.config).now));
    } catch (const std::exception&) {
        log_caught("AI mode: the screenshots line");
    }
}

void AiModeDiagnostics::_on_ai_mode_radio_toggled(QAbstractButton* radio, bool checked) {
    if (!checked || !radio) return;
    const std::string value = radio->property("mode_value").toString().toStdString();
    if (value.empty()) return;
    // The mode is written first: what follows may fail without undoing it.
    try {
        if (w_.config) st::privacy_mode.set(*w_.config, value);
    } catch (const std::exception&) {
        log_caught("privacy mode save");
    }
    poll_notes();
    refresh_screenshots_line();
    const auto step = [](const std::function<void()>& fn, const char* what) {
        try {
            if (fn) fn();
        } catch (const std::exception&) {
            log_caught(what);
        }
    };
    step(w_.invalidate_ai_clients, "AI client invalidation");
    step(w_.refresh_privacy_status, "privacy status refresh");
    if (value == "fully_local") step(w_.ensure_local_model_for_fully_local_mode, "local model check");
}

// ------------------------------------------------------ offline speech model

void AiModeDiagnostics::_on_whisper_model_changed(QComboBox* list) {
    if (!list) return;
    QString chosen = list->currentData().toString().trimmed();
    if (chosen.isEmpty()) chosen = QString::fromLatin1(dictation::DEFAULT_WHISPER_MODEL);
    QString previous = QString::fromLatin1(dictation::DEFAULT_WHISPER_MODEL);
    try {
        if (w_.config) {
            const QString saved = QString::fromStdString(st::voice_whisper_model.get(*w_.config)).trimmed();
            if (!saved.isEmpty()) previous = saved;
        }
    } catch (const std::exception&) {
        log_caught("offline model read");
    }
    if (chosen != previous) {
        bool here = true;
        try {
            here = w_.model_is_downloaded(chosen.toStdString());
        } catch (const std::exception&) {
            here = false;
        }
        if (!here && !w_.offers_model_download()) {
            // This build fetches no speech model: asking whether to fetch one
            // would promise a download that never comes.
            try {
                ui_.alert(list->window(), QString::fromLatin1(kModelNotHereTitle),
                          controls::plain_html(model_not_here_body(chosen, previous)));
            } catch (const std::exception&) {
                log_caught("offline model notice");
            }
            const QSignalBlocker quiet(list);
            const int at = list->findData(previous);
            list->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        if (!here) {
            // The answer starts a download of up to 1.5 GB: a question that
            // cannot be shown counts as No.
            bool yes = false;
            try {
                yes = ui_.confirm(list->window(), QString::fromLatin1(kDownloadModelTitle), download_model_body(chosen),
                                  QString::fromLatin1(kDownloadIt), QString::fromLatin1(kNeverMind));
            } catch (const std::exception&) {
                log_caught("model download question");
                yes = false;
            }
            if (!yes) {
                const QSignalBlocker quiet(list);
                const int at = list->findData(previous);
                list->setCurrentIndex(at < 0 ? 0 : at);
                return;
            }
        }
    }
    try {
        if (w_.config) st::voice_whisper_model.set(*w_.config, chosen.toStdString());
    } catch (const std::exception&) {
        log_caught("offline model save");
    }
    poll_notes();
    // Fetches the model when missing and loads it, so the next dictation
    // does not pay for the load.
    try {
        ConfigManager* config = w_.config;
        auto prewarm = w_.prewarm_whisper;
        w_.run_detached([config, prewarm] {
            try {
                prewarm(config);
            } catch (...) {
                log_caught("offline model prewarm");
            }
        });
        ++prewarms_;
    } catch (const std::exception&) {
        log_caught("offline model prewarm start");
    }
}

// -------------------------------------------------------------- DIAGNOSTICS

CollapsibleSection* AiModeDiagnostics::make_diagnostics_section(SettingsPage& page, QWidget* parent) {
    page_ = &page;
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kDiagnosticsTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    section->setContentLayout(_build_diagnostics_body());
    // Each click on the header reads the ledger again.
    connect(section, &CollapsibleSection::toggled, this, [this] { _refresh_usage_panel(); });
    c_.diagnostics = section;
    return section;
}

QVBoxLayout* AiModeDiagnostics::_build_diagnostics_body() {
    auto* box = new QVBoxLayout;
    box->setSpacing(10);
    box->addWidget(diagnostics_label(QString::fromLatin1(kDiagnosticsIntro), kDiagnosticsMutedStyle));

    box->addWidget(diagnostics_label(QStringLiteral("System health"), kTitleStyle));
    box->addWidget(diagnostics_label(QString::fromLatin1(kHealthDescription), kDiagnosticsMutedStyle));
    auto* health = diagnostics_label(QString::fromUtf8(kHealthIdle), kResultStyle);
    health->setTextFormat(Qt::RichText);
    box->addWidget(health);
    c_.health_result = health;
    auto* run = new QPushButton(QString::fromLatin1(kRunHealth));
    connect(run, &QPushButton::clicked, this, [this] { _run_system_health(); });
    box->addWidget(run, 0, Qt::AlignLeft);
    c_.health_button = run;

    box->addWidget(rule());
    box->addWidget(diagnostics_label(QStringLiteral("Prompt cache"), kTitleStyle));
    box->addWidget(diagnostics_label(QString::fromLatin1(kCacheDescription), kDiagnosticsMutedStyle));
    auto* cache = diagnostics_label(QString(), kResultStyle);
    cache->setTextFormat(Qt::RichText);
    box->addWidget(cache);
    c_.cache_result = cache;
    auto* test = new QPushButton(QString::fromLatin1(kTestCache));
    connect(test, &QPushButton::clicked, this, [this] { _run_cache_diagnostic(); });
    box->addWidget(test, 0, Qt::AlignLeft);
    c_.cache_button = test;

    box->addWidget(rule());
    box->addWidget(diagnostics_label(QStringLiteral("API usage this month"), kTitleStyle));
    box->addWidget(diagnostics_label(QString::fromLatin1(kUsageDescription), kDiagnosticsMutedStyle));
    auto* total = diagnostics_label(QString(), kTotalStyle, false);
    total->setTextFormat(Qt::RichText);
    box->addWidget(total);
    c_.usage_total = total;
    auto* models = diagnostics_label(QString(), kModelsStyle);
    models->setTextFormat(Qt::RichText);
    box->addWidget(models);
    c_.usage_models = models;
    auto* spark = new Sparkline(36);
    box->addWidget(spark);
    c_.sparkline = spark;
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    refresh->setProperty("secondary", true);
    connect(refresh, &QPushButton::clicked, this, [this] { _refresh_usage_panel(); });
    box->addWidget(refresh, 0, Qt::AlignLeft);
    c_.usage_refresh = refresh;

    _refresh_usage_panel();
    return box;
}

void AiModeDiagnostics::_run_system_health() {
    if (!c_.health_result) return;
    if (c_.health_button) c_.health_button->setEnabled(false);
    c_.health_result->setText(QString::fromUtf8(kHealthRunning));
    bool admin = false;
    const bool system_changes = os::system_changes_allowed();
    std::string folder;
    try {
        admin = w_.admin();
        folder = w_.data_folder();
    } catch (const std::exception&) {
        log_caught("health check inputs");
    }
    QPointer<AiModeDiagnostics> self(this);
    auto run_on_main = w_.run_on_main;
    const auto work = [self, admin, system_changes, folder, run_on_main] {
        std::vector<HealthRow> rows;
        try {
            rows = collect_health_rows(admin, system_changes, folder);
        } catch (const std::exception& e) {
            rows = {{QStringLiteral("\u2717"), QStringLiteral("Health check"), QStringLiteral("crashed: ") + thrown_text(e),
                     QString::fromLatin1(kHealthBad)}};
        }
        const QString text = format_health_rows(rows);
        auto done = [self, text] {
            if (!self) return;
            if (self->c_.health_result) self->c_.health_result->setText(text);
            if (self->c_.health_button) self->c_.health_button->setEnabled(true);
        };
        if (run_on_main) run_on_main(std::move(done));
    };
    try {
        w_.run_detached(work);
    } catch (const std::exception&) {
        log_caught("health check start");
        if (c_.health_button) c_.health_button->setEnabled(true);
    }
}

void AiModeDiagnostics::_run_cache_diagnostic() {
    if (!c_.cache_result || !c_.cache_button) return;
    if (cache_worker_) return;  // one run at a time
    const std::string notice = privacy::fully_local_notice(w_.config);
    if (!notice.empty()) {
        c_.cache_result->setText(
            QStringLiteral("<span style=\"color:#A7ADB8;\">%1</span>").arg(esc(notice)));
        return;
    }
    std::shared_ptr<ai::AIEngine> engine;
    try {
        if (w_.engine) engine = w_.engine();
    } catch (const std::exception&) {
        log_caught("cache test engine");
    }
    c_.cache_button->setEnabled(false);
    c_.cache_button->setText(QString::fromUtf8(kTestingCache));
    c_.cache_result->setText(
        QStringLiteral("<span style=\"color:#A7ADB8;\">%1</span>").arg(QString::fromUtf8(kCacheRunning)));
    auto* worker = new CacheDiagnosticWorker(std::move(engine), this);
    connect(worker, &CacheDiagnosticWorker::finished, this, [this](const QString& text) {
        _on_cache_diagnostic_done(json::parse(text.toStdString(), nullptr, false));
    });
    cache_worker_ = worker;
    worker->start();
}

void AiModeDiagnostics::_on_cache_diagnostic_done(const json& result) {
    if (c_.cache_button) {
        c_.cache_button->setEnabled(true);
        c_.cache_button->setText(QString::fromLatin1(kTestCache));
    }
    if (c_.cache_result) c_.cache_result->setText(cache_result_html(result.is_discarded() ? json::object() : result));
    // The worker's thread has emitted its last; it is let go once that ends.
    if (cache_worker_) {
        cache_worker_->deleteLater();
        cache_worker_ = nullptr;
    }
}

void AiModeDiagnostics::_refresh_usage_panel() {
    if (!c_.usage_total || !c_.usage_models) return;
    ai::usage_stats::MonthSummary summary;
    try {
        summary = w_.month_summary();
    } catch (const std::exception&) {
        log_caught("usage panel");
        return;
    }
    c_.usage_total->setText(usage_total_html(summary));
    c_.usage_models->setText(usage_models_html(summary));
    try {
        std::vector<double> values;
        for (const auto& [day, cost] : w_.daily_costs()) values.push_back(cost);
        if (c_.sparkline) c_.sparkline->set_values(values);
    } catch (const std::exception&) {
        log_caught("usage sparkline");
    }
}

}  // namespace orvane::gui::settings_page
