#include "data/store_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace orvane::store_io {

namespace {
constexpr char kMagic[] = "ORVANE-ENC1\n";
constexpr std::size_t kMagicLen = 12;
}  // namespace

ReadResult read(const std::string& path) {
    ReadResult r;
    QFile f(QString::fromStdString(path));
    if (!f.exists()) return r;
    r.exists = true;
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith(QByteArray(kMagic, kMagicLen))) {
        // Encrypted at rest; opening it is the store-file layer's job.
        r.undecryptable = true;
        return r;
    }
    r.text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return r;
}

void write_atomic(const std::string& path, const std::string& text) {
    const QString qpath = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(qpath).absolutePath());
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(std::string("open: ") + std::strerror(errno));
    std::size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw std::runtime_error(std::string("write: ") + std::strerror(e));
        }
        off += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error(std::string("close: ") + std::strerror(e));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error(std::string("rename: ") + std::strerror(e));
    }
}

void set_aside(const std::string& path, const std::string& suffix) {
    const QString from = QString::fromStdString(path);
    const QString to = QString::fromStdString(path + suffix);
    QFile::remove(to);
    QFile::rename(from, to);
}

std::string set_aside_undecryptable(const std::string& path) {
    std::string to = path + ".undecryptable";
    for (int n = 1; QFile::exists(QString::fromStdString(to)); ++n)
        to = path + ".undecryptable." + std::to_string(n);
    if (!QFile::rename(QString::fromStdString(path), QString::fromStdString(to))) return {};
    return to;
}

}  // namespace orvane::store_io
