#include "data/deck_package.h"

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <cctype>
#include <functional>
#include <QStringList>

#include "data/learning_store.h"

namespace orvane {
namespace {

struct HtmlEntity {
    const char* name;
    const char* text;
};
struct HtmlCharref {
    unsigned code;
    const char* text;
};
#include "html5_entities.inc"

constexpr char kFieldSeparator = '\x1f';
constexpr std::size_t kStreamPiece = 1048576;

bool is_pcre_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool iequals_at(std::string_view s, std::size_t pos, std::string_view word) {
    if (pos + word.size() > s.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = s[pos + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

const char* find_entity(std::string_view name) {
    const auto* first = std::begin(kHtml5Entities);
    const auto* last = std::end(kHtml5Entities);
    const auto* it = std::lower_bound(first, last, name,
                                      [](const HtmlEntity& e, std::string_view n) { return std::string_view(e.name) < n; });
    if (it != last && std::string_view(it->name) == name) return it->text;
    return nullptr;
}

std::string numeric_reference(unsigned long long num) {
    for (const auto& r : kHtml5InvalidCharrefs)
        if (r.code == num) return r.text;
    if ((num >= 0xD800 && num <= 0xDFFF) || num > 0x10FFFF) return "\xEF\xBF\xBD";
    for (unsigned c : kHtml5InvalidCodepoints)
        if (c == num) return {};
    std::string out;
    append_utf8(out, static_cast<unsigned>(num));
    return out;
}

// Removes "[sound:...]" and "[anki:...]" in one pass.  Once no closing
// bracket follows an opening, none can close later ones either, so hostile
// text full of unclosed references costs linear time.
std::string strip_sound_references(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t open = s.find('[', pos);
        if (open == std::string_view::npos) break;
        std::size_t p = open + 1;
        bool keyword = false;
        if (iequals_at(s, p, "sound")) {
            p += 5;
            keyword = true;
        } else if (iequals_at(s, p, "anki")) {
            p += 4;
            keyword = true;
        }
        if (keyword) {
            while (p < s.size() && is_pcre_space(s[p])) ++p;
            if (p < s.size() && s[p] == ':') {
                const std::size_t close = s.find(']', p + 1);
                if (close == std::string_view::npos) break;
                out.append(s.substr(pos, open - pos));
                pos = close + 1;
                continue;
            }
        }
        out.append(s.substr(pos, open + 1 - pos));
        pos = open + 1;
    }
    out.append(s.substr(pos));
    return out;
}

// Replaces the tags that `match_tag` recognises (it answers the tag's end
// or npos) by a line feed.
template <class Match>
std::string replace_tags(const std::string& s, Match match_tag) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t open = s.find('<', pos);
        if (open == std::string::npos) break;
        const std::size_t end = match_tag(s, open + 1);
        if (end == std::string::npos) {
            out.append(s, pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out.append(s, pos, open - pos);
        out += '\n';
        pos = end;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

std::size_t skip_space(const std::string& s, std::size_t p) {
    while (p < s.size() && is_pcre_space(s[p])) ++p;
    return p;
}

// <br>, <br/>, <br />: answers the position after '>'.
std::size_t match_br(const std::string& s, std::size_t p) {
    p = skip_space(s, p);
    if (!iequals_at(s, p, "br")) return std::string::npos;
    p = skip_space(s, p + 2);
    if (p < s.size() && s[p] == '/') p = skip_space(s, p + 1);
    if (p < s.size() && s[p] == '>') return p + 1;
    return std::string::npos;
}

// </div>, </p>, </li>, </tr>.
std::size_t match_block_close(const std::string& s, std::size_t p) {
    p = skip_space(s, p);
    if (p >= s.size() || s[p] != '/') return std::string::npos;
    p = skip_space(s, p + 1);
    std::size_t n = 0;
    if (iequals_at(s, p, "div")) n = 3;
    else if (iequals_at(s, p, "li") || iequals_at(s, p, "tr")) n = 2;
    else if (iequals_at(s, p, "p")) n = 1;
    if (n == 0) return std::string::npos;
    p = skip_space(s, p + n);
    if (p < s.size() && s[p] == '>') return p + 1;
    return std::string::npos;
}

// Drops every "<...>" with at least one character inside.
std::string remove_tags(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t open = s.find('<', pos);
        if (open == std::string::npos) break;
        const std::size_t close = s.find('>', open + 1);
        if (close == std::string::npos) break;  // no tag can close any more
        if (close == open + 1) {
            out.append(s, pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out.append(s, pos, open - pos);
        pos = close + 1;
    }
    out.append(s, pos, std::string::npos);
    return out;
}

// ------------------------------------------------------------------ files

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct EntryError {};  // an entry that cannot be read ends the reading

// Reads an entry through `sink`, refusing one that declares or turns out
// to be larger than cap.  False when it is too large; throws EntryError
// when the archive cannot give it.
template <class Sink>
bool read_entry(zip_t* za, zip_int64_t index, std::size_t cap, Sink sink) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0) throw EntryError{};
    if ((st.valid & ZIP_STAT_SIZE) && st.size > cap) return false;
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0));
    if (!f) throw EntryError{};
    std::vector<char> buf(std::min<std::size_t>(kStreamPiece, cap + 1));
    std::size_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buf.data(), buf.size());
        if (n < 0) throw EntryError{};
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        if (total > cap) return false;
        if (!sink(std::string_view(buf.data(), static_cast<std::size_t>(n)))) return false;
    }
    return true;
}

std::optional<std::string> read_entry_bytes(zip_t* za, zip_int64_t index, std::size_t cap) {
    std::string out;
    if (!read_entry(za, index, cap, [&](std::string_view piece) {
            out.append(piece);
            return true;
        }))
        return std::nullopt;
    return out;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Streams a zstd frame into a file, stopping past cap.
bool zstd_stream_to(std::string_view data, std::size_t cap, const std::function<bool(std::string_view)>& sink) {
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!ctx) return false;
    std::vector<char> piece(kStreamPiece);
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    std::size_t total = 0;
    std::size_t last = 1;
    bool produced_any_frame = false;
    while (in.pos < in.size || last != 0) {
        ZSTD_outBuffer out{piece.data(), piece.size(), 0};
        last = ZSTD_decompressStream(ctx.get(), &out, &in);
        if (ZSTD_isError(last)) return false;
        total += out.pos;
        if (total > cap) return false;
        if (out.pos && !sink(std::string_view(piece.data(), out.pos))) return false;
        if (last == 0) produced_any_frame = true;
        // Input used up but the frame unfinished and nothing more comes out.
        if (in.pos == in.size && last != 0 && out.pos < out.size) return false;
    }
    return produced_any_frame;
}

std::optional<std::string> zstd_one_call(std::string_view data, std::size_t cap) {
    const unsigned long long size = ZSTD_getFrameContentSize(data.data(), data.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > cap) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    const std::size_t n = ZSTD_decompress(out.data(), out.size(), data.data(), data.size());
    if (ZSTD_isError(n)) return std::nullopt;
    out.resize(n);
    return out;
}

// The collection as a database file at db_path.  False when this candidate
// gives nothing usable.
bool write_collection(zip_t* za, zip_int64_t index, bool compressed, const std::string& db_path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(db_path.c_str(), "wb"));
    if (!f) return false;
    auto write = [&](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), f.get()) == piece.size(); };
    if (!compressed) {
        if (!read_entry(za, index, APKG_COLLECTION_CAP, write)) return false;
        return std::fflush(f.get()) == 0;
    }
    // The compressed entry itself can be no larger than what it may expand to.
    const auto packed = read_entry_bytes(za, index, APKG_COLLECTION_CAP);
    if (!packed || packed->empty()) return false;
    const unsigned long long declared = ZSTD_getFrameContentSize(packed->data(), packed->size());
    if (declared != ZSTD_CONTENTSIZE_ERROR && declared != ZSTD_CONTENTSIZE_UNKNOWN && declared > APKG_COLLECTION_CAP)
        return false;
    if (!zstd_stream_to(*packed, APKG_COLLECTION_CAP, write)) {
        const auto whole = zstd_one_call(*packed, APKG_COLLECTION_CAP);
        if (!whole) return false;
        f.reset(std::fopen(db_path.c_str(), "wb"));
        if (!f || !write(*whole)) return false;
    }
    return std::fflush(f.get()) == 0;
}

struct NoteCard {
    std::string front, back, sound_front, sound_back;
};

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

std::vector<NoteCard> read_notes(const std::string& db_path, std::size_t max_cards) {
    std::vector<NoteCard> cards;
    if (max_cards == 0) return cards;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(db_path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) return cards;
    // The schema comes from outside: run none of its triggers, views or
    // functions, and load no extensions.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT flds FROM notes", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return cards;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int bytes = sqlite3_column_bytes(st, 0);
        if (!text || bytes <= 0) continue;
        const std::string_view flds(text, static_cast<std::size_t>(bytes));
        const std::size_t cut = flds.find(kFieldSeparator);
        const std::string_view raw_front = flds.substr(0, cut);
        std::string raw_back;
        if (cut != std::string_view::npos) {
            raw_back.assign(flds.substr(cut + 1));
            std::replace(raw_back.begin(), raw_back.end(), kFieldSeparator, '\n');
        }
        NoteCard card;
        card.front = apkg_html_to_text(raw_front);
        card.sound_front = apkg_first_sound(raw_front);
        if (card.front.empty() && card.sound_front.empty()) continue;
        card.back = apkg_html_to_text(raw_back);
        if (apkg_is_stub_note(card.front, card.back)) continue;
        card.sound_back = apkg_first_sound(raw_back);
        cards.push_back(std::move(card));
        if (cards.size() >= max_cards) break;
    }
    sqlite3_finalize(st);
    return cards;
}

// The manifest, reversed: file name -> archive entry name.
std::map<std::string, std::string> media_reverse_map(zip_t* za) {
    std::map<std::string, std::string> out;
    const zip_int64_t index = zip_name_locate(za, "media", 0);
    if (index < 0) return out;
    try {
        const auto bytes = read_entry_bytes(za, index, APKG_MEDIA_CAP);
        if (!bytes) return out;
        // Undecodable bytes are dropped.
        const QString text = QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size())).remove(QChar(0xFFFD));
        const json j = json::parse(text.toStdString(), nullptr, false);
        if (!j.is_object()) return out;
        for (const auto& [key, value] : j.items())
            if (value.is_string() && !value.get_ref<const std::string&>().empty())
                out[value.get<std::string>()] = key;  // a later key wins
    } catch (...) {
        out.clear();
    }
    return out;
}

bool same_bytes(const QString& file, std::string_view bytes) {
    QFile f(file);
    if (f.size() != static_cast<qint64>(bytes.size()) || !f.open(QIODevice::ReadOnly)) return false;
    const QByteArray have = f.readAll();
    return std::string_view(have.constData(), static_cast<std::size_t>(have.size())) == bytes;
}

// "x.mp3" -> "x-2.mp3"; "x" -> "x-2".
QString numbered_name(const QString& base, int n) {
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot <= 0) return base + QStringLiteral("-%1").arg(n);
    return base.left(dot) + QStringLiteral("-%1").arg(n) + base.mid(dot);
}

// Stores one clip in the media folder and answers the name it has there;
// empty when it cannot be stored.
std::string store_clip(zip_t* za, const std::map<std::string, std::string>& reverse, const std::string& name,
                       const QString& media_dir) {
    if (name.empty()) return {};
    const auto key = reverse.find(name);
    if (key == reverse.end()) return {};
    const std::string base = apkg_safe_media_name(name);
    if (base.empty()) return {};
    const zip_int64_t index = zip_name_locate(za, key->second.c_str(), 0);
    if (index < 0) return {};
    std::optional<std::string> bytes;
    try {
        bytes = read_entry_bytes(za, index, APKG_MEDIA_CAP);
    } catch (const EntryError&) {
        return {};
    }
    if (!bytes) return {};
    const QString dir = QFileInfo(media_dir).canonicalFilePath();
    if (dir.isEmpty()) return {};
    const QString qbase = QString::fromStdString(base);
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? qbase : numbered_name(qbase, n);
        const QString target = dir + u'/' + candidate;
        const QFileInfo info(target);
        if (info.exists() || info.isSymLink()) {
            // Only a plain file inside the folder is ever reused.
            if (!info.isSymLink() && info.isFile() && QFileInfo(info.canonicalFilePath()).absolutePath() == dir &&
                same_bytes(target, *bytes))
                return candidate.toStdString();
            continue;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
        if (out.write(bytes->data(), static_cast<qint64>(bytes->size())) != static_cast<qint64>(bytes->size()) ||
            !out.flush()) {
            out.remove();
            return {};
        }
        return candidate.toStdString();
    }
    return {};
}

void extract_audio(zip_t* za, std::vector<NoteCard>& cards, std::vector<json>& out, const std::string& media_dest) {
    const bool any = std::any_of(cards.begin(), cards.end(),
                                 [](const NoteCard& c) { return !c.sound_front.empty() || !c.sound_back.empty(); });
    if (!any) return;
    const auto reverse = media_reverse_map(za);
    if (reverse.empty()) return;
    const QString dir = QString::fromStdString(media_dest);
    if (!QDir().mkpath(dir)) return;
    std::map<std::string, std::string> stored;  // each name once per import
    auto store = [&](const std::string& name) -> std::string {
        if (name.empty()) return {};
        auto it = stored.find(name);
        if (it == stored.end()) it = stored.emplace(name, store_clip(za, reverse, name, dir)).first;
        return it->second;
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const std::string front = store(cards[i].sound_front);
        const std::string back = store(cards[i].sound_back);
        if (!front.empty()) out[i]["audio_front"] = front;
        if (!back.empty()) out[i]["audio_back"] = back;
    }
}

bool is_windows_device(const std::string& base) {
    std::string stem = base.substr(0, base.find('.'));
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const std::set<std::string> names = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                                "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                                "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
    return names.count(stem) > 0;
}

}  // namespace

// --------------------------------------------------------------- public

std::string decode_html_entities(std::string_view s) {
    if (s.find('&') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t amp = s.find('&', pos);
        if (amp == std::string_view::npos) break;
        out.append(s.substr(pos, amp - pos));
        std::size_t p = amp + 1;
        if (p < s.size() && s[p] == '#') {
            const bool hex = p + 1 < s.size() && (s[p + 1] == 'x' || s[p + 1] == 'X');
            std::size_t d = p + (hex ? 2 : 1);
            const std::size_t start = d;
            unsigned long long num = 0;
            while (d < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[d])) : std::isdigit(static_cast<unsigned char>(s[d])))) {
                const char c = s[d];
                const unsigned v = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
                num = std::min<unsigned long long>(num * (hex ? 16 : 10) + v, 0x7FFFFFFFull);
                ++d;
            }
            if (d == start) {  // "&#" with no digits stays as written
                out += '&';
                pos = p;
                continue;
            }
            if (d < s.size() && s[d] == ';') ++d;
            out += numeric_reference(num);
            pos = d;
            continue;
        }
        // A name: up to 32 characters other than tab, line feed, form feed,
        // blank, '<', '&', '#', ';', then an optional ';'.
        std::size_t e = p;
        while (e < s.size() && e - p < 32 && !std::strchr("\t\n\f <&#;", s[e])) ++e;
        if (e == p) {
            out += '&';
            pos = p;
            continue;
        }
        if (e < s.size() && s[e] == ';') ++e;
        const std::string_view ref = s.substr(p, e - p);
        if (const char* text = find_entity(ref)) {
            out += text;
            pos = e;
            continue;
        }
        bool found = false;
        for (std::size_t x = ref.size() - 1; x > 1; --x) {
            if (const char* text = find_entity(ref.substr(0, x))) {
                out += text;
                out.append(ref.substr(x));
                found = true;
                break;
            }
        }
        if (!found) {
            out += '&';
            out.append(ref);
        }
        pos = e;
    }
    out.append(s.substr(pos));
    return out;
}

std::string apkg_html_to_text(std::string_view field) {
    if (field.empty()) return {};
    std::string s;
    s.reserve(field.size());
    for (char c : field)
        if (c != '\r') s += c;
    s = strip_sound_references(s);
    s = replace_tags(s, match_br);
    s = replace_tags(s, match_block_close);
    s = remove_tags(s);
    s = decode_html_entities(s);
    const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    QStringList lines;
    for (const QString& raw : text.split(u'\n')) {
        QString line;
        line.reserve(raw.size());
        bool in_run = false;
        for (QChar c : raw) {
            if (c == u' ' || c == u'\t' || c == QChar(0x00A0)) {
                if (!in_run) line += u' ';
                in_run = true;
            } else {
                line += c;
                in_run = false;
            }
        }
        line = line.trimmed();
        if (!line.isEmpty()) lines << line;
    }
    return lines.join(u'\n').trimmed().toStdString();
}

std::string apkg_first_sound(std::string_view raw) {
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const std::size_t open = raw.find('[', pos);
        if (open == std::string_view::npos) return {};
        if (iequals_at(raw, open + 1, "sound:")) {
            const std::size_t start = open + 7;
            const std::size_t close = raw.find(']', start);
            if (close == std::string_view::npos) return {};
            if (close > start) {
                const QString name = QString::fromUtf8(raw.data() + start, static_cast<qsizetype>(close - start)).trimmed();
                return name.toStdString();
            }
        }
        pos = open + 1;
    }
    return {};
}

bool apkg_is_stub_note(std::string_view front, std::string_view back) {
    const std::string joined = QString::fromUtf8(std::string(front).append(" ").append(back).c_str()).toLower().toStdString();
    auto has = [&](std::string_view w) { return joined.find(w) != std::string::npos; };
    return has("update") && has("anki") && (has("version") || has(".apkg"));
}

std::optional<std::string> zstd_decompress(std::string_view data, std::size_t cap) {
    std::string out;
    if (zstd_stream_to(data, cap, [&](std::string_view piece) {
            out.append(piece);
            return true;
        }))
        return out;
    return zstd_one_call(data, cap);
}

std::string apkg_safe_media_name(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    const std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
    if (base.empty() || base == "." || base == ".." || base.size() > 255) return {};
    for (unsigned char c : base)
        if (c < 0x20 || c == 0x7F || std::strchr("<>:\"|?*", static_cast<char>(c))) return {};
    // Windows refuses names ending in a dot or blank, and device names.
    if (base.back() == '.' || base.back() == ' ' || is_windows_device(base)) return {};
    return base;
}

std::string apkg_deck_name(std::string_view path) {
    const QFileInfo info(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    return name.left(static_cast<qsizetype>(APKG_DECK_NAME_CHARS)).toStdString();
}

std::vector<json> parse_apkg(const std::string& path, std::size_t max_cards, const std::string& media_dest) {
    std::vector<json> out;
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) return out;
    // Private (0700), removed with everything in it when we return.
    // A temporary directory that does not exist reads as empty here; never
    // fall back to the file system's root.
    const QString tmp = QDir::tempPath();
    if (tmp.isEmpty()) throw ApkgReadError("no temporary directory for the deck package");
    QTemporaryDir work(tmp + u'/' + QString::fromLatin1(APKG_WORK_PREFIX.data(), APKG_WORK_PREFIX.size()) +
                       QStringLiteral("XXXXXX"));
    if (!work.isValid()) throw ApkgReadError("no working folder for the deck package");
    const std::string db_path = work.filePath(QStringLiteral("collection.sqlite")).toStdString();

    int err = 0;
    ZipPtr za(zip_open(path.c_str(), ZIP_RDONLY, &err));
    if (!za) return out;
    std::vector<NoteCard> cards;
    try {
        for (const char* name : {"collection.anki21b", "collection.anki21", "collection.anki2"}) {
            const zip_int64_t index = zip_name_locate(za.get(), name, 0);
            if (index < 0) continue;
            const bool compressed = std::string_view(name).ends_with(".anki21b");
            if (!write_collection(za.get(), index, compressed, db_path)) continue;
            cards = read_notes(db_path, max_cards);
            if (!cards.empty()) break;
        }
    } catch (const EntryError&) {
        cards.clear();
    }
    QFile::remove(QString::fromStdString(db_path));
    out.reserve(cards.size());
    for (const NoteCard& c : cards) out.push_back(json{{"front", c.front}, {"back", c.back}});
    if (!media_dest.empty() && !cards.empty()) {
        try {
            extract_audio(za.get(), cards, out, media_dest);
        } catch (...) {
            for (json& j : out) {
                j.erase("audio_front");
                j.erase("audio_back");
            }
        }
    }
    return out;
}

}  // namespace orvane
