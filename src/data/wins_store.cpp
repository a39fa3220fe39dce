#include "data/wins_store.h"

#include <QDate>
#include <algorithm>
#include <stdexcept>

#include "core/clock.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/store_files.h"
#include "core/text.h"
#include "core/time_text.h"
#include "data/small_store.h"

namespace orvane {

namespace {

constexpr std::string_view kWinsUnreadable = "Wins data unreadable (%s); backing up to .bad";

std::string days_before_today(int days) {
    return local_now().date().addDays(-days).toString(Qt::ISODate).toStdString();
}

void sort_wins_newest_first(std::vector<Win>& wins) {
    std::stable_sort(wins.begin(), wins.end(), [](const Win& a, const Win& b) {
        if (a.date != b.date) return a.date > b.date;
        return a.created_at > b.created_at;
    });
}

StoreWriter::Options wins_writer_options() {
    StoreWriter::Options o;
    o.failure_warning = "Wins: saving wins.json failed (%s); keeping the wins in memory";
    // Always plain text, forced to disk.
    o.write = [](const std::string& path, std::string_view text) { write_file_atomic(path, text); };
    return o;
}

}  // namespace

json Win::to_json() const { return record_to_json(*this); }

Win Win::from_json(const json& j) {
    Win w = from_mapping<Win>(j);
    if (w.id.empty()) w.id = new_uuid4();
    return w;
}

WinsStore::WinsStore(std::string path, QObject* parent)
    : QObject(parent),
      path_(std::move(path)),
      writer_(
          path_, [this] { return document_text(); }, wins_writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

WinsStore::~WinsStore() { writer_.flush(); }

void WinsStore::load_locked() {
    const LeftOutWatch left_out;  // from the parse on: a key written twice
    const auto data = read_store_object(writer_, kWinsUnreadable);
    if (!data) return;
    try {
        std::vector<Win> wins = records_of<Win>(records_member(*data, "wins", json::value_t::array), Win::from_json);
        note_unknown_members(*data, {"wins", "tombstones"});
        // The retention runs once, here: a win ages out only at a start.
        const std::string cutoff = days_before_today(WINS_KEEP_DAYS);
        const std::size_t before = wins.size();
        std::erase_if(wins, [&](const Win& w) { return aged_out(w.date, cutoff); });
        wins_ = std::move(wins);
        tombstones_ = tombstones_from(*data);
        if (left_out.any()) writer_.keep_copy_before_next_write();
        if (wins_.size() != before) writer_.changed(SaveUrgency::Soon);
    } catch (const std::exception& e) {
        set_aside_damaged(writer_, kWinsUnreadable, e.what());
        wins_.clear();
        tombstones_.clear();
    }
}

std::string WinsStore::document_text() const {
    std::lock_guard lk(mu_);
    json doc = json::object();
    json list = json::array();
    for (const Win& w : wins_) list.push_back(w.to_json());
    doc["wins"] = std::move(list);
    doc["tombstones"] = tombstones_to_json(tombstones_);
    return doc.dump(2);
}

std::optional<Win> WinsStore::add(std::string_view text, std::string_view source, std::string_view date) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    Win w;
    w.text = cut_chars(t, WIN_MAX_CHARS);
    if (!date.empty()) w.date = std::string(date);
    if (!source.empty()) w.source = std::string(source);
    {
        std::lock_guard lk(mu_);
        wins_.push_back(w);
        writer_.changed(SaveUrgency::Soon);
    }
    emit changed();
    return w;
}

bool WinsStore::remove(std::string_view id) {
    {
        std::lock_guard lk(mu_);
        if (std::erase_if(wins_, [&](const Win& w) { return w.id == id; }) == 0) return false;
        add_tombstone(tombstones_, id, WINS_KEEP_TOMBSTONES);
        writer_.changed(SaveUrgency::Soon);
    }
    emit changed();
    return true;
}

std::vector<Win> WinsStore::today() const {
    const std::string day = today_str();
    std::lock_guard lk(mu_);
    std::vector<Win> out;
    for (const Win& w : wins_)
        if (w.date == day) out.push_back(w);
    return out;
}

std::vector<Win> WinsStore::recent(int days) const {
    const std::string cutoff = days_before_today(std::max(days, 1) - 1);
    std::vector<Win> out;
    {
        std::lock_guard lk(mu_);
        for (const Win& w : wins_)
            if (w.date >= cutoff) out.push_back(w);
    }
    sort_wins_newest_first(out);
    return out;
}

std::vector<Win> WinsStore::all() const {
    std::vector<Win> out;
    {
        std::lock_guard lk(mu_);
        out = wins_;
    }
    sort_wins_newest_first(out);
    return out;
}

std::size_t WinsStore::count() const {
    std::lock_guard lk(mu_);
    return wins_.size();
}

std::vector<Tombstone> WinsStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

void WinsStore::record_tombstone(std::string_view id) {
    std::lock_guard lk(mu_);
    add_tombstone(tombstones_, id, WINS_KEEP_TOMBSTONES);
    writer_.changed(SaveUrgency::Soon);
}

void WinsStore::flush() { writer_.flush(); }

}  // namespace orvane
