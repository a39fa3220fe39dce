// Points a whole-program run's first config.json at a loopback backend
// before the program starts: the entries that bring a fake backend write
// its address into the data root the run's script made.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

#include "core/json.h"

namespace orvane::test {

// Sets `zuveve_backend_url` in <root>/config.json; false when the file
// cannot be read as an object or written back.
inline bool point_config_at(const std::string& root, const std::string& url) {
    const QString path = QString::fromStdString(root + "/config.json");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    json doc = json::parse(in.readAll().toStdString(), nullptr, false);
    in.close();
    if (!doc.is_object()) return false;
    doc["zuveve_backend_url"] = url;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    out.write(QByteArray::fromStdString(doc.dump(2)));
    return true;
}

}  // namespace orvane::test
