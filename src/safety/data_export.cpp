#include "safety/data_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "core/worker_threads.h"

namespace orvane::safety {

namespace fs = std::filesystem;

// ------------------------------------------------------------ secret keys

const std::vector<std::string>& secret_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out{"api_key",           "mcp_token",          "session_token",
                                     "openai_api_key",    "anthropic_api_key",  "auth_session_token",
                                     "local_client_tokens", "_session_token_fallback"};
        for (const settings::Entry* e : settings::all()) {
            if (!e->secret()) continue;
            std::string key(e->key());
            if (std::find(out.begin(), out.end(), key) == out.end()) out.push_back(std::move(key));
        }
        return out;
    }();
    return keys;
}

bool is_secret_key(std::string_view key) {
    for (const std::string& k : secret_keys())
        if (k == key) return true;
    return false;
}

json scrub_secrets(const json& data) {
    if (data.is_object()) {
        json out = json::object();
        for (auto it = data.begin(); it != data.end(); ++it) {
            if (is_secret_key(it.key())) out[it.key()] = kRedacted;
            else out[it.key()] = scrub_secrets(it.value());
        }
        return out;
    }
    if (data.is_array()) {
        json out = json::array();
        for (const json& e : data) out.push_back(scrub_secrets(e));
        return out;
    }
    return data;
}

json restore_secrets(const json& incoming, const json& current) {
    if (incoming.is_object()) {
        static const json empty = json::object();
        const json& cur = current.is_object() ? current : empty;
        json out = json::object();
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            const std::string& key = it.key();
            if (is_secret_key(key)) {
                // An imported secret is never taken: this machine's stays.
                if (cur.contains(key)) out[key] = cur.at(key);
                continue;
            }
            const json& v = it.value();
            if (v.is_object() || v.is_array()) out[key] = restore_secrets(v, cur.contains(key) ? cur.at(key) : json());
            else out[key] = v;
        }
        for (auto it = cur.begin(); it != cur.end(); ++it)
            if (is_secret_key(it.key()) && !out.contains(it.key())) out[it.key()] = it.value();
        return out;
    }
    if (incoming.is_array()) {
        json out = json::array();
        for (const json& e : incoming) out.push_back(restore_secrets(e, json()));
        return out;
    }
    return incoming;
}

// ------------------------------------------------------------ the README

const std::vector<FileNote>& file_notes() {
    static const std::vector<FileNote> notes{
        {"data/missions.json", "your daily missions (current + history)"},
        {"data/profile.json", "what Orvane remembers + custom instructions"},
        {"data/brain_dump.json", "captured thoughts"},
        {"data/reminders.json", "reminders (active + fired)"},
        {"data/cowork.json", "co-working session history"},
        {"data/rhythm.json", "weekly rhythm analyzer reports"},
        {"data/mission_templates.json", "saved mission templates"},
        {"data/declared_activity.json",
         "where your browsing time went, site names and minutes only, if you use the Orvane extension for Chrome"},
        {"data/task_log.json",
         "the task log: every task you have written, the day it was for and what became of it, kept until you "
         "clear it"},
        {"data/plan_proposals.json",
         "plans a connected AI app sent for your days in the last two days, any still waiting for your yes and "
         "what became of the rest"},
        {"data/goals.json", "your goals, their dates, notes and steps"},
        {"data/notes.json", "your notes"},
        {"data/timers.json", "your timers"},
        {"data/learning.json", "your learning flashcards and their reviews"},
        {"data/wins.json", "the wins you wrote down"},
        {"data/focus_profiles.json", "your saved focus profiles"},
        {"data/snippets.json", "your saved text snippets"},
        {"data/ai_actions.json",
         "Companion activity: what the companion and connected apps changed for you, with how to undo it"},
        {"data/proposal_feedback.json", "how often you took or passed on each kind of offer the companion made"},
        {"data/browser_nudges.json", "nudges waiting for the browser extension, and what became of recent ones"},
        {"data/dictation_dictionary.json", "your dictation dictionary: words you say and what gets written instead"},
        {"conversation.json", "chat history with the AI companion"},
        {"stats.json", "daily focused / distracted minute totals"},
        {"usage_stats.json", "anonymous API call counters"},
        {"config.json", "your settings (secrets redacted)"},
        {"data/dictation_history.json", "the text of what you dictated, kept on this computer"},
    };
    return notes;
}

const std::vector<std::string>& store_entries() {
    static const std::vector<std::string> entries{
        "stats.json",
        "usage_stats.json",
        "conversation.json",
        "data/missions.json",
        "data/profile.json",
        "data/brain_dump.json",
        "data/reminders.json",
        "data/cowork.json",
        "data/rhythm.json",
        "data/mission_templates.json",
        "data/declared_activity.json",
        "data/task_log.json",
        "data/plan_proposals.json",
        "data/goals.json",
        "data/notes.json",
        "data/timers.json",
        "data/learning.json",
        "data/wins.json",
        "data/focus_profiles.json",
        "data/snippets.json",
        "data/ai_actions.json",
        "data/proposal_feedback.json",
        "data/browser_nudges.json",
        "data/dictation_dictionary.json",
    };
    return entries;
}

namespace {

constexpr std::size_t kWidth = 79;  // every line stays under 80 characters

std::size_t chars(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Wraps words into lines of at most kWidth characters; the first line
// starts with `first`, the others with `rest`.
void wrap_into(std::vector<std::string>& lines, std::string_view text, const std::string& first,
               const std::string& rest) {
    std::string line = first;
    bool empty = true;
    std::size_t gap = 1;  // blanks before the next word (two after a full stop stay two)
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t blanks = 0;
        while (i < text.size() && text[i] == ' ') ++i, ++blanks;
        if (i >= text.size()) break;
        if (!empty) gap = blanks >= 2 ? 2 : 1;
        std::size_t j = text.find(' ', i);
        if (j == std::string_view::npos) j = text.size();
        const std::string_view word = text.substr(i, j - i);
        if (!empty && chars(line) + gap + chars(word) > kWidth) {
            lines.push_back(line);
            line = rest;
            empty = true;
        }
        if (!empty) line.append(gap, ' ');
        line += word;
        empty = false;
        i = j;
    }
    if (!empty) lines.push_back(line);
}

std::string base_name(std::string_view entry) {
    const std::size_t slash = entry.rfind('/');
    return std::string(slash == std::string_view::npos ? entry : entry.substr(slash + 1));
}

}  // namespace

std::string readme_text(const std::vector<std::string>& written, const std::string& date, bool left_out_dictation,
                        const std::string& data_folder) {
    std::vector<std::string> l;
    l.push_back("# Orvane data export");
    l.push_back("");
    if (left_out_dictation) {
        l.push_back("This zip contains what Orvane has stored about you on this computer,");
        l.push_back("exported on " + date + ", apart from your dictation transcripts, which");
        l.push_back("you asked to leave out.");
    } else {
        l.push_back("This zip contains everything Orvane has stored about you on this");
        l.push_back("computer, exported on " + date + ".");
    }
    l.push_back("");
    l.push_back("## What's inside");
    for (const FileNote& n : file_notes()) {
        if (std::find(written.begin(), written.end(), n.entry) == written.end()) continue;
        wrap_into(l, n.note, "- `" + base_name(n.entry) + "`:  ", "    ");
    }
    l.push_back("");
    l.push_back("## What's NOT in here");
    l.push_back("These were intentionally redacted for security:");
    l.push_back("- Anthropic / OpenAI API keys");
    l.push_back("- Auth session tokens");
    l.push_back("- Agent access token   (the local MCP server's key)");
    if (left_out_dictation) {
        l.push_back("");
        l.push_back("You also asked to leave out `dictation_history.json`, the text of what");
        l.push_back("you dictated.  It is not in this zip.  It is still on this computer, and");
        l.push_back("you can read it, clear it or export it another time from Settings, Voice");
        l.push_back("input.");
    }
    l.push_back("");
    l.push_back("## How to use this export");
    wrap_into(l,
              "**Move to another machine**: unpack the zip and copy its files into "
              "Orvane's data folder on the new machine.  On this computer that folder is",
              "- ", "  ");
    l.push_back("    " + data_folder);
    wrap_into(l,
              "(`%LOCALAPPDATA%\\Vardenne\\` on Windows).  The new install picks them up the next time it "
              "starts.  You will have to sign in again on the new machine.",
              "  ", "  ");
    wrap_into(l,
              "**Inspect what's stored**: every file is plain JSON, so you can open it in any text editor.",
              "- ", "  ");
    wrap_into(l,
              "**Archive**: keep the zip somewhere safe as a snapshot of this day.  Orvane also keeps automatic "
              "weekly copies under `backups/data/` in its data folder.",
              "- ", "  ");
    l.push_back("");
    l.push_back("## Privacy");
    wrap_into(l,
              "Everything in this export was already on your computer.  Building this zip sent none of it "
              "anywhere.",
              "", "");
    l.push_back("");
    wrap_into(l,
              "These files are never uploaded as they are.  To write a nudge or answer you in chat, Orvane sends "
              "the AI (Anthropic's Claude) only the part it needs, as the privacy policy lists (" +
                  std::string(kPrivacyPolicy) +
                  "), unless Fully local mode is on.  Sync across devices (Settings, About and advanced, Sync "
                  "across devices) uploads your brain dump, notes, missions, tasks, goals, reminders, flashcards "
                  "and timers so that your other devices can see them; it is off until you switch it on, asks "
                  "first, and never syncs the task log, the activity history or the browsing totals.",
              "", "");
    l.push_back("");
    wrap_into(l,
              "Your dictation transcripts are never part of any of that.  They stay on this computer and travel "
              "only when you carry this zip somewhere yourself.",
              "", "");
    l.push_back("");
    l.push_back(std::string("Questions?  ") + kSupportContact);
    std::string out;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) out += '\n';
        out += l[i];
    }
    out += '\n';
    return out;
}

// ------------------------------------------------------------ names and folders

std::string pick_archive_name(const std::string& folder, const std::string& date) {
    const fs::path dir(folder);
    for (int n = 1;; ++n) {
        const std::string name =
            "zuveve-export-" + date + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".zip";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(dir / name, ec)) && !fs::exists(fs::symlink_status(dir / (name + ".part"), ec)))
            return name;
    }
}

std::string default_output_folder() {
    QStringList candidates;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString home = QDir::homePath();
    if (!downloads.isEmpty() && QDir::cleanPath(downloads) != QDir::cleanPath(home)) candidates << downloads;
    candidates << home + QStringLiteral("/Downloads") << home + QStringLiteral("/Desktop") << home;
    for (const QString& c : candidates)
        if (!c.isEmpty() && QFileInfo(c).isDir()) return QDir::cleanPath(c).toStdString();
    return QDir::currentPath().toStdString();
}

// ------------------------------------------------------------ building

namespace {

struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What is at the start of a file (up to the encryption marker's length).
std::string head_of(const fs::path& p, const std::string& entry) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw Fail(entry + " cannot be read");
    std::string head(MAGIC.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

// Owns the half-built archive: deletes it unless it was handed over.
class PartFile {
public:
    explicit PartFile(fs::path p) : path_(std::move(p)) {}
    ~PartFile() {
        if (za_) zip_discard(za_);
        if (!kept_) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    const fs::path& path() const { return path_; }
    zip_t*& archive() { return za_; }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    zip_t* za_ = nullptr;
    bool kept_ = false;
};

}  // namespace

ExportResult build_export(const ExportRequest& request) {
    const auto started = std::chrono::steady_clock::now();
    const fs::path root(request.data_root);
    const fs::path config_path = root / "config.json";
    std::error_code ec;
    if (request.data_root.empty() || !fs::is_regular_file(config_path, ec))
        throw Fail("config.json is not in the data folder");

    if (request.flush_stores) request.flush_stores();

    const std::string out_dir = request.out_dir.empty() ? default_output_folder() : request.out_dir;
    fs::create_directories(out_dir, ec);
    if (!fs::is_directory(out_dir, ec)) throw Fail("the folder for the export cannot be made");

    const std::string date =
        request.date.empty() ? local_now().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString() : request.date;

    // Reserve the name: the ".part" is made exclusively and owner-only, so a
    // second export can neither pick nor write the same one.
    std::string name;
    fs::path part_path;
    for (int tries = 0;; ++tries) {
        name = pick_archive_name(out_dir, date);
        part_path = fs::path(out_dir) / (name + ".part");
#ifdef _WIN32
        const int fd = ::_open(part_path.string().c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            ::_close(fd);
            break;
        }
#else
        const int fd = ::open(part_path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
#endif
        if (errno != EEXIST || tries > 100) throw Fail("the export cannot be written in that folder");
    }
    PartFile part(part_path);

    int zerr = 0;
    part.archive() = zip_open(part_path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!part.archive()) throw Fail("the export cannot be written in that folder");
    zip_t* za = part.archive();

    std::deque<std::string> buffers;  // texts the archive reads at close
    std::vector<std::string> written;
    auto add = [&](const std::string& entry, zip_source_t* src) {
        if (!src) throw Fail(entry + " cannot be added");
        const zip_int64_t idx = zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            throw Fail(entry + " cannot be added");
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
        written.push_back(entry);
    };
    auto add_text = [&](const std::string& entry, std::string text) {
        buffers.push_back(std::move(text));
        add(entry, zip_source_buffer(za, buffers.back().data(), buffers.back().size(), 0));
    };

    // The configuration, with its secrets replaced; unreadable gives {}.
    {
        json cfg = json::object();
        const StoreFile f = read_plain_file(config_path.string(), kConfigFileCap);
        if (f.state == FileState::Plain) {
            json parsed = json::parse(f.text, nullptr, false);
            if (parsed.is_object()) cfg = std::move(parsed);
        }
        add_text("config.json", scrub_secrets(cfg).dump(2, ' ', true));
    }

    std::vector<std::string> entries = store_entries();
    if (request.include_dictation) entries.push_back(kDictationEntry);
    for (const std::string& entry : entries) {
        const fs::path p = root / fs::path(entry);
        const fs::file_status st = fs::status(p, ec);
        if (!fs::exists(st)) continue;
        if (!fs::is_regular_file(st)) throw Fail(entry + " is not a regular file");
        if (head_of(p, entry) == MAGIC) {
            // Encrypted at rest: plain text for a person who can read this
            // machine's data; a file this machine cannot decrypt goes as it is.
            StoreFile f = read_store_file(p.string());
            if (f.state == FileState::Decrypted && !f.text.empty()) {
                add_text(entry, std::move(f.text));
                continue;
            }
        }
        add(entry, zip_source_file(za, p.string().c_str(), 0, -1));
    }

    const std::string platform_folder = request.platform_data_folder.empty()
                                            ? (fs::path(local_data_base()) / "Vardenne").string()
                                            : request.platform_data_folder;
    add_text("README.txt", readme_text(written, date, !request.include_dictation, platform_folder));

    if (zip_close(za) != 0) {
        // The archive's own message names the file and the kind of failure.
        const std::string why = zip_strerror(za);
        throw Fail("the export could not be finished (" + why + ")");
    }
    part.archive() = nullptr;

#ifndef _WIN32
    ::chmod(part_path.c_str(), 0600);
#endif
    const fs::path target = fs::path(out_dir) / name;
    // Moved into place without replacing anything that is there.
    if (!QFile::rename(QString::fromStdString(part_path.string()), QString::fromStdString(target.string())))
        throw Fail("the export could not be put in place");
    part.keep();

    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log::infof("Data export: %d entries written to %s in %d ms", static_cast<int>(written.size()), name.c_str(),
               static_cast<int>(ms + 0.5));
    return {target.string(), written};
}

// ------------------------------------------------------------ the exporter

DataExporter::DataExporter(ConfigManager* config, QObject* parent) : QObject(parent), config_(config) {}

DataExporter::~DataExporter() = default;

void DataExporter::wait() {
    std::unique_lock lock(state_->mu);
    state_->ended.wait(lock, [this] { return !state_->busy; });
}

bool DataExporter::export_async(const QString& out_dir, bool include_dictation) {
    bool idle = false;
    if (!state_->running.compare_exchange_strong(idle, true)) return false;
    wait();  // the last one has ended
    ExportRequest req;
    req.data_root = config_ ? fs::path(config_->path()).parent_path().string() : std::string();
    req.out_dir = out_dir.toStdString();
    req.include_dictation = include_dictation;
    req.flush_stores = flush_stores_;
    auto state = state_;
    {
        const std::lock_guard lock(state->mu);
        state->busy = true;
    }
    const auto ended = [state] {
        {
            const std::lock_guard lock(state->mu);
            state->busy = false;
        }
        state->ended.notify_all();
    };
    const QPointer<DataExporter> self(this);
    try {
        workers::start("data-export", [self, state, ended, req = std::move(req)] {
            QString done, failed;
            try {
                done = QString::fromStdString(build_export(req).path);
            } catch (const std::exception& e) {
                failed = QString::fromStdString(e.what());
                log::infof("Data export failed: %s", e.what());
            } catch (...) {
                failed = QStringLiteral("unknown failure");
                log::info("Data export failed: unknown failure");
            }
            state->running.store(false);
            on_gui_while(self, [self, done, failed] {
                if (failed.isEmpty()) emit self->export_complete(done);
                else emit self->export_failed(failed);
            });
            ended();
        });
    } catch (...) {
        state->running.store(false);
        ended();
        log_caught("data export: its thread");
        return false;
    }
    return true;
}

}  // namespace orvane::safety
