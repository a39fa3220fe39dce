#include "core/synced_write.h"

#include <QFile>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace orvane {

void write_file_synced(const QString& path, const std::string& text) {
    constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        throw std::runtime_error(out.errorString().toStdString());
    // A file left from before keeps its old mode on open; tighten it first.
    out.setPermissions(kOwnerOnly);
    const auto size = static_cast<qint64>(text.size());
    if (out.write(text.data(), size) != size || !out.flush())
        throw std::runtime_error(out.errorString().toStdString());
#ifdef _WIN32
    const bool synced = _commit(out.handle()) == 0;
#else
    const bool synced = ::fsync(out.handle()) == 0;
#endif
    if (!synced) throw std::runtime_error("could not force the data to disk");
    out.close();
    if (out.error() != QFileDevice::NoError) throw std::runtime_error(out.errorString().toStdString());
}

void replace_file(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec) throw std::runtime_error(ec.message());
}

}  // namespace orvane
