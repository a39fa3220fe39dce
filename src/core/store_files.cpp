#include "core/store_files.h"

#include "core/credentials.h"
#include "core/at_rest.h"

#include <zip.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "core/log.h"
#include "core/settings.h"
#include "oslayer/files.h"
#include "oslayer/os.h"

namespace fs = std::filesystem;

namespace orvane {

namespace {

constexpr const char* kEntryName = "d";
constexpr const char* kLegacyFiles[] = {"config.json", "conversation.json", "stats.json", "usage_stats.json"};

std::atomic<ConfigManager*> g_config{nullptr};
std::atomic<bool> g_not_applied{false};
std::atomic<bool> g_keep_files{false};
std::atomic<bool> g_keep_logged{false};
// Making the data key is serialised, so two threads can never store two
// different keys one after the other.
std::mutex g_key_mu;

// ------------------------------------------------------------ path helpers

fs::path to_fs(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_fs(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string lock_key(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(to_fs(path), ec);
    if (ec) abs = to_fs(path);
    return from_fs(abs.lexically_normal());
}

void restrict_to_owner(const fs::path& p, bool folder) {
    std::error_code ec;
    fs::permissions(p, folder ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write),
                    fs::perm_options::replace, ec);
}

// Creates the folder and any missing parents; the ones created here are
// made private to the owner.  Throws std::system_error on failure.
void make_private_dirs(const fs::path& dir) {
    std::vector<fs::path> missing;
    for (fs::path q = dir; !q.empty() && !fs::exists(q); q = q.parent_path()) {
        missing.push_back(q);
        if (q == q.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code ec;
        if (!fs::create_directory(*it, ec) && ec) throw std::system_error(ec, "cannot create folder");
        restrict_to_owner(*it, true);
    }
}

// ----------------------------------------------------------- per-path lock

// One process-wide store-write lock per path.
class PathLocks {
public:
    void lock(const std::string& key) {
        Entry* e;
        {
            std::lock_guard g(mu_);
            e = &entries_[key];
            ++e->users;
        }
        e->m.lock();
    }
    void unlock(const std::string& key) {
        std::lock_guard g(mu_);
        auto it = entries_.find(key);
        it->second.m.unlock();
        if (--it->second.users == 0) entries_.erase(it);
    }

private:
    struct Entry {
        std::mutex m;
        int users = 0;
    };
    std::mutex mu_;
    std::map<std::string, Entry> entries_;
};

PathLocks& path_locks() {
    static PathLocks locks;
    return locks;
}

class PathGuard {
public:
    explicit PathGuard(std::string key) : key_(std::move(key)) { path_locks().lock(key_); }
    ~PathGuard() { path_locks().unlock(key_); }
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

private:
    std::string key_;
};

// ---------------------------------------------------------- file stamps

// What a file looked like: used to know whether the file on disk is still
// the one this process wrote, or the one a read found undecryptable.
struct Stamp {
    std::uintmax_t size = 0;
    fs::file_time_type mtime{};
    bool operator==(const Stamp&) const = default;
};

std::optional<Stamp> stamp_of(const std::string& path) {
    std::error_code ec;
    const fs::path p = to_fs(path);
    Stamp s;
    s.size = fs::file_size(p, ec);
    if (ec) return std::nullopt;
    s.mtime = fs::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return s;
}

class StampBook {
public:
    void put(const std::string& key, std::optional<Stamp> s) {
        std::lock_guard g(mu_);
        if (s) book_[key] = *s;
        else book_.erase(key);
    }
    void erase(const std::string& key) {
        std::lock_guard g(mu_);
        book_.erase(key);
    }
    bool matches(const std::string& key, const std::optional<Stamp>& s) const {
        std::lock_guard g(mu_);
        auto it = book_.find(key);
        return s && it != book_.end() && it->second == *s;
    }

private:
    mutable std::mutex mu_;
    std::map<std::string, Stamp> book_;
};

// Files this process wrote last (so a save over them needs no check).
StampBook& written_files() {
    static StampBook b;
    return b;
}
// Encrypted files a read could not decrypt: whoever read them started
// without their content, so they must never be written over.
StampBook& undecryptable_files() {
    static StampBook b;
    return b;
}

// ------------------------------------------------------------------ UTF-8

bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;       // no overlong forms
            else if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            else if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(len) > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// --------------------------------------------------------------- data key

// The archive password (the key's base64 text), if a key can be had.
std::optional<std::string> decode_key(const std::string& stored) {
    const auto r = QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok || r.decoded.size() != 32) return std::nullopt;
    return r.decoded.toBase64().toStdString();
}

std::optional<std::string> data_key(bool make) {
    os::CredentialStore* store = os::platform().credentials;
    if (!store) return std::nullopt;
    std::unique_lock lock(g_key_mu, std::defer_lock);
    if (make) lock.lock();
    const os::CredResult got = store->get(kDataKeyService, kDataKeyUser);
    if (got.status == os::CredStatus::Ok) return decode_key(got.value);
    // Only "there is no entry" may lead to a new key: a failed read (no
    // store, locked vault) must never replace a key that exists.
    if (got.status != os::CredStatus::NotFound || !make) return std::nullopt;

    QByteArray raw(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 8);
    const std::string text = raw.toBase64().toStdString();
    if (!store->put(kDataKeyService, kDataKeyUser, text).ok()) {
        log::warning("Local data key could not be stored");
        return std::nullopt;
    }
    // Encrypt only with a key the store really holds.
    const os::CredResult back = store->get(kDataKeyService, kDataKeyUser);
    if (!back.ok() || back.value != text) {
        log::warning("Local data key did not read back as stored");
        return std::nullopt;
    }
    log::info("Local data key created");
    return text;
}

// ------------------------------------------------------------- the cipher

struct ZipError {
    zip_error_t e;
    ZipError() { zip_error_init(&e); }
    ~ZipError() { zip_error_fini(&e); }
};

// MAGIC followed by the one-entry archive, or nullopt on any failure.
std::optional<std::string> encrypt(std::string_view text, const std::string& password) {
    ZipError err;
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err.e);
    if (!out) return std::nullopt;
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err.e);
    if (!za) {
        zip_source_free(out);
        return std::nullopt;
    }
    zip_source_keep(out);  // still ours after zip_close
    auto fail = [&]() -> std::optional<std::string> {
        zip_discard(za);
        zip_source_free(out);
        return std::nullopt;
    };
    zip_source_t* in = zip_source_buffer(za, text.data(), text.size(), 0);
    if (!in) return fail();
    const zip_int64_t idx = zip_file_add(za, kEntryName, in, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
        zip_source_free(in);
        return fail();
    }
    const auto uidx = static_cast<zip_uint64_t>(idx);
    // The fastest deflate level: stores rewrite whole files often, and level
    // 1 costs a quarter of the default's time for a slightly larger file.
    if (zip_set_file_compression(za, uidx, ZIP_CM_DEFLATE, 1) < 0 ||
        zip_file_set_encryption(za, uidx, ZIP_EM_AES_256, password.c_str()) < 0)
        return fail();
    if (zip_close(za) < 0) return fail();

    std::optional<std::string> result;
    if (zip_source_open(out) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(out, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            std::string bytes(MAGIC);
            bytes.resize(MAGIC.size() + st.size);
            const zip_int64_t n = zip_source_read(out, bytes.data() + MAGIC.size(), st.size);
            if (n == static_cast<zip_int64_t>(st.size)) result = std::move(bytes);
        }
        zip_source_close(out);
    }
    zip_source_free(out);
    return result;
}

// The entry's bytes, or nullopt when the archive cannot be opened with the
// password (wrong key, damaged archive, failed integrity check).
std::optional<std::string> decrypt(std::string_view archive, const std::string& password) {
    ZipError err;
    zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &err.e);
    if (!src) return std::nullopt;
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err.e);
    if (!za) {
        zip_source_free(src);
        return std::nullopt;
    }
    std::optional<std::string> result;
    if (zip_file_t* f = zip_fopen_encrypted(za, kEntryName, 0, password.c_str())) {
        std::string text;
        char buf[1 << 16];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        if (zip_fclose(f) == 0 && n == 0) result = std::move(text);
    }
    zip_discard(za);
    return result;
}

// ------------------------------------------------------------- file I/O

enum class ReadOutcome { Ok, Missing, Failed };

std::string mb(std::uintmax_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Reads a whole regular file.  `problem` says why it failed.
ReadOutcome read_all(const std::string& path, std::string& out, std::uintmax_t max_bytes, std::string& problem) {
    std::error_code ec;
    const fs::path p = to_fs(path);
    const fs::file_status st = fs::status(p, ec);
    // "No such file" includes a path whose folder is not a folder at all.
    const bool absent = !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    if (!fs::exists(st)) {
        if (absent) return ReadOutcome::Missing;
        problem = "cannot be read (" + ec.message() + ")";
        return ReadOutcome::Failed;
    }
    // Never opened unless it is a plain file: opening a FIFO waits for a
    // writer forever, and a device can be endless.
    if (fs::is_directory(st)) {
        problem = "is a folder";
        return ReadOutcome::Failed;
    }
    if (!fs::is_regular_file(st)) {
        problem = "is not a regular file";
        return ReadOutcome::Failed;
    }
    std::error_code size_ec;
    const std::uintmax_t size = fs::file_size(p, size_ec);
    if (!size_ec && size > max_bytes) {
        problem = "is larger than " + mb(max_bytes);
        return ReadOutcome::Failed;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        problem = "cannot be read (" + std::error_code(errno, std::generic_category()).message() + ")";
        return ReadOutcome::Failed;
    }
    // One read of the whole file (its size known), not a character at a time.
    out.clear();
    if (!size_ec && size > 0) {
        out.resize(static_cast<std::size_t>(size));
        in.read(out.data(), static_cast<std::streamsize>(size));
        out.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file that grew since its size was taken: the rest too, within the cap.
    char buf[1 << 16];
    while (in && in.read(buf, sizeof buf).gcount() > 0) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
        if (out.size() > max_bytes) {
            problem = "is larger than " + mb(max_bytes);
            return ReadOutcome::Failed;
        }
    }
    if (in.bad()) {
        problem = "cannot be read";
        return ReadOutcome::Failed;
    }
    return ReadOutcome::Ok;
}

bool starts_with_magic(std::string_view bytes) { return bytes.substr(0, MAGIC.size()) == MAGIC; }

bool head_is_magic(const std::string& path) {
    std::ifstream in(to_fs(path), std::ios::binary);
    char head[12] = {};
    in.read(head, sizeof head);
    return in.gcount() == static_cast<std::streamsize>(MAGIC.size()) &&
           std::string_view(head, sizeof head) == MAGIC;
}

constexpr const char* kNotUtf8 = "is not valid UTF-8 text";

// Reads without recording anything.
StoreFile read_file(const std::string& path, std::uintmax_t max_bytes = kStoreFileCap, bool decrypt_it = true) {
    StoreFile r;
    std::string bytes;
    switch (read_all(path, bytes, max_bytes, r.problem)) {
        case ReadOutcome::Missing: r.state = FileState::Missing; return r;
        case ReadOutcome::Failed: r.state = FileState::Unreadable; return r;
        case ReadOutcome::Ok: break;
    }
    if (decrypt_it && starts_with_magic(bytes)) {
        r.state = FileState::Undecryptable;
        const std::optional<std::string> key = data_key(false);
        if (!key) return r;
        std::optional<std::string> text = decrypt(std::string_view(bytes).substr(MAGIC.size()), *key);
        if (!text) return r;
        if (!valid_utf8(*text)) {
            r.state = FileState::Unreadable;
            r.problem = kNotUtf8;
            return r;
        }
        r.text = std::move(*text);
        r.state = FileState::Decrypted;
        return r;
    }
    if (!valid_utf8(bytes)) {
        r.state = FileState::Unreadable;
        r.problem = kNotUtf8;
        return r;
    }
    r.text = std::move(bytes);
    r.state = FileState::Plain;
    return r;
}

[[noreturn]] void throw_errno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}


// The atomic write itself; the caller holds the path lock.
// The file a write lands in: the path itself, or for a symbolic link the
// file it points at, so the link stays a link.
fs::path write_target(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    fs::path real = fs::canonical(path, ec);
    if (!ec) return real;
    // A link to a file that does not exist yet: where the link points.
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) return path;
    return fs::weakly_canonical(link.is_absolute() ? link : path.parent_path() / link, ec);
}

// The mode a rewrite gets: 0600, or the file's own when it is more
// restrictive.  A file its owner may not write is not replaced at all.
fs::perms mode_for(const fs::path& target, const std::string& name) {
    constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (ec || !fs::is_regular_file(st)) return kPrivate;
    const fs::perms old = st.permissions();
    if ((old & fs::perms::owner_write) == fs::perms::none)
        throw ReadOnlyFile(name + " is read-only; it is kept as it is");
    return old & kPrivate;
}

void write_bytes_locked(const std::string& path, std::string_view bytes, bool force_to_disk,
                        std::string_view tmp_suffix = ".tmp") {
    const fs::path target = write_target(to_fs(path));
    const fs::path dir = target.parent_path();
    const std::string name = from_fs(target.filename());
    if (!dir.empty() && !fs::exists(dir)) make_private_dirs(dir);
    const fs::perms mode = mode_for(target, name);

    fs::path tmp = target;
    tmp += to_fs(std::string(tmp_suffix));
    const os::FileWrite written = os::write_new_file(from_fs(tmp), bytes, force_to_disk);
    if (written.failed == os::FileWrite::Step::Create)
        throw_errno(written.error, "cannot create the temporary file of " + name);
    if (!written.ok()) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw_errno(written.error, "cannot write " + name);
    }
    std::error_code ec;
    if (mode != (fs::perms::owner_read | fs::perms::owner_write)) fs::permissions(tmp, mode, ec);
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw std::system_error(ec, "cannot replace " + name);
    }
    if (force_to_disk) os::sync_folder(from_fs(dir));
}

std::string set_aside_undecryptable_locked(const std::string& path) {
    const fs::path p = to_fs(path);
    std::error_code ec;
    if (!fs::exists(p, ec)) return {};
    fs::path dest = p;
    dest += ".undecryptable";
    for (int i = 1; fs::exists(dest, ec) || ec; ++i) {
        if (i > 10000) return {};
        dest = p;
        dest += ".undecryptable." + std::to_string(i);
    }
    fs::rename(p, dest, ec);
    if (ec) {
        log::warningf("Encrypted store file %s cannot be decrypted and could not be set aside (%s)",
                      from_fs(p.filename()), ec.message());
        return {};
    }
    log::warningf("Encrypted store file %s cannot be decrypted; kept as %s", from_fs(p.filename()),
                  from_fs(dest.filename()));
    return from_fs(dest);
}

// Before a save: an existing encrypted file that the current key cannot
// open (or that a read found undecryptable) is moved aside, never replaced.
// Throws when it has to stay and cannot be moved, so the save fails rather
// than destroys it.
void guard_undecryptable(const std::string& path, const std::string& key) {
    const std::optional<Stamp> now = stamp_of(path);
    if (!now) return;
    // A read that found it undecryptable counts first: that reader started
    // without the content, even if this process wrote the file earlier.
    if (!undecryptable_files().matches(key, now)) {
        if (written_files().matches(key, now)) return;
        if (!head_is_magic(path)) return;
        if (read_file(path).state != FileState::Undecryptable) return;
    }
    if (set_aside_undecryptable_locked(path).empty())
        throw std::runtime_error("an undecryptable store file is in the way and could not be set aside");
    undecryptable_files().erase(key);
}

void note_encryption_state(bool switch_on, bool encrypted, const char* why) {
    if (!switch_on) return;
    if (encrypted) {
        g_not_applied.store(false);
    } else if (!g_not_applied.exchange(true)) {
        log::warningf("Encryption at rest not applied (%s); store files are written in plain text", why);
    }
}

// While files are kept as they are: true (and logged once) when the file
// was there before this process first wrote it, so the write must not
// happen.  A file this process made may be written again.  `key` is the
// path's lock key; the caller holds its lock.
bool kept_as_it_is(const std::string& path, const std::string& key) {
    if (!g_keep_files.load()) return false;
    static std::mutex mu;
    static std::set<std::string> made;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(to_fs(path), ec);
    {
        std::lock_guard lock(mu);
        if (made.contains(key)) return false;
        if (st.type() == fs::file_type::not_found) {
            made.insert(key);
            return false;
        }
    }
    if (!g_keep_logged.exchange(true))
        log::infof("Store file %s left as it is: this run writes over no file it did not make",
                   from_fs(to_fs(path).filename()));
    return true;
}

// Answers whether the file now has the form the switch asks for (false when
// it was kept as it is, or went out plain because no key or cipher could
// encrypt it).
bool write_text_locked(const std::string& path, const std::string& key, std::string_view text) {
    if (kept_as_it_is(path, key)) return false;
    guard_undecryptable(path, key);
    const bool on = encryption_enabled();
    std::optional<std::string> encrypted;
    const char* why = "";
    if (on) {
        if (std::optional<std::string> password = data_key(true)) {
            encrypted = encrypt(text, *password);
            if (!encrypted) why = "cipher failure";
        } else {
            why = "no data key";
        }
    }
    write_bytes_locked(path, encrypted ? std::string_view(*encrypted) : text, true);
    written_files().put(key, stamp_of(path));
    note_encryption_state(on, encrypted.has_value(), why);
    return !on || encrypted.has_value();
}

// ------------------------------------------------------ legacy migration

void copy_tree(const fs::path& from, const fs::path& to) {
    fs::create_directory(to);
    restrict_to_owner(to, true);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        const fs::path dest = to / e.path().filename();
        if (e.is_directory()) {
            copy_tree(e.path(), dest);
        } else if (e.is_regular_file()) {
            fs::copy_file(e.path(), dest, fs::copy_options::overwrite_existing);
            fs::last_write_time(dest, fs::last_write_time(e.path()));
            restrict_to_owner(dest, false);
        }
    }
}

std::vector<std::string> legacy_candidates() {
    if (!QCoreApplication::instance()) return {};
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return {};
    return {dir.toStdString(), (dir + QStringLiteral("/_internal")).toStdString()};
}

}  // namespace

// ================================================================== public

bool make_private_folder(const std::string& path) {
    try {
        make_private_dirs(to_fs(path));
    } catch (const std::exception&) {
    }
    std::error_code ec;
    return fs::is_directory(to_fs(path), ec);
}

std::string local_data_base() { return os::user_data_base(); }

std::string app_data_root() {
    const std::string root = from_fs(to_fs(local_data_base()) / "Vardenne");
    try {
        make_private_dirs(to_fs(root));
    } catch (const std::exception&) {
    }
    static std::once_flag once;
    std::call_once(once, [&root] {
        try {
            store_files_detail::migrate_legacy(root, legacy_candidates());
        } catch (const std::exception&) {
        }
    });
    return root;
}

void configure(ConfigManager* config) { g_config.store(config); }

bool encryption_enabled() {
    ConfigManager* config = g_config.load();
    if (!config) return false;
    try {
        return settings::encrypt_local_data.get(*config);
    } catch (...) {
        log_caught("store_files: encryption_enabled");
        return false;
    }
}

bool crypto_available() {
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) return false;
    // While the credential service runs, its last answer says whether there
    // is a keyring, without a call on the bus here.
    if (CredentialWorker::current()) return keyring_answer() != KeyringState::Absent;
    os::CredentialStore* store = os::platform().credentials;
    return store && store->available();
}

bool encryption_not_applied() { return g_not_applied.load(); }

StoreFile read_store_file(const std::string& path, std::uintmax_t max_bytes) {
    StoreFile r = read_file(path, max_bytes);
    if (r.state == FileState::Undecryptable) undecryptable_files().put(lock_key(path), stamp_of(path));
    return r;
}

std::string read_text(const std::string& path) { return read_store_file(path).text; }

AtRestText decrypt_at_rest(std::string_view bytes) {
    AtRestText r;
    try {
        const std::optional<std::string> key = data_key(false);
        if (!key) return r;
        std::optional<std::string> text =
            starts_with_magic(bytes) ? decrypt(bytes.substr(MAGIC.size()), *key) : std::nullopt;
        if (!text) {
            r.outcome = AtRest::WrongKey;
            return r;
        }
        r.outcome = AtRest::Decrypted;
        r.text = std::move(*text);
    } catch (...) {
        r = {};
    }
    return r;
}

bool is_blank(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) continue;
        if (c < 0x80) return false;
        // Unicode white space is rare: the slow path, as trim does it.
        return QString::fromUtf8(s.data() + i, static_cast<qsizetype>(s.size() - i)).trimmed().isEmpty();
    }
    return true;
}

StoreFile read_plain_file(const std::string& path, std::uintmax_t max_bytes) {
    return read_file(path, max_bytes, /*decrypt_it=*/false);
}

void write_text_atomic(const std::string& path, std::string_view text) {
    const std::string key = lock_key(path);
    PathGuard guard(key);
    write_text_locked(path, key, text);
}

void write_file_atomic(const std::string& path, std::string_view bytes, bool force_to_disk,
                       std::string_view tmp_suffix) {
    const std::string key = lock_key(path);
    PathGuard guard(key);
    if (kept_as_it_is(path, key)) return;
    write_bytes_locked(path, bytes, force_to_disk, tmp_suffix);
    written_files().put(key, stamp_of(path));
}

void keep_files_as_they_are() { g_keep_files.store(true); }

std::vector<std::string> migrate(const std::vector<std::string>& paths) {
    std::vector<std::string> left;
    for (const std::string& path : paths) {
        try {
            const std::string key = lock_key(path);
            PathGuard guard(key);
            const StoreFile f = read_file(path);
            if (f.state == FileState::Missing) continue;
            if (f.state != FileState::Plain && f.state != FileState::Decrypted) {
                left.push_back(path);
                continue;
            }
            if (!write_text_locked(path, key, f.text)) left.push_back(path);
        } catch (const std::exception& e) {
            log::warningf("Store file conversion failed (%s)", e.what());
            left.push_back(path);
        }
    }
    return left;
}

namespace {

// Damaged copies of one store take the names "<file>.bad", "<file>.bad.1",
// "<file>.bad.2", ... in the order they were set aside: a new copy always
// goes after the newest one, so the lowest number is the oldest copy.
// Names above this are never used; when the newest copy sits at it, the
// kept copies move down to the lowest free names first, in their order.
constexpr int kLastCopySlot = 100;
// How many damaged copies of one store are kept.  Damage that repeats (a
// disk that keeps failing, another program that keeps writing the file)
// must not fill the disk, and the first copies after damage are the ones
// worth keeping for a look; five covers a few runs of repeated damage.
constexpr std::size_t kKeptCopies = 5;
// And never more bytes of them per store than this: the size of the largest
// store file a load reads at all (kStoreFileCap), so one copy of any store
// always fits, and a handful of ordinary ones.  The newest copies are kept
// whatever their size (the first damage and the one after it are the ones a
// look needs: a second damaged start must not delete the first copy); only
// older copies of the same store go.
constexpr std::uintmax_t kKeptCopyBytes = kStoreFileCap;
constexpr std::size_t kAlwaysKeptCopies = 2;

fs::path copy_slot(const fs::path& p, int slot) {
    fs::path out = p;
    out += slot == 0 ? std::string(".bad") : ".bad." + std::to_string(slot);
    return out;
}

// Nothing at all holds the name (not even a dangling link).
bool name_free(const fs::path& p) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    return st.type() == fs::file_type::not_found;
}

struct DamagedCopy {
    int slot;
    fs::path path;
    std::uintmax_t bytes;
};

// The damaged copies of a store, oldest first: the regular files and links
// under its copy names.  A folder or anything else that holds a name is no
// copy; it keeps its name and is never touched.
std::vector<DamagedCopy> damaged_copies_of(const fs::path& p) {
    std::vector<DamagedCopy> out;
    for (int slot = 0; slot <= kLastCopySlot; ++slot) {
        const fs::path name = copy_slot(p, slot);
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(name, ec);
        if (ec) continue;
        if (fs::is_regular_file(st)) {
            const std::uintmax_t size = fs::file_size(name, ec);
            out.push_back({slot, name, ec ? 0 : size});
        } else if (fs::is_symlink(st)) {
            out.push_back({slot, name, 0});
        }
    }
    return out;
}

// The first free name after the newest copy, or -1.
int next_free_slot(const fs::path& p, const std::vector<DamagedCopy>& copies) {
    for (int slot = copies.empty() ? 0 : copies.back().slot + 1; slot <= kLastCopySlot; ++slot)
        if (name_free(copy_slot(p, slot))) return slot;
    return -1;
}

// Moves the kept copies down to the lowest free names, keeping their order;
// each goes only to a name nothing holds.
void compact_copies(const fs::path& p, std::vector<DamagedCopy>& copies) {
    int floor = 0;
    for (DamagedCopy& c : copies) {
        for (int slot = floor; slot < c.slot; ++slot) {
            const fs::path to = copy_slot(p, slot);
            if (!name_free(to)) continue;
            std::error_code ec;
            fs::rename(c.path, to, ec);
            if (!ec) {
                c.slot = slot;
                c.path = to;
            }
            break;
        }
        floor = c.slot + 1;
    }
}

// Removes the oldest copies while there are more than kKeptCopies, or more
// than kKeptCopyBytes of them with more than the kAlwaysKeptCopies newest
// left: those always stay, whatever their size.
void bound_copies(const fs::path& p, std::vector<DamagedCopy> copies) {
    if (g_keep_files.load()) return;  // a run that keeps files as they are removes none
    std::uintmax_t bytes = 0;
    for (const DamagedCopy& c : copies) bytes += c.bytes;
    std::size_t first = 0;
    const auto left = [&] { return copies.size() - first; };
    while (left() > kKeptCopies || (left() > kAlwaysKeptCopies && bytes > kKeptCopyBytes)) {
        const DamagedCopy& oldest = copies[first];
        std::error_code ec;
        fs::remove(oldest.path, ec);
        if (ec) {
            log::warningf("The oldest damaged copy %s could not be removed (%s)", from_fs(oldest.path.filename()),
                          ec.message());
            return;
        }
        log::infof("Removed the oldest damaged copy %s of %s (%d copies and %d MiB are kept per store)",
                   from_fs(oldest.path.filename()), from_fs(p.filename()), kKeptCopies, kKeptCopyBytes >> 20);
        bytes -= oldest.bytes;
        ++first;
    }
}

}  // namespace

std::string set_aside_bad(const std::string& path) {
    const fs::path p = to_fs(path);
    std::vector<DamagedCopy> copies = damaged_copies_of(p);
    int slot = next_free_slot(p, copies);
    if (slot < 0) {
        compact_copies(p, copies);
        slot = next_free_slot(p, copies);
    }
    // A name that cannot take the file (the rename failed) is passed over
    // for the next free one; an earlier copy is never replaced.
    for (; slot >= 0 && slot <= kLastCopySlot; ++slot) {
        const fs::path to = copy_slot(p, slot);
        if (!name_free(to)) continue;
        std::error_code ec;
        fs::rename(p, to, ec);
        if (ec) continue;
        log::infof("Damaged store file %s set aside as %s", from_fs(p.filename()), from_fs(to.filename()));
        std::error_code size_ec;
        const fs::file_status st = fs::symlink_status(to, size_ec);
        if (fs::is_regular_file(st) || fs::is_symlink(st)) {
            const std::uintmax_t size = fs::is_regular_file(st) ? fs::file_size(to, size_ec) : 0;
            copies.push_back({slot, to, size_ec ? 0 : size});
            bound_copies(p, std::move(copies));
        }
        return from_fs(to);
    }
    return {};
}

KeptCopy keep_copy_of(const std::string& path) {
    const std::string key = lock_key(path);
    PathGuard guard(key);
    const fs::path p = to_fs(path);
    if (g_keep_files.load() || name_free(p)) return {true, {}};
    // The bytes a save would replace: for a link, the file it points at.
    const fs::path from = write_target(p);
    std::vector<DamagedCopy> copies = damaged_copies_of(p);
    int slot = next_free_slot(p, copies);
    if (slot < 0) {
        compact_copies(p, copies);
        slot = next_free_slot(p, copies);
    }
    for (; slot >= 0 && slot <= kLastCopySlot; ++slot) {
        const fs::path to = copy_slot(p, slot);
        if (!name_free(to)) continue;
        // A second name for the same bytes costs nothing, and the save's
        // rename leaves it holding the old file; a copy where links fail.
        std::error_code ec;
        fs::create_hard_link(from, to, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(from, to, fs::copy_options::none, ec);
            if (ec) {
                std::error_code ignored;
                if (fs::is_regular_file(fs::symlink_status(to, ignored))) fs::remove(to, ignored);
                continue;
            }
            restrict_to_owner(to, false);
        }
        log::warningf("Store file %s held values its load could not read; the file as it was is kept as %s",
                      from_fs(p.filename()), from_fs(to.filename()));
        std::error_code size_ec;
        const std::uintmax_t size = fs::file_size(to, size_ec);
        copies.push_back({slot, to, size_ec ? 0 : size});
        bound_copies(p, std::move(copies));
        return {true, from_fs(to)};
    }
    return {false, {}};
}

std::vector<std::string> damaged_copies(const std::string& path) {
    std::vector<std::string> out;
    for (const DamagedCopy& c : damaged_copies_of(to_fs(path))) out.push_back(from_fs(c.path));
    return out;
}

std::string set_aside_undecryptable(const std::string& path) {
    const std::string key = lock_key(path);
    PathGuard guard(key);
    std::string moved = set_aside_undecryptable_locked(path);
    if (!moved.empty()) undecryptable_files().erase(key);
    return moved;
}

namespace store_files_detail {

void migrate_legacy(const std::string& root_text, const std::vector<std::string>& candidates) {
    const fs::path root = to_fs(root_text);
    std::error_code ec;
    if (fs::exists(root / "config.json", ec)) return;
    std::vector<fs::path> olds;
    for (const std::string& c : candidates)
        if (!c.empty()) olds.push_back(to_fs(c));
    bool any = false;
    for (const fs::path& c : olds) any = any || fs::is_regular_file(c / "config.json", ec);
    if (!any) return;

    make_private_dirs(root);
    int copied = 0;
    for (const char* name : kLegacyFiles) {
        for (const fs::path& c : olds) {
            const fs::path from = c / name;
            if (!fs::is_regular_file(from, ec)) continue;
            const fs::path to = root / name;
            // A file already in the root is newer than any old install's.
            if (!fs::exists(to, ec)) {
                try {
                    fs::copy_file(from, to);
                    fs::last_write_time(to, fs::last_write_time(from));
                    restrict_to_owner(to, false);
                    ++copied;
                } catch (const std::exception& e) {
                    log::warningf("Legacy file %s not copied (%s)", name, e.what());
                }
            }
            break;
        }
    }
    bool data_copied = false;
    if (!fs::exists(root / "data", ec)) {
        for (const fs::path& c : olds) {
            if (!fs::is_directory(c / "data", ec)) continue;
            // Copied under another name first, so a failed copy never leaves
            // a half data folder that later starts would take as whole.
            const fs::path partial = root / "data.partial";
            try {
                fs::remove_all(partial);
                copy_tree(c / "data", partial);
                fs::rename(partial, root / "data");
                data_copied = true;
            } catch (const std::exception& e) {
                fs::remove_all(partial, ec);
                log::warningf("Legacy data folder not copied (%s)", e.what());
            }
            break;
        }
    }
    log::infof("Legacy data migrated: %s files, data folder %s", copied, data_copied ? "copied" : "not copied");
}

}  // namespace store_files_detail

}  // namespace orvane
