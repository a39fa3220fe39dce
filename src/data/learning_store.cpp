#include "data/learning_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/clock.h"
#include "core/config_manager.h"
#include "core/caught.h"
#include "core/json_parse.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/rounding.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/conflict_copy.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

constexpr std::string_view kLearningUnreadable =
    "Learning store unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kLearningSaveFailed =
    "Learning store: saving learning.json failed (%s); keeping the data in memory";
constexpr std::string_view kLearningNotSetAside =
    "Learning store: learning.json could not be set aside; it is left as it is and changes are kept in memory "
    "only for this run";
constexpr std::string_view kLearningReadOnly = "Learning store: %s; changes are kept in memory only for this run";

std::string today_local() { return local_now().date().toString(Qt::ISODate).toStdString(); }

bool ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text trimmed, without allocating when it has nothing to trim at
// either end (the usual case); otherwise the trimmed copy goes in `scratch`.
std::string_view trimmed_view(std::string_view s, std::string& scratch) {
    if (s.empty()) return s;
    const auto f = static_cast<unsigned char>(s.front());
    const auto b = static_cast<unsigned char>(s.back());
    if (f < 0x80 && b < 0x80 && !ascii_space(f) && !ascii_space(b)) return s;
    scratch = trim(s);
    return scratch;
}

std::string clean_text(std::string_view s, std::size_t max_chars) { return cut_chars(trim(s), max_chars); }

// The load-time tidy of older cards: no sound references, no blank lines.
std::string tidy_card_text(const std::string& text) {
    const std::string stripped = strip_media_tags(text);
    std::string out;
    std::size_t start = 0;
    while (start <= stripped.size()) {
        std::size_t end = stripped.find('\n', start);
        if (end == std::string::npos) end = stripped.size();
        const std::string_view line(stripped.data() + start, end - start);
        if (!trim(line).empty()) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        start = end + 1;
    }
    return trim(out);
}

// A number JSON cannot hold (NaN, infinity) as its text form.
const char* non_finite_text(double d) { return std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity"); }

json card_number_json(double d) { return std::isfinite(d) ? json(d) : json(non_finite_text(d)); }

// Streams a record like core's RecordStreamer, except that a number JSON
// cannot hold is written as its text form rather than as null.
class CardStreamer {
public:
    explicit CardStreamer(JsonWriter& w) : w_(w), plain_(w) {}
    template <class V>
    CardStreamer& operator()(std::string_view k, const V& v) {
        if constexpr (std::is_same_v<V, double>) {
            if (!std::isfinite(v)) {
                w_.field(k, non_finite_text(v));
                return *this;
            }
        }
        plain_(k, v);
        return *this;
    }

private:
    JsonWriter& w_;
    RecordStreamer plain_;
};

// Builds a record's mapping with the same rule.
struct CardTree {
    json out = json::object();
    template <class V>
    CardTree& operator()(std::string_view k, const V& v) {
        if constexpr (std::is_same_v<V, double>) out[std::string(k)] = card_number_json(v);
        else out[std::string(k)] = v;
        return *this;
    }
};

template <class R>
void write_card_record(JsonWriter& w, const R& record) {
    w.begin_object();
    CardStreamer s(w);
    const_cast<R&>(record).fields(s);
    w.end_object();
}

struct TombstoneFields {
    std::string id;
    double deleted_at = 0.0;
    template <class F>
    void fields(F& f) {
        f("id", id)("deleted_at", deleted_at);
    }
};

void write_learning_tombstone(JsonWriter& w, const LearningTombstone& t) {
    TombstoneFields f{t.id, t.deleted_at};
    write_card_record(w, f);
}

}  // namespace

// --------------------------------------------------------------- helpers

std::string deck_label(std::string_view name) {
    std::string t = trim(name);
    if (t == MANUAL_DECK) return std::string(MANUAL_DECK_LABEL);
    return t;
}

std::string strip_media_tags(std::string_view text) {
    static const QRegularExpression re(QStringLiteral(R"(\[(?:sound|anki)\s*:[^\]]*\])"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (text.find('[') == std::string_view::npos) return std::string(text);
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    s.remove(re);
    return s.toStdString();
}

std::string audio_base_name(std::string_view name) {
    const std::string t = trim(name);
    const std::size_t cut = t.find_last_of("/\\");
    std::string base = cut == std::string::npos ? t : t.substr(cut + 1);
    if (base == "." || base == "..") return {};
    return base;
}

// --------------------------------------------------------------- the card

LearningItem::LearningItem() : id(fresh_id()) {
    const double t = orvane::now();
    due_ts = t;
    created_at = t;
    updated_at = t;
}

json LearningItem::to_json() const {
    CardTree tree;
    const_cast<LearningItem*>(this)->fields(tree);
    return std::move(tree.out);
}

LearningItem LearningItem::from_json(const json& j) { return from_mapping<LearningItem>(j); }

// --------------------------------------------------------------- the store

StoreWriter::Options LearningStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = std::string(kLearningSaveFailed);
    o.read_only_warning = std::string(kLearningReadOnly);
    // Always plain text: this file is never encrypted at rest.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

LearningStore::LearningStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        load_locked(fx);
    }
    finish(fx);
}

// The writer, the last member, goes first and writes what is still pending.
LearningStore::~LearningStore() = default;

std::string LearningStore::media_dir() const {
    const QString p = QString::fromStdString(path_);
    const qsizetype cut = std::max(p.lastIndexOf(u'/'), p.lastIndexOf(u'\\'));
    if (cut < 0) return std::string(LEARNING_MEDIA_FOLDER);
    return p.left(cut + 1).toStdString() + std::string(LEARNING_MEDIA_FOLDER);
}

std::string LearningStore::resolve_audio(std::string_view name) const {
    const std::string base = audio_base_name(name);
    if (base.empty()) return {};
    const std::string full = media_dir() + "/" + base;
    const QFileInfo info(QString::fromStdString(full));
    return info.isFile() ? full : std::string();
}

void LearningStore::load_locked(Effects& fx) {
    const StoreFile file = read_store_file(path_);
    if (file.state == FileState::Missing) return;
    bool tidied = false;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        std::vector<LearningItem> items =
            records_of<LearningItem>(records_member(data, "items", json::value_t::array), LearningItem::from_json);
        note_unknown_members(data, {"items", "daily", "tombstones"});
        std::vector<LearningTombstone> tombs;
        if (const auto it = data.find("tombstones"); it != data.end() && !it->is_null()) {
            if (!it->is_array()) note_left_out();
            else
                for (const json& v : *it) {
                    if (!v.is_object()) {
                        note_left_out();
                        continue;
                    }
                    note_unknown_members(v, {"id", "deleted_at"});
                    LearningTombstone t;
                    t.id = get_str(v, "id");
                    t.deleted_at = get_num(v, "deleted_at");
                    if (!t.id.empty()) tombs.push_back(std::move(t));
                    else note_left_out();
                }
        }
        LearningDaily daily;
        if (const auto it = data.find("daily"); it != data.end() && !it->is_null()) {
            if (!it->is_object()) note_left_out();
            else {
                note_unknown_members(*it, {"date", "new", "reviews"});
                daily.date = get_str(*it, "date");
                daily.fresh = get_int(*it, "new");
                daily.reviews = get_int(*it, "reviews");
            }
        }
        items_ = std::move(items);
        tombstones_ = std::move(tombs);
        daily_ = std::move(daily);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        log::warningf(kLearningUnreadable, e.what());
        // When it cannot be moved aside, the writer keeps it as it is.
        writer_.set_aside_unreadable(std::string(kLearningNotSetAside));
        items_.clear();
        tombstones_.clear();
        daily_ = {};
        return;
    }
    try {
        for (LearningItem& card : items_) {
            std::string front = tidy_card_text(card.front);
            std::string back = tidy_card_text(card.back);
            if (front != card.front || back != card.back) {
                card.front = std::move(front);
                card.back = std::move(back);
                tidied = true;
            }
        }
    } catch (...) {
        // A card the tidy cannot handle keeps its text as read.
        log_caught("learning_store: tidy_card_text");
    }
    if (tidied) save_locked(fx);
}

std::string LearningStore::write_document_locked() const {
    std::string text;
    text.reserve(items_.size() * 420 + 256);
    JsonWriter w(text, 2);
    w.begin_object();
    w.key("items");
    w.begin_array();
    for (const LearningItem& card : items_) write_card_record(w, card);
    w.end_array();
    w.key("daily");
    w.begin_object();
    w.field("date", daily_.date);
    w.field("new", daily_.fresh);
    w.field("reviews", daily_.reviews);
    w.end_object();
    w.key("tombstones");
    w.begin_array();
    for (const LearningTombstone& t : tombstones_) write_learning_tombstone(w, t);
    w.end_array();
    w.end_object();
    return text;
}

std::string LearningStore::document_text() const {
    std::lock_guard lk(mu_);
    return write_document_locked();
}

void LearningStore::save_locked(Effects& fx) {
    // The file is written on the writer's thread from a snapshot taken under
    // the lock then; a failed write is logged there and tried again, the
    // change staying in memory.
    writer_.changed(SaveUrgency::Soon);
    fx.saved = true;
}

void LearningStore::save() {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        save_locked(fx);
    }
    finish(fx);
    writer_.flush();
}

void LearningStore::flush() { writer_.flush(); }

void LearningStore::finish(Effects& fx) {
    if (fx.saved) notify_sync_listeners();
    for (const json& c : fx.added) emit item_added(c);
    for (const json& c : fx.updated) emit item_updated(c);
    for (const std::string& id : fx.removed) emit item_removed(QString::fromStdString(id));
    if (fx.bulk) emit items_changed();
}

void LearningStore::roll_daily_locked() {
    std::string today = today_local();
    if (daily_.date != today) daily_ = {std::move(today), 0, 0};
}

void LearningStore::record_tombstone_locked(const std::string& id, double deleted_at) {
    tombstones_.push_back({id, deleted_at});
    if (tombstones_.size() > LEARNING_MAX_TOMBSTONES)
        tombstones_.erase(tombstones_.begin(),
                          tombstones_.begin() + static_cast<std::ptrdiff_t>(tombstones_.size() - LEARNING_MAX_TOMBSTONES));
}

void LearningStore::apply_cap_locked() {
    if (items_.size() <= LEARNING_MAX_ITEMS) return;
    const std::size_t drop = items_.size() - LEARNING_MAX_ITEMS;
    // Dropped cards get a tombstone so another device does not send them back.
    const double t = orvane::now();
    for (std::size_t i = 0; i < drop; ++i) record_tombstone_locked(items_[i].id, t);
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(drop));
}

LearningItem* LearningStore::find_locked(std::string_view id) {
    for (LearningItem& c : items_)
        if (c.id == id) return &c;
    return nullptr;
}

const LearningItem* LearningStore::find_locked(std::string_view id) const {
    return const_cast<LearningStore*>(this)->find_locked(id);
}

// --------------------------------------------------------------- reading

std::vector<LearningItem> LearningStore::all() const {
    std::lock_guard lk(mu_);
    return items_;
}

std::optional<LearningItem> LearningStore::get(std::string_view id) const {
    std::lock_guard lk(mu_);
    if (const LearningItem* c = find_locked(id)) return *c;
    return std::nullopt;
}

std::vector<std::string> LearningStore::decks() const {
    std::vector<std::string> out;
    {
        std::lock_guard lk(mu_);
        std::string scratch;
        for (const LearningItem& c : items_) {
            const std::string_view d = trimmed_view(c.deck, scratch);
            if (!d.empty() && std::find(out.begin(), out.end(), d) == out.end()) out.emplace_back(d);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<LearningItem> LearningStore::due(std::optional<double> now) const {
    const double t = now ? *now : orvane::now();
    std::lock_guard lk(mu_);
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].suspended && items_[i].due_ts <= t) picked.push_back(i);
    std::stable_sort(picked.begin(), picked.end(),
                     [&](std::size_t a, std::size_t b) { return items_[a].due_ts < items_[b].due_ts; });
    std::vector<LearningItem> out;
    out.reserve(picked.size());
    for (std::size_t i : picked) out.push_back(items_[i]);
    return out;
}

std::optional<LearningItem> LearningStore::next_due(double now, int new_per_day, int max_reviews_per_day) {
    return next_due(now, {}, new_per_day, max_reviews_per_day);
}

std::optional<LearningItem> LearningStore::next_due(double now, const ConfigManager& config) {
    std::vector<std::string> decks;
    const json listed = settings::learning_ambient_decks.get(config);
    if (listed.is_array())
        for (const json& d : listed)
            if (d.is_string()) decks.push_back(d.get<std::string>());
    return next_due(now, decks, settings::learning_new_per_day.get(config),
                    settings::learning_max_reviews_per_day.get(config));
}

std::optional<LearningItem> LearningStore::next_due(double now, const std::vector<std::string>& decks,
                                                    int new_per_day, int max_reviews_per_day) {
    std::vector<std::string> wanted;
    for (const std::string& d : decks) {
        std::string t = trim(d);
        if (!t.empty()) wanted.push_back(std::move(t));
    }
    const bool scoped = !decks.empty();
    std::lock_guard lk(mu_);
    roll_daily_locked();
    if (max_reviews_per_day > 0 && daily_.reviews >= max_reviews_per_day) return std::nullopt;
    if (scoped && wanted.empty()) return std::nullopt;

    std::string scratch;
    auto in_scope = [&](const LearningItem& c) {
        if (c.suspended) return false;
        if (!scoped) return true;
        const std::string_view d = trimmed_view(c.deck, scratch);
        return std::find(wanted.begin(), wanted.end(), d) != wanted.end();
    };

    const LearningItem* review = nullptr;
    const LearningItem* fresh = nullptr;
    const bool may_introduce = daily_.fresh < new_per_day;
    for (const LearningItem& c : items_) {
        if (c.due_ts > now || !in_scope(c)) continue;
        if (c.review_count > 0) {
            if (!review || c.due_ts < review->due_ts) review = &c;
        } else if (may_introduce && !review) {
            if (!fresh || c.created_at < fresh->created_at) fresh = &c;
        }
    }
    if (review) return *review;
    if (fresh) return *fresh;
    return std::nullopt;
}

LearningCounts LearningStore::counts(std::optional<double> now) const {
    const double t = now ? *now : orvane::now();
    std::lock_guard lk(mu_);
    LearningCounts out;
    out.total = items_.size();
    for (const LearningItem& c : items_) {
        if (!c.suspended && c.due_ts <= t) ++out.due;
        if (c.review_count == 0) ++out.fresh;
    }
    return out;
}

LearningDaily LearningStore::daily_counts() {
    std::lock_guard lk(mu_);
    roll_daily_locked();
    return daily_;
}

std::vector<LearningTombstone> LearningStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

std::size_t LearningStore::room() const {
    std::lock_guard lk(mu_);
    return items_.size() >= LEARNING_MAX_ITEMS ? 0 : LEARNING_MAX_ITEMS - items_.size();
}

// --------------------------------------------------------------- changes

std::optional<LearningItem> LearningStore::add(std::string_view front, std::string_view back, std::string_view deck,
                                               std::string_view audio_front, std::string_view audio_back) {
    LearningItem card;
    card.front = clean_text(front, LEARNING_FRONT_CHARS);
    card.back = clean_text(back, LEARNING_BACK_CHARS);
    card.deck = clean_text(deck, LEARNING_DECK_CHARS);
    card.audio_front = audio_base_name(audio_front);
    card.audio_back = audio_base_name(audio_back);
    if (card.front.empty() && card.audio_front.empty()) return std::nullopt;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        items_.push_back(card);
        apply_cap_locked();
        save_locked(fx);
    }
    fx.added.push_back(card.to_json());
    finish(fx);
    return card;
}

std::size_t LearningStore::add_many(const std::vector<json>& cards, std::string_view deck) {
    const std::string deck_name = clean_text(deck, LEARNING_DECK_CHARS);
    std::vector<LearningItem> fresh;
    fresh.reserve(cards.size());
    for (const json& c : cards) {
        std::string front, back, audio_front, audio_back;
        if (c.is_object()) {
            front = get_str(c, "front");
            back = get_str(c, "back");
            audio_front = get_str(c, "audio_front");
            audio_back = get_str(c, "audio_back");
        } else if (c.is_array() && c.size() == 2 && c[0].is_string() && c[1].is_string()) {
            front = c[0].get<std::string>();
            back = c[1].get<std::string>();
        } else {
            continue;
        }
        LearningItem card;
        card.front = clean_text(front, LEARNING_FRONT_CHARS);
        card.back = clean_text(back, LEARNING_BACK_CHARS);
        card.deck = deck_name;
        card.audio_front = audio_base_name(audio_front);
        card.audio_back = audio_base_name(audio_back);
        if (card.front.empty() && card.audio_front.empty()) continue;
        fresh.push_back(std::move(card));
    }
    if (fresh.empty()) return 0;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        items_.insert(items_.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        apply_cap_locked();
        save_locked(fx);
    }
    fx.bulk = true;
    finish(fx);
    return fresh.size();
}

std::optional<LearningItem> LearningStore::grade(std::string_view id, int quality, std::optional<double> now) {
    const int q = std::clamp(quality, 0, 5);
    const double t = now ? *now : orvane::now();
    std::optional<LearningItem> out;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        LearningItem* c = find_locked(id);
        if (!c) return std::nullopt;
        roll_daily_locked();
        daily_.reviews += 1;
        if (c->review_count == 0) daily_.fresh += 1;
        if (q < 3) {
            c->repetitions = 0;
            c->interval_days = 0.0;
            c->due_ts = t + LEARNING_AGAIN_RELEARN_SECONDS;
        } else {
            if (c->repetitions == 0) c->interval_days = 1.0;
            else if (c->repetitions == 1) c->interval_days = 6.0;
            else c->interval_days = round_half_even(c->interval_days * c->ease, 2);
            c->repetitions += 1;
            c->due_ts = t + c->interval_days * LEARNING_DAY_SECONDS;
        }
        const int miss = 5 - q;
        c->ease = std::max(LEARNING_MIN_EASE, c->ease + (0.1 - miss * (0.08 + miss * 0.02)));
        c->last_reviewed_ts = t;
        c->review_count += 1;
        c->updated_at = orvane::now();
        out = *c;
        save_locked(fx);
    }
    fx.updated.push_back(out->to_json());
    finish(fx);
    return out;
}

void LearningStore::update_text(std::string_view id, std::string_view front, std::string_view back) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        LearningItem* c = find_locked(id);
        if (!c) return;
        c->front = clean_text(front, LEARNING_FRONT_CHARS);
        c->back = clean_text(back, LEARNING_BACK_CHARS);
        c->updated_at = orvane::now();
        fx.updated.push_back(c->to_json());
        save_locked(fx);
    }
    finish(fx);
}

void LearningStore::set_suspended(std::string_view id, bool on) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        LearningItem* c = find_locked(id);
        if (!c) return;
        c->suspended = on;
        c->updated_at = orvane::now();
        fx.updated.push_back(c->to_json());
        save_locked(fx);
    }
    finish(fx);
}

bool LearningStore::remove(std::string_view id) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto gone = std::erase_if(items_, [&](const LearningItem& c) { return c.id == id; });
        if (gone == 0) return false;
        record_tombstone_locked(std::string(id), orvane::now());
        save_locked(fx);
    }
    fx.removed.emplace_back(id);
    finish(fx);
    return true;
}

std::size_t LearningStore::delete_deck(std::string_view deck) {
    const std::string name = trim(deck);
    if (name.empty()) return 0;
    std::size_t gone = 0;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const double t = orvane::now();
        std::string scratch;
        std::vector<LearningItem> kept;
        kept.reserve(items_.size());
        for (LearningItem& c : items_) {
            if (trimmed_view(c.deck, scratch) == name) {
                record_tombstone_locked(c.id, t);
                ++gone;
            } else {
                kept.push_back(std::move(c));
            }
        }
        items_ = std::move(kept);
        if (gone == 0) return 0;
        save_locked(fx);
    }
    fx.bulk = true;
    finish(fx);
    return gone;
}

void LearningStore::record_tombstone(std::string_view id, std::optional<double> deleted_at) {
    std::lock_guard lk(mu_);
    record_tombstone_locked(std::string(id), deleted_at ? *deleted_at : orvane::now());
}

// --------------------------------------------------------------- sync

bool LearningStore::sync_upsert(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return false;
    LearningItem incoming;
    try {
        incoming = LearningItem::from_json(payload);
    } catch (const std::exception&) {
        return false;
    }
    incoming.id = id;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        std::erase_if(tombstones_, [&](const LearningTombstone& t) { return t.id == id; });
        if (LearningItem* c = find_locked(id)) {
            if (*c == incoming) return false;
            *c = incoming;
            fx.updated.push_back(incoming.to_json());
        } else {
            items_.push_back(incoming);
            fx.added.push_back(incoming.to_json());
        }
        save_locked(fx);
    }
    finish(fx);
    return true;
}

bool LearningStore::sync_delete(std::string_view raw_id, double deleted_at) {
    const std::string id = trim(raw_id);
    if (id.empty()) return false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const auto gone = std::erase_if(items_, [&](const LearningItem& c) { return c.id == id; });
        const bool known =
            std::any_of(tombstones_.begin(), tombstones_.end(), [&](const LearningTombstone& t) { return t.id == id; });
        if (!known) record_tombstone_locked(id, deleted_at != 0.0 ? deleted_at : orvane::now());
        if (gone == 0 && known) return false;
        save_locked(fx);
        if (gone > 0) fx.removed.push_back(id);
    }
    finish(fx);
    return true;
}

std::optional<std::string> LearningStore::sync_conflict_copy(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return std::nullopt;
    LearningItem copy;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const LearningItem* local = find_locked(id);
        if (!local) return std::nullopt;
        if (!texts_differ(local->to_json(), payload, {CARD_TEXT_FIELDS[0], CARD_TEXT_FIELDS[1], CARD_TEXT_FIELDS[2]}))
            return std::nullopt;
        const std::string new_id = copy.id;
        const double t = copy.updated_at;
        copy = *local;
        copy.id = new_id;
        copy.updated_at = t;
        copy.front = clean_text(conflict_label() + " " + local->front, LEARNING_FRONT_CHARS);
        copy.suspended = true;
        items_.push_back(copy);
        save_locked(fx);
    }
    fx.added.push_back(copy.to_json());
    finish(fx);
    return copy.id;
}

bool LearningStore::stamp(std::string_view id, double updated_at, std::optional<double> expected) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        LearningItem* c = find_locked(id);
        if (!c || (expected && c->updated_at != *expected)) return false;
        c->updated_at = updated_at;
        save_locked(fx);
    }
    finish(fx);
    return true;
}

}  // namespace orvane
