// Small reads the planning engine, its brief and its service share: days
// written as ISO dates, text fields of stored records, and the id a log
// line shows.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane::planning {

// An ISO date (yyyy-MM-dd); invalid when it does not read as one.
inline QDate date_of(std::string_view day) {
    return QDate::fromString(QString::fromUtf8(day.data(), static_cast<qsizetype>(day.size())), Qt::ISODate);
}

inline std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

// A record's text field; "" when the record, the field or its text is missing.
inline std::string str(const json& obj, const char* key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline double epoch_of(const QDateTime& t) { return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0; }

// An id as a log line shows it: "-" for none.
inline std::string log_id(const std::string& id) { return id.empty() ? std::string("-") : id; }

}  // namespace orvane::planning
