#include "gui/theme/chevrons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <map>
#include <stdexcept>
#include <tuple>

#include "core/caught.h"

namespace orvane::gui::theme::chevrons {

namespace {

using Key = std::tuple<QString, QString, int>;

std::map<Key, QString>& memo() {
    static std::map<Key, QString> m;
    return m;
}

QString safe(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (!(c.isLetterOrNumber() && c.unicode() < 128)) c = QLatin1Char('_');
    return out;
}

// The folder, made private to this user: created 0700 when missing, and
// refused when someone else owns it or others may write into it.
bool private_folder(const QString& path) {
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path)) return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink()) return false;
    if (info.permissions() & (QFile::WriteGroup | QFile::WriteOther)) return false;
    // What this process creates is ours: the folder must have the same owner.
    QTemporaryFile probe(path + QStringLiteral("/.owner-XXXXXX"));
    if (!probe.open()) return false;
    return QFileInfo(probe.fileName()).ownerId() == info.ownerId();
}

bool save_png(const QImage& image, const QString& path) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&out, "PNG")) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

}  // namespace

QString cache_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/orvane-ui");
}

QString file_name(const QString& direction, const QString& color, int size, int scale) {
    const QString base = QStringLiteral("chevron%1-%2-%3-%4").arg(REVISION).arg(direction, safe(color)).arg(size);
    return scale == 2 ? base + QStringLiteral("@2x.png") : base + QStringLiteral(".png");
}

QImage draw(const QString& direction, const QString& color, int size, int scale) {
    QImage img(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen{QColor(color)};
    pen.setWidthF(1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double left = 1.6, right = size - 1.6, middle = size / 2.0;
    const double near = middle - 1.5, far = middle + 1.5;
    QPolygonF line;
    if (direction == QStringLiteral("down"))
        line << QPointF(left, near) << QPointF(middle, far) << QPointF(right, near);
    else if (direction == QStringLiteral("right"))
        line << QPointF(near, left) << QPointF(far, middle) << QPointF(near, right);
    else
        line << QPointF(left, far) << QPointF(middle, near) << QPointF(right, far);
    p.drawPolyline(line);
    p.end();
    return img;
}

QString chevron_url(const QString& direction, const QString& color, int size) {
    if (direction != QStringLiteral("up") && direction != QStringLiteral("down") && direction != QStringLiteral("right"))
        throw std::invalid_argument("chevron direction must be up, down or right");
    const Key key{direction, color, size};
    if (auto it = memo().find(key); it != memo().end()) return it->second;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};

    QString answer;
    try {
        const QString folder = cache_folder();
        if (private_folder(folder)) {
            bool ok = true;
            for (int scale : {1, 2}) {
                const QString path = folder + QLatin1Char('/') + file_name(direction, color, size, scale);
                if (QFileInfo::exists(path)) continue;
                if (!save_png(draw(direction, color, size, scale), path)) {
                    ok = false;
                    break;
                }
            }
            if (ok) answer = QDir::fromNativeSeparators(folder + QLatin1Char('/') + file_name(direction, color, size, 1));
        }
    } catch (...) {
        log_caught("chevrons: chevron_url");
        answer.clear();
    }
    memo()[key] = answer;
    return answer;
}

void forget() { memo().clear(); }

}  // namespace orvane::gui::theme::chevrons
