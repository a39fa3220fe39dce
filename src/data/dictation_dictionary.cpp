#include "data/dictation_dictionary.h"

#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/settings.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

constexpr std::string_view kDictionaryUnreadable =
    "Dictation dictionary unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kDictionarySaveFailed =
    "Dictation dictionary: saving dictation_dictionary.json failed (%s); keeping the data in memory";
constexpr std::string_view kDictionaryNotSetAside =
    "Dictation dictionary: dictation_dictionary.json could not be set aside; it is left as it is and changes are "
    "kept in memory only for this run";
constexpr std::string_view kDictionaryReadOnly =
    "Dictation dictionary: %s; changes are kept in memory only for this run";
constexpr std::string_view kFoldNotSaved =
    "Dictation dictionary: %d word(s) of the old vocabulary setting were not saved; the setting stays for the next "
    "start";
constexpr std::string_view kFolded = "Dictation dictionary: %d word(s) of the old vocabulary setting moved in";
constexpr std::string_view kMatcherInvalid = "Dictation dictionary: the matcher over %d row(s) did not compile";

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Case folding, not lower-casing: "ΟΔΟΣ", "οδοσ" and "οδος" are one phrase,
// as the matcher's case-insensitive comparison sees them.
QString normalized(const QString& s) { return s.simplified().toCaseFolded(); }

// Characters (code points), not UTF-16 units.
qsizetype char_length(const QString& s) {
    qsizetype n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

QString cut_to(const QString& s, qsizetype n) {
    qsizetype seen = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isLowSurrogate()) continue;
        if (seen == n) return s.left(i);
        ++seen;
    }
    return s;
}

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression& word_char() {
    static const QRegularExpression re(QStringLiteral(R"(\w)"), kUnicode);
    return re;
}

// A slot token as restore() recognises it; group 1 is the number without
// its leading zeros.
const QRegularExpression& slot_token() {
    static const QRegularExpression re(QStringLiteral(R"(ORVNSLOT[\s_-]*0*([0-9]+))"),
                                       kUnicode | QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The 89 words an expanding trigger may not be on its own.
bool is_common_word(const QString& normalized_trigger) {
    static const std::unordered_set<QString> words = [] {
        std::unordered_set<QString> s;
        for (const char* w :
             {"a",     "an",   "and",  "are",  "as",    "at",    "be",   "been", "but",   "by",    "can",   "did",
              "do",    "does", "for",  "from", "get",   "go",    "got",  "had",  "has",   "have",  "he",    "her",
              "him",   "his",  "how",  "i",    "if",    "in",    "into", "is",   "it",    "its",   "just",  "like",
              "me",    "my",   "no",   "not",  "of",    "off",   "on",   "one",  "or",    "our",   "out",   "say",
              "see",   "she",  "so",   "some", "that",  "the",   "their", "them", "then", "there", "these", "they",
              "this",  "to",   "too",  "up",   "us",    "use",   "was",  "we",   "were",  "what",  "when",  "where",
              "which", "who",  "why",  "will", "with",  "would", "you",  "your", "yes",   "yeah",  "okay",  "ok",
              "now",   "new",  "all",  "any",  "can't"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words.count(normalized_trigger) > 0;
}

int parse_slot(const QStringView digits) {
    if (digits.size() > 9) return 0;  // no dictation has that many slots
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

std::string normalize_phrase(std::string_view phrase) { return normalized(qs(phrase)).toStdString(); }

// --------------------------------------------------------------- the row

DictEntry::DictEntry() : id(fresh_id()) {
    const double t = orvane::now();
    created_at = t;
    updated_at = t;
}

bool DictEntry::expands() const { return !trim(replacement).empty(); }

json DictEntry::to_json() const { return record_to_json(*this); }

DictEntry DictEntry::from_json(const json& j) {
    DictEntry e = from_mapping<DictEntry>(j);
    if (e.id.empty()) e.id = fresh_id();
    return e;
}

// --------------------------------------------------------------- validation

std::optional<std::string> validate_trigger(std::string_view trigger, bool expands,
                                            const std::vector<DictEntry>& existing, std::string_view leave_out) {
    const std::string t = trim(trigger);
    if (t.empty()) return std::string(TRIGGER_EMPTY);
    const QString norm = normalized(qs(t));
    for (const DictEntry& row : existing) {
        if (!leave_out.empty() && row.id == leave_out) continue;
        if (normalized(qs(row.trigger)) == norm) return std::string(TRIGGER_DUPLICATE);
    }
    // A vocabulary-only row rewrites nothing: a two-letter surname is fine.
    if (!expands) return std::nullopt;
    if (char_count(t) < static_cast<std::size_t>(MIN_TRIGGER_LEN)) return pformat(TRIGGER_TOO_SHORT, MIN_TRIGGER_LEN);
    if (is_common_word(norm)) return pformat(TRIGGER_TOO_COMMON, t, norm.toStdString());
    if (!word_char().match(qs(t)).hasMatch()) return std::string(TRIGGER_ALL_PUNCTUATION);
    return std::nullopt;
}

// --------------------------------------------------------------- restore

std::string Substitution::restore(std::optional<std::string_view> cleaned) const {
    const std::string_view source = cleaned ? *cleaned : std::string_view(text);
    if (values.empty() || source.empty()) return std::string(source);
    const QString s = qs(source);
    QString out;
    out.reserve(s.size());
    qsizetype last = 0;
    bool any = false;
    auto it = slot_token().globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const auto found = values.find(parse_slot(m.capturedView(1)));
        if (found == values.end()) continue;  // not a slot: left as it is
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += qs(found->second);
        last = m.capturedEnd();
        any = true;
    }
    if (!any) return std::string(source);
    out += QStringView(s).mid(last);
    return out.toStdString();
}

// --------------------------------------------------------------- the store

StoreWriter::Options DictationDictionary::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = std::string(kDictionarySaveFailed);
    o.read_only_warning = std::string(kDictionaryReadOnly);
    return o;  // write_text_atomic: encrypted at rest when the person asked
}

DictationDictionary::DictationDictionary(std::string path, ConfigManager* config)
    : path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    {
        std::lock_guard lk(mu_);
        load_locked();
    }
    if (config) fold_legacy_vocabulary(*config);
}

DictationDictionary::~DictationDictionary() = default;

void DictationDictionary::load_locked() {
    matcher_built_ = false;
    matcher_.reset();
    ++generation_;
    const StoreFile file = read_store_file(path_);
    // Missing: empty, nothing written.  Undecryptable: empty too; the
    // store-file layer moves the file aside before the first save.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        std::vector<DictEntry> rows;
        for (DictEntry& e :
             records_of<DictEntry>(records_member(data, "entries", json::value_t::array), DictEntry::from_json)) {
            if (!trim(e.trigger).empty()) rows.push_back(std::move(e));
            else note_left_out();
        }
        note_unknown_members(data, {"entries", "tombstones"});
        json tombs = json::array();
        if (const auto it = data.find("tombstones"); it != data.end() && !it->is_null()) {
            if (!it->is_array()) throw std::invalid_argument("tombstones is not a list");
            tombs = *it;  // kept as they are
        }
        rows_ = std::move(rows);
        tombstones_ = std::move(tombs);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        // The kind of damage only, never the file's words.
        log::warningf(kDictionaryUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kDictionaryNotSetAside));
        rows_.clear();
        tombstones_ = json::array();
    }
}

void DictationDictionary::save_locked() {
    matcher_built_ = false;
    matcher_.reset();
    ++generation_;
    writer_.changed(SaveUrgency::Soon);
}

void DictationDictionary::flush() { writer_.flush(); }

std::string DictationDictionary::write_document_locked() const {
    std::string text;
    text.reserve(rows_.size() * 200 + 64);
    JsonWriter w(text, 2);
    w.begin_object();
    w.key("entries");
    w.begin_array();
    for (const DictEntry& e : rows_) write_record(w, e);
    w.end_array();
    w.key("tombstones");
    w.value(tombstones_);
    w.end_object();
    return text;
}

std::string DictationDictionary::document_text() const {
    std::lock_guard lk(mu_);
    return write_document_locked();
}

void DictationDictionary::fold_legacy_vocabulary(ConfigManager& config) {
    try {
        if (settings::voice_vocabulary_migrated.get(config)) return;
        const std::string raw = trim(settings::voice_vocabulary.get(config));
        int added = 0;
        std::uint64_t writes_before = 0;
        if (!raw.empty()) {
            static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]+"));
            const QStringList pieces = qs(raw).split(separators, Qt::SkipEmptyParts);
            std::lock_guard lk(mu_);
            std::unordered_set<QString> have;
            for (const DictEntry& e : rows_) have.insert(normalized(qs(e.trigger)));
            for (const QString& piece : pieces) {
                const QString term = cut_to(piece.simplified(), static_cast<qsizetype>(DICT_TRIGGER_CHARS));
                if (term.isEmpty() || !have.insert(term.toCaseFolded()).second) continue;
                DictEntry e;
                e.trigger = term.toStdString();
                rows_.push_back(std::move(e));
                ++added;
            }
            writes_before = writer_.writes();
            if (added > 0) save_locked();
        }
        if (added > 0) {
            // The setting is emptied only once the rows are on disk; a failed
            // write leaves it for the next start, which skips what is there.
            writer_.flush();
            if (writer_.writes() == writes_before) {
                log::warningf(kFoldNotSaved, added);
                return;
            }
            log::infof(kFolded, added);
        }
        config.update([](json& tree) {
            settings::voice_vocabulary.put(tree, "");
            settings::voice_vocabulary_migrated.put(tree, true);
        });
    } catch (const std::exception&) {
        // Tried again at the next start.
        log_caught("dictation dictionary: folding the old vocabulary setting");
    }
}

DictEntry* DictationDictionary::find_locked(std::string_view id) {
    for (DictEntry& e : rows_)
        if (e.id == id) return &e;
    return nullptr;
}

// --------------------------------------------------------------- rows

DictEntry DictationDictionary::add(std::string_view trigger, std::string_view replacement, bool enabled) {
    DictEntry e;
    e.trigger = cut_chars(trim(trigger), DICT_TRIGGER_CHARS);
    e.replacement = cut_chars(trim(replacement), DICT_REPLACEMENT_CHARS);
    e.enabled = enabled;
    std::lock_guard lk(mu_);
    rows_.push_back(e);
    save_locked();
    return e;
}

std::optional<DictEntry> DictationDictionary::update(std::string_view id, const json& fields) {
    std::lock_guard lk(mu_);
    DictEntry* e = find_locked(id);
    if (!e) return std::nullopt;
    if (fields.is_object()) {
        const std::string keep_id = e->id;
        const double keep_created = e->created_at;
        FieldReader reader(fields);
        e->fields(reader);
        e->id = keep_id;
        e->created_at = keep_created;
    }
    e->updated_at = orvane::now();
    save_locked();
    return *e;
}

void DictationDictionary::remove(std::string_view id) {
    std::lock_guard lk(mu_);
    if (std::erase_if(rows_, [&](const DictEntry& e) { return e.id == id; }) > 0) {
        tombstones_.push_back(json{{"id", std::string(id)}, {"deleted_at", orvane::now()}});
        if (tombstones_.size() > DICT_MAX_TOMBSTONES)
            tombstones_.erase(tombstones_.begin(),
                              tombstones_.begin() + static_cast<std::ptrdiff_t>(tombstones_.size() - DICT_MAX_TOMBSTONES));
    }
    save_locked();
}

std::optional<DictEntry> DictationDictionary::get(std::string_view id) const {
    std::lock_guard lk(mu_);
    for (const DictEntry& e : rows_)
        if (e.id == id) return e;
    return std::nullopt;
}

std::vector<DictEntry> DictationDictionary::all() const {
    std::vector<DictEntry> rows;
    {
        std::lock_guard lk(mu_);
        rows = rows_;
    }
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(qs(rows[i].trigger).toLower(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DictEntry> out;
    out.reserve(rows.size());
    for (const auto& k : keys) out.push_back(std::move(rows[k.second]));
    return out;
}

std::size_t DictationDictionary::size() const {
    std::lock_guard lk(mu_);
    return rows_.size();
}

std::optional<std::string> DictationDictionary::validate(std::string_view trigger, bool expands,
                                                         std::string_view leave_out) const {
    std::lock_guard lk(mu_);
    return validate_trigger(trigger, expands, rows_, leave_out);
}

// --------------------------------------------------------------- priming terms

std::string DictationDictionary::prompt_terms(int budget) const {
    struct Term {
        QString text;
        QString lower;
        qsizetype length;
    };
    std::vector<Term> terms;
    {
        std::lock_guard lk(mu_);
        std::unordered_set<QString> seen;
        for (const DictEntry& e : rows_) {
            if (!e.enabled) continue;
            QString t = qs(e.trigger).simplified();
            if (t.isEmpty() || !seen.insert(t).second) continue;
            QString lower = t.toLower();
            const qsizetype length = char_length(t);
            terms.push_back({std::move(t), std::move(lower), length});
        }
    }
    std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
        if (a.length != b.length) return a.length < b.length;
        return a.lower < b.lower;
    });
    std::vector<const Term*> taken;
    qsizetype total = 0;
    for (const Term& t : terms) {
        const qsizetype cost = t.length + (taken.empty() ? 0 : 2);
        if (total + cost > budget) continue;
        total += cost;
        taken.push_back(&t);
    }
    std::stable_sort(taken.begin(), taken.end(), [](const Term* a, const Term* b) { return a->lower < b->lower; });
    QString out;
    for (const Term* t : taken) {
        if (!out.isEmpty()) out += QStringLiteral(", ");
        out += t->text;
    }
    return out.toStdString();
}

// --------------------------------------------------------------- matching

std::shared_ptr<const DictationDictionary::Matcher> DictationDictionary::matcher() const {
    struct Row {
        std::string trigger;
        std::string replacement;
    };
    std::vector<Row> rows;
    std::uint64_t generation = 0;
    {
        std::lock_guard lk(mu_);
        if (matcher_built_) return matcher_;
        generation = generation_;
        for (const DictEntry& e : rows_)
            if (e.enabled && e.expands() && !trim(e.trigger).empty()) rows.push_back({e.trigger, e.replacement});
    }
    // Compiled outside the lock: with a couple of hundred rows the compile
    // takes tens of milliseconds, and the speech worker's priming terms and
    // the window's edits must not wait for it.
    std::shared_ptr<const Matcher> built;
    if (!rows.empty()) {
        // Longest trigger first: "my work email" is tried before "my email"
        // at the same place.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return char_count(a.trigger) > char_count(b.trigger); });
        auto m = std::make_shared<Matcher>();
        QString alternation;
        for (const Row& row : rows) {
            const QString trigger = qs(row.trigger).simplified();
            QString pattern;
            for (const QString& word : trigger.split(u' ', Qt::SkipEmptyParts)) {
                if (!pattern.isEmpty()) pattern += QStringLiteral(R"(\s+)");
                pattern += QRegularExpression::escape(word);
            }
            if (!alternation.isEmpty()) alternation += u'|';
            alternation += pattern;
            m->lookup.try_emplace(trigger.toCaseFolded(), row.replacement);
        }
        // Fenced by its neighbours, not by a word boundary: a trigger may
        // begin or end with punctuation.  No capture groups; the hit's row is
        // found by its normalised text.
        m->re = QRegularExpression(QStringLiteral(R"((?<!\w)(?:)") + alternation + QStringLiteral(R"()(?!\w))"),
                                   kUnicode | QRegularExpression::CaseInsensitiveOption);
        if (m->re.isValid()) {
            m->re.optimize();
            built = std::move(m);
        } else {
            log::warningf(kMatcherInvalid, static_cast<int>(rows.size()));
        }
    }
    std::lock_guard lk(mu_);
    // Kept unless a change came in meanwhile (its rows need a new one).
    if (generation == generation_ && !matcher_built_) {
        matcher_ = built;
        matcher_built_ = true;
    }
    return built;
}

Substitution DictationDictionary::apply(std::string_view text) const {
    Substitution out;
    out.text = std::string(text);
    if (text.empty()) return out;
    const std::shared_ptr<const Matcher> m = matcher();
    if (!m) return out;
    // A copy of our own: the compiled pattern is shared, the matching state
    // is not, so another thread may match at the same time.
    const QRegularExpression re = m->re;
    const QString s = qs(text);
    QString masked;
    qsizetype last = 0;
    int slot = 0;
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch hit = it.next();
        if (slot == 0) masked.reserve(s.size() + 16);
        masked += QStringView(s).mid(last, hit.capturedStart() - last);
        ++slot;
        masked += QLatin1String(MASK_PREFIX.data(), static_cast<qsizetype>(MASK_PREFIX.size()));
        masked += QString::number(slot);
        const auto found = m->lookup.find(normalized(hit.captured()));
        out.values.emplace(slot, found != m->lookup.end() ? found->second : std::string());
        last = hit.capturedEnd();
    }
    if (slot == 0) return out;
    masked += QStringView(s).mid(last);
    out.text = masked.toStdString();
    out.hits = slot;
    QString rest = masked;
    rest.replace(slot_token(), QStringLiteral(" "));
    out.fully_resolved = !word_char().match(rest).hasMatch();
    return out;
}

}  // namespace orvane
