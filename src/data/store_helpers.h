// Small things several stores of this folder do alike, written once so that
// the store files can share a translation unit without two copies of them
// meeting there.
#pragma once

#include <QDate>
#include <QString>
#include <QUuid>
#include <cmath>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/text.h"

namespace orvane {

// A new record's id: a random UUID without braces.
inline std::string fresh_id() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The remainder of v / m in 0..m-1, for a negative v too.
inline long long floor_mod(long long v, long long m) { return ((v % m) + m) % m; }

// A stored text; anything else reads as empty.
inline std::string text_of(const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// Trimmed and in ASCII lower case, as titles and statuses are compared.
inline std::string lower_stripped(std::string_view s) { return to_lower_ascii(trim(s)); }

// Lower case beyond ASCII too (UTF-8 in and out).
inline std::string unicode_lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

// The day of a "YYYY-MM-DD" text; an invalid date for anything else.
inline QDate date_of(std::string_view day) {
    return QDate::fromString(QString::fromUtf8(day.data(), static_cast<qsizetype>(day.size())), Qt::ISODate);
}

// Replaces every number JSON cannot hold (NaN, infinity) by its text form,
// so the file and the signals carry the same value instead of a null.
inline void finite_only(json& v) {
    if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        const double d = v.get<double>();
        v = std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
    } else if (v.is_structured()) {
        for (json& x : v) finite_only(x);
    }
}

// A time under `key`: the number, or "nan", "inf", "-inf" for what JSON
// cannot hold.
inline void write_time(JsonWriter& w, std::string_view key, double d) {
    w.key(key);
    if (std::isfinite(d)) w.value(d);
    else w.value(std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
}

}  // namespace orvane
