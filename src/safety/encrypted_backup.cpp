#include "safety/encrypted_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/json.h"
#include "core/log.h"
#include "core/backup_settings.h"
#include "core/at_rest.h"
#include "core/store_files.h"
#include "core/text.h"

namespace orvane::safety {

namespace fs = std::filesystem;

namespace {

// Every archive write of the process, whoever asked for it.
std::mutex g_archive_mu;

// Deflate's quickest level: most of a large data folder is media that
// does not shrink, and the stores are small.
constexpr zip_uint32_t kDeflateLevel = 1;

fs::path absolute_normal(const std::string& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(p), ec);
    if (ec) abs = fs::path(p);
    abs = abs.lexically_normal();
    // "a/b/" and "a/b" are the same folder.
    if (!abs.has_filename() && abs.has_parent_path() && abs != abs.root_path()) abs = abs.parent_path();
    return abs;
}

// Whether `p` is `root` or lies below it, by whole path components.
bool inside(const fs::path& p, const fs::path& root) {
    auto pi = p.begin();
    for (auto ri = root.begin(); ri != root.end(); ++ri, ++pi) {
        if (ri->empty()) continue;
        if (pi == p.end() || *pi != *ri) return false;
    }
    return true;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool is_archive_name(const std::string& name) {
    return name.rfind(kBackupPrefix, 0) == 0 && ends_with(name, ".zip");
}

double epoch_of(fs::file_time_type t) {
    const auto sys = std::chrono::file_clock::to_sys(t);
    return std::chrono::duration<double>(sys.time_since_epoch()).count();
}

bool valid_utf8(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return QString::fromUtf8(raw).toUtf8() == raw;
}

// Reads a whole file; false when it cannot be read.
bool read_whole(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// What a file begins with, up to the marker's length; nothing when it
// cannot be opened.
std::optional<std::string> head_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(MAGIC.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.bad()) return std::nullopt;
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
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    zip_t*& archive() { return za_; }
    void keep() { kept_ = true; }

private:
    fs::path path_;
    zip_t* za_ = nullptr;
    bool kept_ = false;
};

// Makes "<name>.part" exclusively and owner-only: the name is ours.
bool reserve(const fs::path& part) {
#ifdef _WIN32
    const int fd = ::_open(part.string().c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    ::_close(fd);
#else
    const int fd = ::open(part.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
#endif
    return true;
}

std::string damaged(const std::string& base) {
    return base + " in this backup is damaged, so it can't be put back. Nothing has been changed.";
}

// The name a person may know a zip compression by.
std::string compression_name(zip_int32_t method) {
    switch (method) {
        case ZIP_CM_DEFLATE64:
            return "Deflate64";
        case ZIP_CM_LZMA:
            return "LZMA";
        case ZIP_CM_LZMA2:
            return "LZMA2";
        case ZIP_CM_XZ:
            return "XZ";
        case ZIP_CM_BZIP2:
            return "bzip2";
        case ZIP_CM_IMPLODE:
            return "Implode";
        case ZIP_CM_PPMD:
            return "PPMd";
        default:
            return "compression method " + std::to_string(method);
    }
}

// An entry packed in a way this build cannot unpack is not damaged: the
// person is told which packing it is and how to get a readable archive.
std::string unreadable_packing(const std::string& base, zip_int32_t method) {
    return base + " in this backup is packed with " + compression_name(method) +
           ", which this build of Orvane cannot unpack, so it can't be put back. Pack the backup again as an "
           "ordinary zip (Deflate) and try again. Nothing has been changed.";
}

// WinZip AES entries hold the salt (its length set by the key's strength),
// two bytes that check the password, the encrypted data and the first ten
// bytes of an HMAC-SHA1 over that data; the keys come from the password and
// the salt by PBKDF2-HMAC-SHA1 with 1000 rounds.
constexpr int kAesRounds = 1000;
constexpr int kAesCheckBytes = 2;
constexpr int kAesMacBytes = 10;

std::optional<int> aes_key_bytes(zip_uint16_t method) {
    switch (method) {
        case ZIP_EM_AES_128:
            return 16;
        case ZIP_EM_AES_192:
            return 24;
        case ZIP_EM_AES_256:
            return 32;
        default:
            return std::nullopt;
    }
}

// An entry of another writer that says WinZip AES "AE-2" (its CRC left at
// 0, the HMAC being the check) fails libzip's CRC test once it is 20 bytes
// or more, stored or deflated alike, after every byte came out (7-Zip
// writes AE-2 for every entry).  Whether those bytes are the writer's is
// the HMAC's to say, so it is checked here over the entry's raw data.
bool ae2_authentic(zip_t* za, zip_uint64_t index, const zip_stat_t& st, const std::string& password) {
    const std::optional<int> key_bytes = aes_key_bytes(st.encryption_method);
    if (!key_bytes || !(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size > kStoreFileCap + 64) return false;
    const int salt_bytes = *key_bytes / 2;
    const auto overhead = static_cast<zip_uint64_t>(salt_bytes + kAesCheckBytes + kAesMacBytes);
    if (st.comp_size < overhead) return false;
    zip_file_t* f = zip_fopen_index(za, index, ZIP_FL_ENCRYPTED);
    if (!f) return false;
    QByteArray raw;
    char buf[1 << 16];
    zip_int64_t n = 0;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
        raw.append(buf, static_cast<qsizetype>(n));
        if (static_cast<zip_uint64_t>(raw.size()) > st.comp_size) break;
    }
    // A stored entry's raw read ends in the same CRC error: what counts is
    // that all of it came.
    zip_fclose(f);
    if (static_cast<zip_uint64_t>(raw.size()) != st.comp_size) return false;
    const QByteArray keys =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, QByteArray::fromStdString(password),
                                           raw.left(salt_bytes), kAesRounds, 2 * *key_bytes + kAesCheckBytes);
    if (keys.size() != 2 * *key_bytes + kAesCheckBytes) return false;
    if (keys.mid(2 * *key_bytes) != raw.mid(salt_bytes, kAesCheckBytes)) return false;
    const qsizetype data_at = salt_bytes + kAesCheckBytes;
    const QByteArray mac = QMessageAuthenticationCode::hash(raw.mid(data_at, raw.size() - data_at - kAesMacBytes),
                                                            keys.mid(*key_bytes, *key_bytes), QCryptographicHash::Sha1);
    return mac.left(kAesMacBytes) == raw.right(kAesMacBytes);
}

struct ZipCloser {
    zip_t* za;
    ~ZipCloser() {
        if (za) zip_discard(za);
    }
};

}  // namespace

bool is_restorable(std::string_view base_name) {
    return std::find(DATA_STORES.begin(), DATA_STORES.end(), base_name) != DATA_STORES.end() ||
           std::find(ROOT_STORES.begin(), ROOT_STORES.end(), base_name) != ROOT_STORES.end();
}

std::string store_path(std::string_view name, const std::string& data_dir) {
    const bool root = std::find(ROOT_STORES.begin(), ROOT_STORES.end(), name) != ROOT_STORES.end();
    const fs::path data = absolute_normal(data_dir);
    return ((root ? data.parent_path() : data) / fs::path(std::string(name))).string();
}

// ------------------------------------------------------------- facility

namespace {
std::atomic<int> g_forced_available{-1};
}  // namespace

namespace encrypted_backup_detail {
void force_available(std::optional<bool> available) { g_forced_available.store(available ? int(*available) : -1); }
}  // namespace encrypted_backup_detail

bool is_available() {
    const int forced = g_forced_available.load();
    if (forced >= 0) return forced == 1;
    return zip_encryption_method_supported(ZIP_EM_AES_256, 1) != 0;
}

std::string get_backup_password() {
    try {
        return cred_get(kBackupPasswordUser);
    } catch (...) {
        return {};
    }
}

bool has_backup_password() { return !get_backup_password().empty(); }

bool set_backup_password(std::string_view password) { return set_backup_password(password, {}) == CredWrite::Stored; }

CredWrite set_backup_password(std::string_view password, CredWritten done) {
    const std::string trimmed = trim(password);
    if (trimmed.empty()) {
        clear_backup_password();
        if (done) done(true);
        return CredWrite::Stored;
    }
    try {
        // The store is asked whether it is there on its own thread, with
        // the write (no store: refused).
        return cred_write(kBackupPasswordUser, trimmed, kBackupPasswordLabel, kVardenneService, std::move(done));
    } catch (...) {
        return CredWrite::Refused;
    }
}

bool clear_backup_password() {
    if (keyring_answer() == KeyringState::Absent) return false;
    try {
        cred_delete(kBackupPasswordUser);
    } catch (...) {
        // Deleting is best effort: a missing entry is what was wanted.
    }
    return true;
}

std::string default_backup_dir(const std::string& base_dir) {
    return (fs::path(base_dir) / kDefaultBackupFolder).string();
}

// ------------------------------------------------------------- writing

std::string pick_backup_name(const std::string& dest_dir, double epoch) {
    const std::string stamp =
        local_from_epoch(epoch).toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::error_code ec;
    for (int i = 0;; ++i) {
        const std::string name =
            std::string(kBackupPrefix) + stamp + (i == 0 ? std::string() : "-" + std::to_string(i)) + ".zip";
        const fs::path p = fs::path(dest_dir) / name;
        if (!fs::exists(fs::symlink_status(p, ec)) && !fs::exists(fs::symlink_status(p.string() + ".part", ec)))
            return name;
    }
}

std::string create_encrypted_backup(const std::string& data_dir, const std::string& dest_dir,
                                    const std::string& password, const std::vector<std::string>& extra_files) {
    if (!is_available())
        throw std::runtime_error("The encryption library is not installed, so no encrypted backup can be written.");
    if (trim(password).empty()) throw std::invalid_argument("A backup password is required.");
    std::error_code ec;
    if (!fs::is_directory(data_dir, ec)) throw FileNotFound("Data directory not found: " + data_dir);
    if (!make_private_folder(dest_dir)) {
        fs::create_directories(dest_dir, ec);
        if (ec) throw fs::filesystem_error("the backup folder cannot be made", fs::path(dest_dir), ec);
        if (!fs::is_directory(dest_dir, ec))
            throw std::system_error(std::make_error_code(std::errc::not_a_directory), "the backup folder is not a folder");
    }

    const auto started = std::chrono::steady_clock::now();
    std::lock_guard lock(g_archive_mu);

    std::string name = pick_backup_name(dest_dir, now());
    fs::path part_path = fs::path(dest_dir) / (name + ".part");
    for (int tries = 0; !reserve(part_path); ++tries) {
        // Another process took the name between the look and the claim.
        if (errno != EEXIST || tries > 100)
            throw std::system_error(errno, std::generic_category(), "the backup cannot be written in that folder");
        name = pick_backup_name(dest_dir, now());
        part_path = fs::path(dest_dir) / (name + ".part");
    }
    PartFile part(part_path);

    int zerr = 0;
    part.archive() = zip_open(part_path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!part.archive()) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        const std::string why = zip_error_strerror(&e);
        zip_error_fini(&e);
        throw std::runtime_error("the backup cannot be written in that folder (" + why + ")");
    }
    zip_t* za = part.archive();

    std::deque<std::string> buffers;  // texts the archive reads at close
    int entries = 0;
    auto add = [&](const std::string& entry, zip_source_t* src) {
        if (!src) return;
        const zip_int64_t idx = zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // Only a second file of one name lands here; the first stays.
            zip_source_free(src);
            return;
        }
        const auto i = static_cast<zip_uint64_t>(idx);
        if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, kDeflateLevel) < 0 ||
            zip_file_set_encryption(za, i, ZIP_EM_AES_256, password.c_str()) < 0)
            throw std::runtime_error(entry + " cannot be encrypted (" + std::string(zip_strerror(za)) + ")");
        ++entries;
    };
    // One file: decrypted when it is encrypted at rest and this machine can
    // still open it, else its bytes; left out when it cannot be read.
    auto add_file = [&](const fs::path& p, const std::string& entry) {
        const std::optional<std::string> head = head_of(p);
        if (!head) return;
        if (*head == MAGIC) {
            std::string bytes;
            if (!read_whole(p, bytes)) return;
            AtRestText plain = decrypt_at_rest(bytes);
            buffers.push_back(plain.outcome == AtRest::Decrypted && !plain.text.empty() ? std::move(plain.text)
                                                                                         : std::move(bytes));
            add(entry, zip_source_buffer(za, buffers.back().data(), buffers.back().size(), 0));
            return;
        }
        add(entry, zip_source_file(za, p.string().c_str(), 0, -1));
    };

    const fs::path data = absolute_normal(data_dir);
    const fs::path dest = absolute_normal(dest_dir);
    // A destination that is the data folder or holds it: nothing of the
    // folder goes in (the archive would hold itself).
    if (!inside(data, dest)) {
        fs::recursive_directory_iterator it(data, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const fs::directory_entry& e = *it;
            std::error_code sec;
            const fs::file_status own = e.symlink_status(sec);
            if (fs::is_directory(own)) {
                if (inside(e.path(), dest)) it.disable_recursion_pending();
                continue;
            }
            if (!e.is_regular_file(sec)) continue;  // links to nothing, pipes, devices
            const std::string file_name = e.path().filename().string();
            if (ends_with(file_name, ".tmp")) continue;
            add_file(e.path(), e.path().lexically_relative(data).generic_string());
        }
    }
    for (const std::string& extra : extra_files) {
        const fs::path p(extra);
        if (!fs::is_regular_file(p, ec)) continue;
        add_file(p, p.filename().string());
    }

    if (zip_close(za) != 0) {
        const std::string why = zip_strerror(za);
        throw std::runtime_error("the backup could not be finished (" + why + ")");
    }
    part.archive() = nullptr;
#ifndef _WIN32
    ::chmod(part_path.c_str(), 0600);
#endif
    const fs::path target = fs::path(dest_dir) / name;
    // Never over a file that is there.
    if (!QFile::rename(QString::fromStdString(part_path.string()), QString::fromStdString(target.string())))
        throw std::runtime_error("the backup could not be put in place");
    part.keep();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log::infof("Encrypted backup: %d entries written to %s in %s ms", entries, name, std::to_string(std::llround(ms)));
    return target.string();
}

std::vector<BackupInfo> list_backups(const std::string& dest_dir) {
    std::vector<BackupInfo> out;
    std::error_code ec;
    fs::directory_iterator it(dest_dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_archive_name(name)) continue;
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        BackupInfo b;
        b.path = it->path().string();
        const auto t = it->last_write_time(fec);
        b.mtime = fec ? 0 : epoch_of(t);
        const auto size = it->file_size(fec);
        b.size = fec ? 0 : size;
        out.push_back(std::move(b));
    }
    if (ec) return {};
    std::sort(out.begin(), out.end(), [](const BackupInfo& a, const BackupInfo& b) {
        if (a.mtime != b.mtime) return a.mtime > b.mtime;
        return a.path > b.path;
    });
    return out;
}

int prune_old_backups(const std::string& dest_dir, std::optional<int> keep) {
    if (!keep || *keep <= 0) return 0;
    const std::vector<BackupInfo> all = list_backups(dest_dir);
    int removed = 0;
    for (std::size_t i = static_cast<std::size_t>(*keep); i < all.size(); ++i) {
        std::error_code ec;
        if (fs::remove(all[i].path, ec) && !ec) ++removed;
    }
    if (removed > 0) log::infof("Encrypted backups: %d old archive(s) removed", removed);
    return removed;
}

// ------------------------------------------------------------- schedule

double frequency_seconds(std::string_view freq) {
    return to_lower_ascii(trim(freq)) == "daily" ? kDailySeconds : kWeeklySeconds;
}

bool is_due(std::optional<double> last_ts, std::string_view freq, double now_s) {
    if (!last_ts || std::isnan(*last_ts) || *last_ts <= 0) return true;
    return now_s - *last_ts >= frequency_seconds(freq);
}

std::optional<std::string> run_scheduled(ConfigManager& config, const std::string& data_dir,
                                         const std::string& base_dir, bool force, std::string* failure) {
    if (failure) failure->clear();
    try {
        if (!force && !settings::encrypted_backup_enabled.get(config)) return std::nullopt;
        if (!is_available()) return std::nullopt;
        const std::string password = get_backup_password();
        if (password.empty()) return std::nullopt;
        if (!force && !is_due(settings::last_encrypted_backup_ts.get(config),
                              settings::encrypted_backup_frequency.get(config), now()))
            return std::nullopt;
        std::string dest = trim(settings::encrypted_backup_dir.get(config));
        if (dest.empty()) dest = default_backup_dir(base_dir);
        std::vector<std::string> extras;
        for (std::string_view root : ROOT_STORES) extras.push_back((fs::path(base_dir) / root).string());
        std::string path = create_encrypted_backup(data_dir, dest, password, extras);
        prune_old_backups(dest, settings::encrypted_backup_keep.get(config));
        try {
            settings::last_encrypted_backup_ts.set(config, now());
        } catch (...) {
            // The archive stands; the next run simply comes sooner.
        }
        return path;
    } catch (const FileNotFound& e) {
        log::infof("Encrypted backup skipped: %s", std::string(e.what()));
        if (failure) *failure = "No such file or directory";
    } catch (const std::system_error& e) {
        log::infof("Encrypted backup skipped: %s", std::string(e.what()));
        if (failure) *failure = e.code().message();
    } catch (const std::exception& e) {
        log::infof("Encrypted backup skipped: %s", std::string(e.what()));
        if (failure) *failure = e.what();
    } catch (...) {
        log::info("Encrypted backup skipped: unknown failure");
        if (failure) *failure = "unknown failure";
    }
    return std::nullopt;
}

// ------------------------------------------------------------- reading

std::map<std::string, std::string> read_backup(const std::string& zip_path, const std::string& password) {
    const bool aes = is_available();
    std::error_code ec;
    if (!fs::exists(zip_path, ec)) throw FileNotFound("Backup not found: " + zip_path);

    int zerr = 0;
    ZipCloser archive{zip_open(zip_path.c_str(), ZIP_RDONLY, &zerr)};
    zip_t* za = archive.za;
    if (!za) {
        if (zerr == ZIP_ER_OPEN || zerr == ZIP_ER_READ || zerr == ZIP_ER_MEMORY)
            throw std::runtime_error("The backup could not be opened.");
        throw BackupUnreadable("That file is not a backup Orvane can open. Nothing has been changed.");
    }
    if (!password.empty()) zip_set_default_password(za, password.c_str());

    struct Wanted {
        zip_uint64_t index;
        std::string base;
    };
    std::vector<Wanted> wanted;
    const zip_int64_t count = std::max<zip_int64_t>(0, zip_get_num_entries(za, 0));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (!raw) continue;
        const std::string name(raw);
        if (ends_with(name, "/")) continue;
        const std::size_t cut = name.find_last_of("/\\");
        const std::string base = to_lower_ascii(cut == std::string::npos ? name : name.substr(cut + 1));
        if (!is_restorable(base)) continue;
        for (const Wanted& w : wanted)
            if (w.base == base)
                throw BackupUnreadable("This backup has two copies of " + base +
                                       ", so there is no telling which one to put back. Nothing has been changed.");
        wanted.push_back({static_cast<zip_uint64_t>(i), base});
    }
    if (wanted.empty()) throw std::invalid_argument("No recognisable Orvane data files in this backup.");

    std::map<std::string, std::string> out;
    for (const Wanted& w : wanted) {
        zip_stat_t st;
        zip_stat_init(&st);
        const bool stated = zip_stat_index(za, w.index, 0, &st) == 0;
        if (stated && (st.valid & ZIP_STAT_SIZE) && st.size > kStoreFileCap) throw BackupUnreadable(damaged(w.base));
        if (stated && (st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            throw BackupUnreadable(unreadable_packing(w.base, static_cast<zip_int32_t>(st.comp_method)));
        // Only an encrypted entry needs the AES facility.
        if (!aes && (!stated || !(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method != ZIP_EM_NONE))
            throw EncryptionUnavailable();
        zip_file_t* f = zip_fopen_index(za, w.index, 0);
        if (!f) {
            const int code = zip_error_code_zip(zip_get_error(za));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD) throw BackupPasswordNeeded();
            if (code == ZIP_ER_COMPNOTSUPP && stated && (st.valid & ZIP_STAT_COMP_METHOD))
                throw BackupUnreadable(unreadable_packing(w.base, static_cast<zip_int32_t>(st.comp_method)));
            throw BackupUnreadable(damaged(w.base));
        }
        std::string bytes;
        char buf[1 << 16];
        zip_int64_t n = 0;
        bool too_big = false;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
            bytes.append(buf, static_cast<std::size_t>(n));
            if (bytes.size() > kStoreFileCap) {
                too_big = true;
                break;
            }
        }
        const int read_code = n < 0 ? zip_error_code_zip(zip_file_get_error(f)) : ZIP_ER_OK;
        const int close_code = zip_fclose(f);
        if (read_code == ZIP_ER_WRONGPASSWD || read_code == ZIP_ER_NOPASSWD) throw BackupPasswordNeeded();
        const bool ae2_crc = read_code == ZIP_ER_CRC && (st.valid & ZIP_STAT_CRC) && st.crc == 0 &&
                             (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && aes_key_bytes(st.encryption_method) &&
                             (st.valid & ZIP_STAT_SIZE);
        if (ae2_crc) {
            if (too_big || bytes.size() != st.size || !ae2_authentic(za, w.index, st, password))
                throw BackupUnreadable(damaged(w.base));
            out[w.base] = std::move(bytes);
            continue;
        }
        if (too_big || n < 0 || close_code != 0 || ((st.valid & ZIP_STAT_SIZE) && bytes.size() != st.size))
            throw BackupUnreadable(damaged(w.base));
        out[w.base] = std::move(bytes);
    }

    // Every entry becomes text before anything is given back.
    for (auto& [base, bytes] : out) {
        if (bytes.rfind(std::string(MAGIC), 0) == 0) {
            AtRestText plain = decrypt_at_rest(bytes);
            if (plain.outcome == AtRest::NoKey)
                throw BackupUnreadable(base +
                                       " in this backup was saved while local encryption was on, and the key that "
                                       "opens it is not on this PC any more, so it can't be read. Nothing has been "
                                       "changed.");
            if (plain.outcome == AtRest::WrongKey)
                throw BackupUnreadable(base +
                                       " in this backup was saved while local encryption was on with a different "
                                       "key, so it can't be read. Nothing has been changed.");
            bytes = std::move(plain.text);
        }
        if (!valid_utf8(bytes)) throw BackupUnreadable(damaged(base));
        if (!is_blank(bytes) && json::parse(bytes, nullptr, false).is_discarded())
            throw BackupUnreadable(damaged(base));
    }
    return out;
}

std::vector<std::string> restore_from_backup(const std::string& zip_path, const std::string& data_dir,
                                             const std::string& password) {
    const std::map<std::string, std::string> stores = read_backup(zip_path, password);
    make_private_folder(data_dir);
    std::vector<std::string> written;
    for (const auto& [name, text] : stores) {
        write_file_atomic(store_path(name, data_dir), text);
        written.push_back(name);
    }
    return written;
}

}  // namespace orvane::safety
