#include "gui/developer/dev_tools/health_rehearsals.h"

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "ai/conversation_store.h"
#include "ai/forcing_engine.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "data/rhythm.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/long_cycle.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "oslayer/os.h"
#include "safety/data_backup.h"
#include "safety/encrypted_backup.h"
#include "safety/local_wipe.h"
#include "safety/restore_staging.h"

namespace fs = std::filesystem;

namespace orvane::gui::dev_tools {

namespace {

// ------------------------------------------------------------ health check

struct Row {
    QString label;
    bool passed = false;
    QString detail;
};

QString with_thousands(std::uintmax_t n) {
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return q(digits);
}

// One component: absent, without a file, or its file's state.
Row component(const char* label, bool present, const std::string& path) {
    Row row{QString::fromLatin1(label), false, {}};
    if (!present) {
        row.detail = QStringLiteral("not wired up");
        return row;
    }
    row.passed = true;
    if (path.empty()) {
        row.detail = QStringLiteral("constructed (no on-disk file)");
        return row;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        row.passed = false;
        row.detail = QStringLiteral("stat failed: ") + q(ec.message());
        return row;
    }
    if (!fs::exists(status)) {
        row.detail = QStringLiteral("file doesn't exist yet (normal for new installs)");
        return row;
    }
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
    if (ec) {
        row.passed = false;
        row.detail = QStringLiteral("stat failed: ") + q(ec.message());
        return row;
    }
    row.detail = q(path) + QStringLiteral("  (") + with_thousands(size) + QStringLiteral(" bytes)");
    return row;
}

template <class F>
Row counted(const char* label, F&& read) {
    Row row{QString::fromLatin1(label), true, {}};
    try {
        row.detail = read();
    } catch (const std::exception& e) {
        row.passed = false;
        row.detail = QStringLiteral("read failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        row.passed = false;
        row.detail = QStringLiteral("read failed: unknown failure");
    }
    return row;
}

// ------------------------------------------------------------ rehearsals

// A scratch folder under the temporary folder, removed (errors ignored)
// when it goes out of scope, whatever happened.
class Scratch {
public:
    explicit Scratch(const char* prefix)
        : dir_(QDir::tempPath() + QLatin1Char('/') + QLatin1String(prefix) + "XXXXXX") {
        dir_.setAutoRemove(true);
        if (!dir_.isValid())
            throw std::runtime_error("the scratch folder cannot be made: " + dir_.errorString().toStdString());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path(), ec);
    }
    std::string path() const { return dir_.path().toStdString(); }

private:
    QTemporaryDir dir_;
};

// The failure line of a rehearsal: the caught exception's type and text.
QString failure_text() {
    const QString kind = q(caught_kind());
    try {
        throw;
    } catch (const std::exception& e) {
        return QStringLiteral("failed: ") + kind + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("failed: ") + kind + QStringLiteral(": unknown failure");
    }
}

// A throwaway password, new for every run; it never leaves the scratch
// folder's archive and this function's caller.
std::string random_password() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::string out;
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < 24; ++i) out += kAlphabet[gen->bounded(static_cast<int>(sizeof(kAlphabet) - 1))];
    return out;
}

std::string sample_text(const char* rehearsal, std::string_view store) {
    return json{{"rehearsal", rehearsal}, {"store", std::string(store)}}.dump();
}

std::vector<std::string> rehearsed_stores() {
    std::vector<std::string> names;
    for (std::string_view n : safety::DATA_STORES) names.emplace_back(n);
    for (std::string_view n : safety::ROOT_STORES) names.emplace_back(n);
    return names;
}

// The pretend credential store the wipe rehearsal hands the wipe, so the
// OS credential store is never reached.
class PretendCredentials final : public os::CredentialStore {
public:
    void seed(const std::string& service, const std::string& user, const std::string& value) {
        entries_[{service, user}] = value;
    }
    bool holds(const std::string& service, const std::string& user) const {
        return entries_.count({service, user}) > 0;
    }
    const std::map<std::pair<std::string, std::string>, std::string>& entries() const { return entries_; }

    bool available() override { return true; }
    os::CredResult get(const std::string& service, const std::string& user) override {
        const auto it = entries_.find({service, user});
        if (it == entries_.end()) return {os::CredStatus::NotFound, {}, {}};
        return {os::CredStatus::Ok, it->second, {}};
    }
    os::CredResult put(const std::string& service, const std::string& user, const std::string& value) override {
        entries_[{service, user}] = value;
        return {os::CredStatus::Ok, {}, {}};
    }
    os::CredResult remove(const std::string& service, const std::string& user) override {
        return {entries_.erase({service, user}) ? os::CredStatus::Ok : os::CredStatus::NotFound, {}, {}};
    }
    std::optional<std::vector<std::string>> users(const std::string& service) override {
        std::vector<std::string> out;
        for (const auto& [key, value] : entries_)
            if (key.first == service) out.push_back(key.second);
        return out;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> entries_;
};

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    write_text_atomic(path.string(), text);
}

// ------------------------------------------------------------ buttons

// The section's buttons of that label, disabled until the report.
std::vector<QPointer<QPushButton>> hold_buttons(DevTools& dev, const QString& label) {
    std::vector<QPointer<QPushButton>> held;
    if (auto* section = dev.section())
        for (QPushButton* b : section->findChildren<QPushButton*>())
            if (b->text() == label && b->isEnabled()) {
                b->setEnabled(false);
                held.emplace_back(b);
            }
    return held;
}

void release(const std::vector<QPointer<QPushButton>>& held) {
    for (const auto& b : held)
        if (b) b->setEnabled(true);
}

// Runs a report-making job on a named worker with its button held, and
// shows the report under the title.
void run_held(DevTools& dev, const char* thread, const char* label, const QString& title,
              std::function<DevReport()> job) {
    log::infof("[DEV] %s clicked", label);
    auto held = hold_buttons(dev, QString::fromUtf8(label));
    dev.off_main(thread, [job = std::move(job), held, title, d = QPointer<DevTools>(&dev)] {
        DevReport report;
        try {
            report = job();
        } catch (...) {
            report = {failure_text(), true};
        }
        return std::function<void()>([held, report, title, d] {
            release(held);
            if (d) d->dev_result(title, report.text, report.error);
        });
    });
}

std::string data_root(dashboard::Dashboard& window) {
    if (ConfigManager* config = window.config()) {
        const fs::path folder = fs::path(config->path()).parent_path();
        if (!folder.empty()) return folder.string();
    }
    return app_data_root();
}

}  // namespace

DevReport health_check(DevTools& dev) {
    dashboard::Dashboard& window = dev.window();
    const auto& stores = window.stores();
    std::vector<Row> rows;
    ConfigManager* config = window.config();
    rows.push_back(component("config", config != nullptr, config ? config->path() : std::string()));
    ai::ConversationStore* conversation = stores.conversation;
    rows.push_back(component("conversation", conversation != nullptr,
                             conversation ? conversation->writer().path() : std::string()));
    auto* profiles = dynamic_cast<ai::ProfileStore*>(stores.profile_store);
    rows.push_back(component("profile_store", stores.profile_store != nullptr,
                             profiles ? profiles->writer().path() : std::string()));
    MissionStore* missions = stores.mission_store;
    rows.push_back(component("mission_store", missions != nullptr, missions ? missions->path() : std::string()));
    BrainDumpStore* brain = stores.brain_dump_store;
    rows.push_back(component("brain_dump_store", brain != nullptr, brain ? brain->path() : std::string()));
    RhythmStore* rhythm = stores.rhythm_store;
    rows.push_back(component("rhythm_store", rhythm != nullptr, rhythm ? rhythm->path() : std::string()));
    CoworkStore* cowork = stores.cowork_store;
    rows.push_back(component("cowork_store", cowork != nullptr, cowork ? cowork->path() : std::string()));

    if (missions)
        rows.push_back(counted("mission counts", [&] {
            std::size_t events = 0;
            for (const auto& [date, list] : missions->all_events()) events += list.size();
            return QStringLiteral("%1 mission-days, %2 activity events")
                .arg(missions->all_missions().size())
                .arg(events);
        }));
    if (brain)
        rows.push_back(counted("brain dump", [&] {
            return QStringLiteral("%1 items total, %2 open")
                .arg(brain->all(std::nullopt).size())
                .arg(brain->all(std::string(CAPTURE_OPEN)).size());
        }));
    if (cowork)
        rows.push_back(counted("cowork", [&] {
            const bool active = cowork->active().has_value();
            return QStringLiteral("%1 sessions, %2")
                .arg(cowork->all().size())
                .arg(active ? QStringLiteral("1 active") : QStringLiteral("none active"));
        }));

    std::shared_ptr<ai::ForcingEngine> engine;
    try {
        engine = forcing_engine(dev);
    } catch (...) {
        log_caught("health check engine");
    }
    if (!engine) {
        rows.push_back({QStringLiteral("AI engine"), false, QStringLiteral("monitor or ai not set")});
    } else {
        Row client{QStringLiteral("AI client"), false, {}};
        try {
            client.passed = engine->has_client();
            client.detail = client.passed ? QStringLiteral("constructed")
                                          : QStringLiteral(
                                                "couldn't construct (check auth_mode: a personal key, or "
                                                "signed in for the hosted way in)");
        } catch (const std::exception& e) {
            client.detail = QString::fromUtf8(e.what());
        } catch (...) {
            client.detail = QStringLiteral("unknown failure");
        }
        rows.push_back(client);
        Row chain{QStringLiteral("provider chain (chat)"), false, {}};
        try {
            QStringList names;
            for (const std::string& n : engine->chat_provider_names()) names << q(n);
            chain.passed = true;
            chain.detail = names.join(QStringLiteral(", "));
        } catch (const std::exception& e) {
            chain.detail = QString::fromUtf8(e.what());
        } catch (...) {
            chain.detail = QStringLiteral("unknown failure");
        }
        rows.push_back(chain);
    }

    if (QWidget* chat = window.chat_widget()) {
        auto* widget = qobject_cast<chat::ChatWidget*>(chat);
        const bool active = widget && widget->is_cowork_active();
        rows.push_back(
            {QStringLiteral("chat widget"), true,
             QStringLiteral("wired, cowork ") + (active ? QStringLiteral("active") : QStringLiteral("idle"))});
    } else {
        rows.push_back({QStringLiteral("chat widget"), false, QStringLiteral("not set yet")});
    }

    const auto failed = std::count_if(rows.begin(), rows.end(), [](const Row& r) { return !r.passed; });
    QStringList lines;
    lines << (failed == 0 ? QStringLiteral("All %1 checks passed.").arg(rows.size())
                          : QStringLiteral("%1 of %2 checks FAILED.").arg(failed).arg(rows.size()))
          << QString();
    for (const Row& r : rows)
        lines << (r.passed ? QStringLiteral("  \u2713") : QStringLiteral("  \u2717")) + QStringLiteral("  ") +
                     r.label.leftJustified(24) + QStringLiteral("  ") + r.detail;
    return {lines.join(QLatin1Char('\n')), failed > 0};
}

DevReport restore_rehearsal(const std::function<void(const std::string& data_dir)>& before_apply) {
    if (!safety::is_available())
        return {QStringLiteral("This build has no encryption facility, and without it backups can be neither made "
                               "nor read, so there is nothing to rehearse."),
                true};
    try {
        Scratch scratch(kRestoreScratchPrefix);
        const fs::path root = fs::path(scratch.path()) / "Vardenne";
        const fs::path data = root / "data";
        fs::create_directories(data);
        const std::string data_dir = data.string();
        const std::vector<std::string> names = rehearsed_stores();
        auto path_of = [&](const std::string& name) { return safety::store_path(name, data_dir); };

        // The data the backup holds: real stores where the rehearsal can
        // open them, the sample text elsewhere.
        {
            MissionStore missions(path_of("missions.json"));
            missions.increment({{"focused_minutes", 4242.5}});
            missions.save();
            GoalStore goals(path_of("goals.json"));
            goals.add("A goal from the backup");
            goals.flush();
        }
        for (const std::string& name : names) {
            std::error_code ec;
            if (!fs::exists(path_of(name), ec)) write_text_atomic(path_of(name), sample_text("from the backup", name));
        }
        std::map<std::string, std::string> expected;
        for (const std::string& name : names) expected[name] = read_text(path_of(name));

        const std::string password = random_password();
        const std::string bk = (fs::path(scratch.path()) / "bk").string();
        const std::string archive = safety::create_encrypted_backup(
            data_dir, bk, password, {path_of("conversation.json"), path_of("stats.json")});

        // Days of use after the backup, by stores that keep running until
        // the restart.
        MissionStore live_missions(path_of("missions.json"));
        GoalStore live_goals(path_of("goals.json"));
        for (const std::string& name : names)
            if (name != "missions.json" && name != "goals.json")
                write_text_atomic(path_of(name), sample_text("newer", name));

        const std::vector<std::string> staged = safety::restore_staging::stage(archive, root.string(), password);

        // The last saves on the way out.
        for (int i = 0; i < 5; ++i) live_missions.increment({{"focused_minutes", 1.0}});
        live_goals.add("saved on the way out");
        live_missions.flush();
        live_goals.flush();
        const bool written_over = read_text(path_of("missions.json")) != expected["missions.json"];

        if (before_apply) before_apply(data_dir);
        // The next start; this process staged it, so nothing is waited for.
        const auto applied = safety::restore_staging::apply_pending(root.string(), data_dir);

        QStringList differing;
        for (const std::string& name : names)
            if (read_text(path_of(name)) != expected[name]) differing << q(name);
        const int matching = static_cast<int>(names.size()) - static_cast<int>(differing.size());
        const bool passed = applied && applied->status == safety::restore_staging::APPLIED && differing.isEmpty();

        QStringList lines;
        lines << QStringLiteral("Stores in the backup: %1").arg(names.size())
              << QStringLiteral("Staged: %1").arg(staged.size())
              << QStringLiteral("Written over by the live stores before the restart: ") +
                     (written_over ? QStringLiteral("yes") : QStringLiteral("no")) +
                     QStringLiteral(" (that is what the old restore lost)")
              << QStringLiteral("At the next start: ") + (applied ? q(applied->status) : QStringLiteral("none"))
              << QStringLiteral("Exactly as the backup had them: %1 of %2").arg(matching).arg(names.size())
              << QStringLiteral("Copy of what was replaced: ") +
                     (applied && !applied->safety_dir.empty() ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!differing.isEmpty()) lines << QStringLiteral("Not matching: ") + differing.join(QStringLiteral(", "));
        log::infof("Restore rehearsal: %d of %d stores matched", matching, static_cast<int>(names.size()));
        return {lines.join(QLatin1Char('\n')), !passed};
    } catch (...) {
        log_caught("restore rehearsal");
        return {failure_text(), true};
    }
}

DevReport delete_all_rehearsal() {
    try {
        Scratch scratch(kWipeScratchPrefix);
        const fs::path root = fs::path(scratch.path()) / "Vardenne";
        fs::create_directories(root);
        const std::string dummy = "dummy-" + random_password();
        const json settings = {
            {"state", {{"local_clients", json::array({{{"id", "cl_claude01"}}, {{"id", "cl_chrome01"}}})}}},
            {"local_client_tokens", {{"cl_plain01", dummy}}},
            {"api_key", dummy}};
        for (const char* name : {"config.json", "config.json.tmp", "config.json.bad"})
            write_file(root / name, settings.dump(2));
        for (const char* name : {"conversation.json", "stats.json", "usage_stats.json", "data/missions.json",
                                 "data/notes.json", "backups/data/2026-09-20_101010/data/missions.json",
                                 "restore_pending/manifest.json", "encrypted_backups/orvane-data-rehearsal.zip"})
            write_file(root / name, "{}");

        PretendCredentials store;
        const auto own = safety::local_wipe::credential_targets(
            settings, [](const std::string&) { return std::vector<std::string>{}; });
        for (const auto& [service, user] : own) store.seed(service, user, dummy);
        store.seed("Vardenne", "local_client_cl_orphan1", dummy);
        const std::vector<safety::local_wipe::Target> others{{"Vardenne", "somebody_elses_entry"},
                                                             {"SomeOtherApp", "local_client_cl_x"}};
        for (const auto& [service, user] : others) store.seed(service, user, dummy);
        const int own_before = static_cast<int>(own.size()) + 1;

        safety::local_wipe::wipe(root.string(), settings, {}, &store, [&store](const std::string& service) {
            return store.users(service).value_or(std::vector<std::string>{});
        });

        int others_left = 0;
        for (const auto& [service, user] : others)
            if (store.holds(service, user)) ++others_left;
        const int own_left = static_cast<int>(store.entries().size()) - others_left;
        std::vector<std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
        std::sort(files.begin(), files.end());

        QStringList file_names;
        for (const std::string& f : files) file_names << q(f);
        QStringList lines;
        lines << QStringLiteral("Orvane credentials before: %1 (one of them an orphan the settings file had lost)")
                     .arg(own_before)
              << QStringLiteral("Orvane credentials left: %1").arg(own_left)
              << QStringLiteral("Other credentials untouched: %1 of 2").arg(others_left)
              << QStringLiteral("Files left: ") +
                     (file_names.isEmpty() ? QStringLiteral("none") : file_names.join(QStringLiteral(", ")));
        for (const std::string& line : safety::local_wipe::names(own)) lines << QStringLiteral("Deleted: ") + q(line);
        const bool passed = own_left == 0 && others_left == 2 &&
                            files == std::vector<std::string>{"encrypted_backups/orvane-data-rehearsal.zip"};
        log::infof("Delete all rehearsal: %d own credential(s) and %d file(s) left", own_left,
                   static_cast<int>(files.size()));
        return {lines.join(QLatin1Char('\n')), !passed};
    } catch (...) {
        log_caught("delete all rehearsal");
        return {failure_text(), true};
    }
}

void register_health_rehearsals(HandlerRegistry& r) {
    r.add("_dev_run_health_check", [](DevTools& dev, const json&) {
        log::info("[DEV] Health Check clicked");
        DevReport report;
        try {
            report = health_check(dev);
        } catch (...) {
            log_caught("health check");
            report = {QStringLiteral("failed: ") + q(caught_kind()), true};
        }
        dev.dev_result(QStringLiteral("Health check"), report.text, report.error);
    });
    r.add("_dev_backup_data_now", [](DevTools& dev, const json&) {
        log::info("[DEV] Backup Data Now clicked");
        const std::string base = data_root(dev.window());
        auto held = hold_buttons(dev, QStringLiteral("Backup Data Now"));
        dev.off_main("dev-backup-data", [base, held, d = QPointer<DevTools>(&dev)] {
            std::optional<std::string> folder;
            QString failure;
            try {
                folder = safety::snapshot_all_stores(base);
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = QStringLiteral("unknown failure");
            }
            return std::function<void()>([held, folder, failure, d] {
                release(held);
                if (!d) return;
                if (!failure.isEmpty()) {
                    d->dev_result(QStringLiteral("Backup Data"), QStringLiteral("failed: ") + failure, true);
                } else if (!folder) {
                    d->dev_toast(QStringLiteral("Nothing to back up"));
                } else {
                    d->dev_result(QStringLiteral("Backup Data complete"),
                                  QStringLiteral("Snapshot written to:\n\n") + q(*folder) +
                                      QStringLiteral("\n\nRestore by copying any file from there back into your data/ "
                                                     "directory while the app is closed."));
                }
            });
        });
    });
    r.add("_dev_restore_rehearsal", [](DevTools& dev, const json&) {
        run_held(dev, "dev-restore-rehearsal", "Restore: rehearse on a scratch copy",
                 QStringLiteral("Restore rehearsal"),
                 [before_apply = dev.forcing_sources().before_restore_apply] { return restore_rehearsal(before_apply); });
    });
    r.add("_dev_delete_all_rehearsal", [](DevTools& dev, const json&) {
        run_held(dev, "dev-delete-all-rehearsal", "Delete all: rehearse on a scratch copy",
                 QStringLiteral("Delete all rehearsal"), delete_all_rehearsal);
    });
}

}  // namespace orvane::gui::dev_tools
