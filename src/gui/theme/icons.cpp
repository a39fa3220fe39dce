#include "gui/theme/icons.h"

#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "core/caught.h"
#include "core/rounding.h"
#include "gui/theme/assets.h"
#include "gui/theme/palettes.h"
#include "gui/theme/typography.h"

namespace orvane::gui::theme::icons {

namespace {

using Drawing = std::function<void(QPainter&, double s)>;

QPen icon_pen(const QString& color, double width) {
    QPen pen{QColor(color)};
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPixmap canvas(int size, int scale) {
    QPixmap pm(size * scale, size * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    return pm;
}

// Every icon but the window glyphs and the microphone: the same drawing at
// 1x, 2x and 3x.
QIcon path_icon(const Drawing& draw, const QString& color, int size = 18, double width = 1.6) {
    QIcon icon;
    for (int k = 1; k <= 3; ++k) {
        QPixmap pm = canvas(size, k);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(icon_pen(color, width));
        p.setBrush(Qt::NoBrush);
        draw(p, size);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Straight strokes at 1x only; an entry that is not four numbers is skipped.
QIcon stroke_icon(const std::vector<std::vector<int>>& strokes, const QString& color, int size = 18,
                  double width = 1.6) {
    QPixmap pm = canvas(size, 1);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(icon_pen(color, width));
    for (const auto& s : strokes)
        if (s.size() == 4) p.drawLine(QLineF(s[0], s[1], s[2], s[3]));
    p.end();
    QIcon icon;
    icon.addPixmap(pm);
    return icon;
}

void line(QPainter& p, double x1, double y1, double x2, double y2) { p.drawLine(QLineF(x1, y1, x2, y2)); }
void polyline(QPainter& p, std::initializer_list<QPointF> pts) { p.drawPolyline(QPolygonF(pts)); }
void polygon(QPainter& p, std::initializer_list<QPointF> pts) { p.drawPolygon(QPolygonF(pts)); }
int whole(double v) { return static_cast<int>(v); }

void draw_bell(QPainter& p, double s, bool off) {
    QPainterPath path;
    path.moveTo(0.18 * s, 0.72 * s);
    path.lineTo(0.82 * s, 0.72 * s);
    path.cubicTo(0.72 * s, 0.62 * s, 0.74 * s, 0.5 * s, 0.74 * s, 0.42 * s);
    path.cubicTo(0.74 * s, 0.24 * s, 0.62 * s, 0.14 * s, 0.5 * s, 0.14 * s);
    path.cubicTo(0.38 * s, 0.14 * s, 0.26 * s, 0.24 * s, 0.26 * s, 0.42 * s);
    path.cubicTo(0.26 * s, 0.5 * s, 0.28 * s, 0.62 * s, 0.18 * s, 0.72 * s);
    p.drawPath(path);
    line(p, 0.43 * s, 0.85 * s, 0.57 * s, 0.85 * s);
    if (off) line(p, 0.14 * s, 0.12 * s, 0.86 * s, 0.88 * s);
}

}  // namespace

// ------------------------------------------------------- window glyphs

QIcon make_close_icon(const QString& color, int s) { return stroke_icon({{4, 4, s - 4, s - 4}, {s - 4, 4, 4, s - 4}}, color, s, 1.8); }
QIcon make_minimize_icon(const QString& color, int s) { return stroke_icon({{4, s - 5, s - 4, s - 5}}, color, s, 1.8); }
QIcon make_maximize_icon(const QString& color, int s) {
    return stroke_icon({{4, 4, s - 4, 4}, {s - 4, 4, s - 4, s - 4}, {s - 4, s - 4, 4, s - 4}, {4, s - 4, 4, 4}}, color, s, 1.8);
}

// ------------------------------------------------------- fixed size 18

QIcon icon_overview(const QString& color) {
    return path_icon([](QPainter& p, double s) {
        const double side = (static_cast<int>(s) - 6) / 2;
        for (auto [x, y] : {std::pair{2, 2}, std::pair{2, 10}, std::pair{10, 2}, std::pair{10, 10}})
            p.drawRoundedRect(QRectF(x, y, side, side), 1.5, 1.5);
    }, color, 18, 1.6);
}

QIcon icon_goals(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawEllipse(QRect(2, 2, 14, 14));
        p.drawEllipse(QRect(4, 4, 9, 9));
        p.drawEllipse(QRect(7, 7, 3, 3));
    }, color, 18, 1.5);
}

QIcon icon_roadmap(const QString& color) {
    return path_icon([](QPainter& p, double) {
        polygon(p, {{2, 4.5}, {6.5, 2.5}, {11.5, 4.5}, {16, 2.5}, {16, 13.5}, {11.5, 15.5}, {6.5, 13.5}, {2, 15.5}});
        line(p, 6, 3, 6, 13);
        line(p, 12, 5, 12, 15);
    }, color, 18, 1.4);
}

QIcon icon_notes(const QString& color) {
    return path_icon([](QPainter& p, double) {
        polygon(p, {{4, 2}, {11, 2}, {14.5, 5.5}, {14.5, 16}, {4, 16}});
        polyline(p, {{11, 2}, {11, 5}, {14, 5}});
        for (int y : {8, 11, 13}) line(p, 6, y, 12, y);
    }, color, 18, 1.4);
}

QIcon icon_learning(const QString& color) {
    return path_icon([](QPainter& p, double) {
        QPainterPath path;
        path.moveTo(9, 5);
        path.cubicTo(7, 3.5, 4.5, 3.2, 2, 3.8);
        path.lineTo(2, 14.8);
        path.cubicTo(4.5, 14.2, 7, 14.5, 9, 16);
        path.cubicTo(11, 14.5, 13.5, 14.2, 16, 14.8);
        path.lineTo(16, 3.8);
        path.cubicTo(13.5, 3.2, 11, 3.5, 9, 5);
        p.drawPath(path);
        line(p, 9, 5, 9, 16);
    }, color, 18, 1.4);
}

QIcon icon_calendar(const QString& color) {
    return path_icon([color](QPainter& p, double) {
        p.drawRoundedRect(QRectF(2, 3, 14, 13), 2, 2);
        line(p, 6, 1, 6, 4);
        line(p, 12, 1, 12, 4);
        line(p, 2, 7, 16, 7);
        p.setBrush(QColor(color));
        for (int y : {9, 12})
            for (int x : {4, 8, 11}) p.drawRect(QRectF(x, y, 1, 1));
        p.setBrush(Qt::NoBrush);
    }, color, 18, 1.4);
}

QIcon icon_insights(const QString& color) {
    return path_icon([](QPainter& p, double) {
        line(p, 2, 16, 16, 16);
        for (auto [x, top, h] : {std::tuple{4, 10, 4}, std::tuple{8, 6, 8}, std::tuple{13, 3, 11}})
            p.drawRoundedRect(QRectF(x, top, 2, h), 0.8, 0.8);
    }, color, 18, 1.5);
}

QIcon icon_sidebar_fold(const QString& color, bool folded) {
    return path_icon([folded](QPainter& p, double) {
        p.drawRoundedRect(QRectF(2, 3, 14, 12), 2, 2);
        line(p, 7, 3, 7, 15);
        if (folded) polyline(p, {{10, 7}, {12, 9}, {10, 11}});
        else polyline(p, {{12, 7}, {10, 9}, {12, 11}});
    }, color, 18, 1.4);
}

QIcon icon_apps(const QString& color) {
    return path_icon([](QPainter& p, double) {
        QPainterPath path;
        path.moveTo(9, 2);
        path.lineTo(15, 4);
        path.lineTo(15, 10);
        path.cubicTo(15, 15, 11, 17, 9, 17);
        path.cubicTo(7, 17, 3, 15, 3, 10);
        path.lineTo(3, 4);
        path.closeSubpath();
        p.drawPath(path);
    }, color, 18, 1.6);
}

QIcon icon_schedule(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawRoundedRect(QRectF(2, 3, 14, 13), 1.5, 1.5);
        line(p, 5, 1, 5, 4);
        line(p, 12, 1, 12, 4);
        line(p, 3, 7, 15, 7);
    }, color, 18, 1.6);
}

QIcon icon_chat(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawRoundedRect(QRectF(2, 2, 14, 11), 3, 3);
        polyline(p, {{6, 13}, {5, 16}, {9, 13}});
        for (int x : {4, 8, 11}) p.drawEllipse(QRectF(x, 6, 2, 2));
    }, color, 18, 1.6);
}

QIcon icon_companion(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawEllipse(QRectF(11, 11, 5, 5));
    }, color, 18, 1.6);
}

QIcon icon_history(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawEllipse(QRectF(2, 2, 14, 14));
        line(p, 9, 9, 9, 3);
        line(p, 9, 9, 13, 9);
    }, color, 18, 1.6);
}

QIcon icon_settings(const QString& color) {
    return path_icon([](QPainter& p, double) {
        for (int y : {5, 9, 12}) line(p, 2, y, 16, y);
        for (auto [x, y] : {std::pair{10, 3}, std::pair{4, 7}, std::pair{8, 10}}) p.drawEllipse(QRectF(x, y, 4, 4));
    }, color, 18, 1.6);
}

QIcon icon_account(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawEllipse(QRectF(5, 2, 6, 6));
        p.drawArc(QRectF(1, 11, 14, 11), 0, 180 * 16);
    }, color, 18, 1.6);
}

QIcon icon_open_window(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawRoundedRect(QRectF(3, 4, 12, 11), 1, 1);
        line(p, 11, 9, 15, 9);
        line(p, 14, 7, 15, 9);
        line(p, 14, 10, 15, 9);
    }, color, 18, 1.6);
}

QIcon icon_pause(const QString& color) {
    return path_icon([](QPainter& p, double) {
        line(p, 7, 5, 7, 13);
        line(p, 10, 5, 10, 13);
    }, color, 18, 2.0);
}

QIcon icon_resume(const QString& color) {
    return path_icon([](QPainter& p, double) { polygon(p, {{6.3, 4.5}, {13.5, 9}, {6.3, 13.5}}); }, color, 18, 1.6);
}

QIcon icon_quit(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawArc(QRectF(3, 3, 12, 12), 60 * 16, 240 * 16);
        line(p, 9, 2, 9, 9);
    }, color, 18, 1.8);
}

QIcon icon_warn(const QString& color) {
    return path_icon([](QPainter& p, double) {
        polygon(p, {{9, 2}, {16, 16}, {2, 16}});
        line(p, 9, 7, 9, 12);
        line(p, 9, 14, 9, 15);
    }, color, 18, 1.6);
}

QIcon icon_test(const QString& color) {
    return path_icon([](QPainter& p, double) { polygon(p, {{5.4, 3.6}, {14.4, 9}, {5.4, 14.4}}); }, color, 18, 1.6);
}

QIcon icon_chevron_down(const QString& color) {
    return path_icon([](QPainter& p, double) { polyline(p, {{5, 7}, {9, 13}, {13, 7}}); }, color, 18, 1.8);
}

QIcon icon_chevron_right(const QString& color) {
    return path_icon([](QPainter& p, double) { polyline(p, {{7, 5}, {13, 9}, {7, 13}}); }, color, 18, 1.8);
}

QIcon icon_refresh(const QString& color) {
    return path_icon([](QPainter& p, double) {
        p.drawArc(QRectF(3, 3, 12, 12), 30 * 16, 270 * 16);
        line(p, 14, 5, 10, 4);
        line(p, 14, 5, 13, 9);
    }, color, 18, 1.6);
}

// ------------------------------------------------------- sized actions

QIcon icon_expand(const QString& color, int size) {
    const double width = std::max(1.2, size / 8.0);
    return path_icon([](QPainter& p, double s) {
        const double k = s / 24.0;
        auto l = [&](double a, double b, double c, double d) { line(p, a * k, b * k, c * k, d * k); };
        l(14.5, 3.5, 20.5, 3.5);
        l(20.5, 3.5, 20.5, 9.5);
        l(20.5, 3.5, 14.5, 9.5);
        l(9.5, 20.5, 3.5, 20.5);
        l(3.5, 20.5, 3.5, 14.5);
        l(3.5, 20.5, 9.5, 14.5);
    }, color, size, width);
}

QIcon icon_mic(const QString& color, int size, bool fill) {
    const double s = size;
    QPixmap pm = canvas(size, 1);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(icon_pen(color, 1.7));
    const int cw = whole(0.42 * s), ch = whole(0.55 * s);
    const QRect capsule(whole((s - 0.42 * s) / 2), whole(0.1 * s), cw, ch);
    p.setBrush(fill ? QBrush(QColor(color)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(capsule, 0.21 * s, 0.21 * s);
    p.setBrush(Qt::NoBrush);
    const int cradle_top = whole(capsule.top() + 0.55 * capsule.height());
    const QRect cradle(whole((s - 0.62 * s) / 2), cradle_top, whole(0.62 * s), whole(2 * 0.28 * s));
    p.drawArc(cradle, 180 * 16, 180 * 16);
    line(p, s / 2, cradle_top + 0.28 * s - 1, s / 2, 0.92 * s);
    line(p, 0.34 * s, 0.92 * s, 0.66 * s, 0.92 * s);
    p.end();
    QIcon icon;
    icon.addPixmap(pm);
    return icon;
}

QIcon icon_copy(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        p.drawRoundedRect(QRect(whole(0.18 * s), whole(0.1 * s), whole(0.55 * s), whole(0.55 * s)), 2, 2);
        p.drawRoundedRect(QRect(whole(0.32 * s), whole(0.3 * s), whole(0.55 * s), whole(0.55 * s)), 2, 2);
    }, color, size, 1.4);
}

QIcon icon_reply(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        polyline(p, {{0.78 * s, 0.22 * s}, {0.78 * s, 0.55 * s}, {0.25 * s, 0.55 * s}});
        p.drawLine(QLine(whole(0.25 * s), whole(0.55 * s), whole(0.4 * s), whole(0.42 * s)));
        p.drawLine(QLine(whole(0.25 * s), whole(0.55 * s), whole(0.4 * s), whole(0.68 * s)));
    }, color, size, 1.5);
}

QIcon icon_regenerate(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        const int inset = whole(0.16 * s);
        p.drawArc(QRect(inset, inset, whole(s - 2 * 0.16 * s), whole(s - 2 * 0.16 * s)), 60 * 16, 270 * 16);
        p.drawLine(QLine(whole(0.78 * s), whole(0.28 * s), whole(0.6 * s), whole(0.26 * s)));
        p.drawLine(QLine(whole(0.78 * s), whole(0.28 * s), whole(0.74 * s), whole(0.46 * s)));
    }, color, size, 1.5);
}

QIcon icon_gear(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        const double c = s / 2, outer = 0.42 * s, inner = 0.29 * s;
        QPainterPath path;
        for (int k = 0; k <= 28; ++k) {
            const double a = 2 * std::numbers::pi * k / 28.0 - std::numbers::pi / 2;
            const double r = (k % 4 == 1 || k % 4 == 2) ? outer : inner;
            const QPointF pt(c + r * std::cos(a), c + r * std::sin(a));
            if (k == 0) path.moveTo(pt);
            else path.lineTo(pt);
        }
        path.closeSubpath();
        p.drawPath(path);
        p.drawEllipse(QPointF(c, c), 0.12 * s, 0.12 * s);
    }, color, size, 1.4);
}

// ------------------------------------------------------------ header set

QIcon icon_search(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        p.drawEllipse(QPointF(0.43 * s, 0.43 * s), 0.28 * s, 0.28 * s);
        line(p, 0.64 * s, 0.64 * s, 0.86 * s, 0.86 * s);
    }, color, size, 1.6);
}

QIcon icon_envelope(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        p.drawRoundedRect(QRectF(0.1 * s, 0.22 * s, 0.8 * s, 0.58 * s), 1.5, 1.5);
        polyline(p, {{0.14 * s, 0.22 * s + 1}, {0.5 * s, 0.54 * s}, {0.86 * s, 0.22 * s + 1}});
    }, color, size, 1.5);
}

QIcon icon_list(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        for (double y : {0.27, 0.5, 0.73}) {
            p.drawEllipse(QPointF(0.18 * s, y * s), 0.9, 0.9);
            line(p, 0.36 * s, y * s, 0.86 * s, y * s);
        }
    }, color, size, 1.6);
}

QIcon icon_people(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        for (double x : {0.33 * s, 0.69 * s}) {
            p.drawEllipse(QPointF(x, 0.33 * s), 0.14 * s, 0.14 * s);
            p.drawArc(QRectF(x - 0.23 * s, 0.58 * s, 0.46 * s, 0.5 * s), 0, 180 * 16);
        }
    }, color, size, 1.5);
}

QIcon icon_stopwatch(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        p.drawEllipse(QPointF(0.5 * s, 0.57 * s), 0.34 * s, 0.34 * s);
        line(p, 0.5 * s, 0.1 * s, 0.5 * s, 0.23 * s);
        line(p, 0.4 * s, 0.1 * s, 0.6 * s, 0.1 * s);
        line(p, 0.5 * s, 0.57 * s, 0.64 * s, 0.43 * s);
    }, color, size, 1.5);
}

QIcon icon_moon(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        QPainterPath disc, bite;
        disc.addEllipse(QRectF(0.14 * s, 0.14 * s, 0.7 * s, 0.7 * s));
        bite.addEllipse(QRectF(0.38 * s, 0.02 * s, 0.62 * s, 0.62 * s));
        p.drawPath(disc.subtracted(bite));
    }, color, size, 1.5);
}

QIcon icon_bell(const QString& color, int size, bool off) {
    return path_icon([off](QPainter& p, double s) { draw_bell(p, s, off); }, color, size, 1.5);
}

QIcon icon_eye(const QString& color, int size, bool off) {
    return path_icon([off](QPainter& p, double s) {
        QPainterPath lids;
        lids.moveTo(0.08 * s, 0.5 * s);
        lids.quadTo(0.5 * s, 0.08 * s, 0.92 * s, 0.5 * s);
        lids.quadTo(0.5 * s, 0.92 * s, 0.08 * s, 0.5 * s);
        p.drawPath(lids);
        p.drawEllipse(QPointF(0.5 * s, 0.5 * s), 0.13 * s, 0.13 * s);
        if (off) line(p, 0.16 * s, 0.14 * s, 0.84 * s, 0.86 * s);
    }, color, size, 1.5);
}

QIcon icon_pencil(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        polygon(p, {{0.7 * s, 0.12 * s}, {0.88 * s, 0.3 * s}, {0.34 * s, 0.84 * s}, {0.12 * s, 0.88 * s}, {0.16 * s, 0.66 * s}});
        line(p, 0.6 * s, 0.22 * s, 0.78 * s, 0.4 * s);
    }, color, size, 1.4);
}

QIcon icon_pin(const QString& color, int size, bool fill) {
    return path_icon([color, fill](QPainter& p, double s) {
        if (fill) p.setBrush(QColor(color));
        polygon(p, {{0.34 * s, 0.12 * s}, {0.66 * s, 0.12 * s}, {0.6 * s, 0.4 * s}, {0.76 * s, 0.58 * s},
                    {0.24 * s, 0.58 * s}, {0.4 * s, 0.4 * s}});
        p.setBrush(Qt::NoBrush);
        line(p, 0.5 * s, 0.58 * s, 0.5 * s, 0.9 * s);
    }, color, size, 1.4);
}

QIcon icon_cursor(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        polygon(p, {{0.26 * s, 0.1 * s}, {0.26 * s, 0.8 * s}, {0.44 * s, 0.62 * s}, {0.58 * s, 0.9 * s},
                    {0.68 * s, 0.85 * s}, {0.54 * s, 0.58 * s}, {0.78 * s, 0.58 * s}});
    }, color, size, 1.4);
}

QIcon icon_keyboard(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        p.drawRoundedRect(QRectF(0.06 * s, 0.24 * s, 0.88 * s, 0.54 * s), 2, 2);
        for (double x : {0.22, 0.38, 0.54, 0.7}) p.drawEllipse(QPointF(x * s, 0.42 * s), 0.7, 0.7);
        line(p, 0.3 * s, 0.62 * s, 0.7 * s, 0.62 * s);
    }, color, size, 1.4);
}

QIcon icon_trophy(const QString& color, int size) {
    return path_icon([](QPainter& p, double s) {
        QPainterPath cup;
        cup.moveTo(0.28 * s, 0.14 * s);
        cup.lineTo(0.72 * s, 0.14 * s);
        cup.lineTo(0.72 * s, 0.36 * s);
        cup.cubicTo(0.72 * s, 0.52 * s, 0.62 * s, 0.6 * s, 0.5 * s, 0.6 * s);
        cup.cubicTo(0.38 * s, 0.6 * s, 0.28 * s, 0.52 * s, 0.28 * s, 0.36 * s);
        cup.closeSubpath();
        p.drawPath(cup);
        p.drawArc(QRectF(0.12 * s, 0.2 * s, 0.2 * s, 0.2 * s), 90 * 16, 180 * 16);
        p.drawArc(QRectF(0.68 * s, 0.2 * s, 0.2 * s, 0.2 * s), -90 * 16, 180 * 16);
        line(p, 0.5 * s, 0.6 * s, 0.5 * s, 0.76 * s);
        line(p, 0.4 * s, 0.76 * s, 0.6 * s, 0.76 * s);
        line(p, 0.34 * s, 0.86 * s, 0.66 * s, 0.86 * s);
    }, color, size, 1.4);
}

QIcon icon_play(const QString& color, int size) {
    return path_icon([color](QPainter& p, double s) {
        p.setBrush(QColor(color));
        // Nudged right of centre, so the triangle's weight sits in the middle.
        polygon(p, {{0.3 * s, 0.18 * s}, {0.84 * s, 0.5 * s}, {0.3 * s, 0.82 * s}});
    }, color, size, 1.2);
}

// ---------------------------------------------------------- name table

namespace {

// size 0: the factory's default; variant: folded, fill or off.
using Factory = std::function<QIcon(const QString& color, int size, bool variant)>;

struct Entry {
    QString name;
    Factory make;
    bool variant = false;
};

template <class F>
Factory fixed(F f) {
    return [f](const QString& c, int, bool) { return f(c); };
}
template <class F>
Factory sized(F f, int def) {
    return [f, def](const QString& c, int s, bool) { return f(c, s > 0 ? s : def); };
}
template <class F>
Factory sized_variant(F f, int def) {
    return [f, def](const QString& c, int s, bool v) { return f(c, s > 0 ? s : def, v); };
}

const std::vector<Entry>& table() {
    static const std::vector<Entry> t{
        {"make_close_icon", sized(make_close_icon, 16)},
        {"make_minimize_icon", sized(make_minimize_icon, 16)},
        {"make_maximize_icon", sized(make_maximize_icon, 16)},
        {"icon_overview", fixed(icon_overview)},
        {"icon_goals", fixed(icon_goals)},
        {"icon_roadmap", fixed(icon_roadmap)},
        {"icon_notes", fixed(icon_notes)},
        {"icon_learning", fixed(icon_learning)},
        {"icon_calendar", fixed(icon_calendar)},
        {"icon_insights", fixed(icon_insights)},
        {"icon_sidebar_fold", [](const QString& c, int, bool v) { return icon_sidebar_fold(c, v); }, true},
        {"icon_apps", fixed(icon_apps)},
        {"icon_schedule", fixed(icon_schedule)},
        {"icon_chat", fixed(icon_chat)},
        {"icon_companion", fixed(icon_companion)},
        {"icon_history", fixed(icon_history)},
        {"icon_settings", fixed(icon_settings)},
        {"icon_account", fixed(icon_account)},
        {"icon_open_window", fixed(icon_open_window)},
        {"icon_pause", fixed(icon_pause)},
        {"icon_resume", fixed(icon_resume)},
        {"icon_quit", fixed(icon_quit)},
        {"icon_warn", fixed(icon_warn)},
        {"icon_test", fixed(icon_test)},
        {"icon_chevron_down", fixed(icon_chevron_down)},
        {"icon_chevron_right", fixed(icon_chevron_right)},
        {"icon_refresh", fixed(icon_refresh)},
        {"icon_expand", sized(icon_expand, 12)},
        {"icon_mic", sized_variant(icon_mic, 18), true},
        {"icon_copy", sized(icon_copy, 16)},
        {"icon_reply", sized(icon_reply, 16)},
        {"icon_regenerate", sized(icon_regenerate, 16)},
        {"icon_gear", sized(icon_gear, 18)},
        {"icon_play", sized(icon_play, 16)},
        {"icon_search", sized(icon_search, HEADER_ICON_SIZE)},
        {"icon_envelope", sized(icon_envelope, HEADER_ICON_SIZE)},
        {"icon_list", sized(icon_list, HEADER_ICON_SIZE)},
        {"icon_people", sized(icon_people, HEADER_ICON_SIZE)},
        {"icon_stopwatch", sized(icon_stopwatch, HEADER_ICON_SIZE)},
        {"icon_moon", sized(icon_moon, HEADER_ICON_SIZE)},
        {"icon_bell", sized_variant(icon_bell, HEADER_ICON_SIZE), true},
        {"icon_eye", sized_variant(icon_eye, HEADER_ICON_SIZE), true},
        {"icon_pencil", sized(icon_pencil, HEADER_ICON_SIZE)},
        {"icon_pin", sized_variant(icon_pin, HEADER_ICON_SIZE), true},
        {"icon_cursor", sized(icon_cursor, HEADER_ICON_SIZE)},
        {"icon_keyboard", sized(icon_keyboard, HEADER_ICON_SIZE)},
        {"icon_trophy", sized(icon_trophy, HEADER_ICON_SIZE)},
    };
    return t;
}

const Entry* find(const QString& name) {
    for (const Entry& e : table())
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace

const QStringList& icon_names() {
    static const QStringList names = [] {
        QStringList n;
        for (const Entry& e : table()) n << e.name;
        return n;
    }();
    return names;
}

bool has_variant(const QString& name) {
    const Entry* e = find(name);
    return e && e->variant;
}

std::optional<QIcon> icon_by_name(const QString& name, const QString& color, int size) {
    QString base = name;
    bool variant = false;
    // The short names callers use ("bell") and the factory names both work.
    if (!find(base) && !find(QStringLiteral("icon_") + base) && base.endsWith(QStringLiteral("_off"))) {
        base.chop(4);
        variant = true;
    }
    const Entry* e = find(base);
    if (!e) e = find(QStringLiteral("icon_") + base);
    if (!e || (variant && !e->variant)) return std::nullopt;
    return e->make(color, size, variant);
}

// ----------------------------------------------------------- product mark

namespace {

// The mark's pictures in Qt's pixmap cache, one family of keys per asset
// file: the decoded file, then each size, then each size in a tint.
QString logo_key(const QString& asset, const QString& what) {
    return QStringLiteral("orvane-mark|") + asset + QLatin1Char('|') + what;
}

// The decoded asset; null when the file is missing or unreadable.
std::optional<QPixmap> load_logo_pixmap(const QString& asset) {
    const QString key = logo_key(asset, QStringLiteral("source"));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    if (QFileInfo::exists(asset)) pm.load(asset);
    if (pm.isNull()) return std::nullopt;
    QPixmapCache::insert(key, pm);
    return pm;
}

std::optional<QPixmap> scaled_logo(const QString& asset, int size) {
    const QString key = logo_key(asset, QStringLiteral("scaled:%1").arg(size));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    const std::optional<QPixmap> source = load_logo_pixmap(asset);
    if (!source) return std::nullopt;
    pm = source->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::insert(key, pm);
    return pm;
}

QPixmap tinted_logo(const QString& asset, int size, const QPixmap& scaled, const QString& color) {
    const QString key = logo_key(asset, QStringLiteral("scaled:%1|%2").arg(size).arg(color));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm = tint_pixmap(scaled, color);
    QPixmapCache::insert(key, pm);
    return pm;
}

void paint_fallback_mark(QPainter& p, double x, double y, double s, const QString& teal, const QString& amber) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QPen waves{QColor(amber)};
    waves.setWidthF(std::max(1.6, 0.06 * s));
    waves.setCapStyle(Qt::RoundCap);
    p.setPen(waves);
    const double cx = x + 0.05 * s, cy = y + 0.5 * s;
    for (double r : {0.1 * s, 0.2 * s})
        p.drawArc(QRect(whole(cx - r), whole(cy - r), whole(2 * r), whole(2 * r)), -45 * 16, 90 * 16);

    QPen bubble{QColor(teal)};
    bubble.setWidthF(std::max(2.0, 0.08 * s));
    bubble.setCapStyle(Qt::RoundCap);
    bubble.setJoinStyle(Qt::RoundJoin);
    p.setPen(bubble);
    const double bx = x + 0.22 * s, by = y + 0.1 * s, bw = 0.72 * s, bh = 0.7 * s;
    p.drawRoundedRect(QRectF(bx, by, bw, bh), 0.18 * s, 0.18 * s);
    const double tx = bx + 0.12 * bw, ty = by + bh;
    QPainterPath tail;
    tail.moveTo(tx + 0.04 * s, ty - 0.04 * s);
    tail.lineTo(tx - 0.06 * s, ty + 0.18 * s);
    tail.lineTo(tx + 0.2 * s, ty - 0.02 * s);
    p.drawPath(tail);

    QPen check{QColor(teal)};
    check.setWidthF(std::max(2.2, 0.085 * s));
    check.setCapStyle(Qt::RoundCap);
    check.setJoinStyle(Qt::RoundJoin);
    p.setPen(check);
    const QPoint a(whole(bx + 0.25 * bw), whole(by + 0.55 * bh)), b(whole(bx + 0.43 * bw), whole(by + 0.72 * bh)),
        c(whole(bx + 0.78 * bw), whole(by + 0.3 * bh));
    p.drawPolyline(QPolygon({a, b, c}));
    p.restore();
}

}  // namespace

QString mark_asset_path() { return assets_dir() + QStringLiteral("/zuveve_mark.png"); }

QPixmap tint_pixmap(const QPixmap& pixmap, const QString& color) {
    try {
        const QColor accent(color);
        if (!accent.isValid()) return pixmap;
        const int hue = std::max(0, accent.hsvHue());
        const int sat = accent.hsvSaturation();
        QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = row[x];
                const int alpha = qAlpha(px);
                if (alpha == 0) continue;
                const QColor c = QColor::fromHsv(hue, sat, QColor(px).value(), alpha);
                row[x] = c.rgba();
            }
        }
        QPixmap out = QPixmap::fromImage(img);
        out.setDevicePixelRatio(pixmap.devicePixelRatio());
        return out;
    } catch (...) {
        log_caught("icons: tint_pixmap");
        return pixmap;
    }
}

void paint_zuveve_mark(QPainter& painter, double x, double y, double size, const QString& teal_in, const QString& amber,
                       const QString& asset) {
    QString teal = teal_in;
    QString tint;
    try {
        const QString accent = palettes::current_accent();
        if (!accent.isEmpty() && accent.compare(QLatin1String(palettes::ACCENT_DEFAULT), Qt::CaseInsensitive) != 0) {
            tint = accent;
            teal = accent;
        }
    } catch (...) {
        log_caught("icons: paint_zuveve_mark");
        tint.clear();
    }
    const int rounded = static_cast<int>(round_half_even(size));
    if (rounded > 0) {
        if (const std::optional<QPixmap> scaled = scaled_logo(asset, rounded)) {
            const QPixmap pm = tint.isEmpty() ? *scaled : tinted_logo(asset, rounded, *scaled, tint);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(QPointF(round_half_even(x), round_half_even(y)), pm);
            painter.restore();
            return;
        }
    }
    paint_fallback_mark(painter, x, y, size, teal, amber);
}

QPixmap pixmap_zuveve_mark_small(int size, const QString& teal, const QString& amber, const QString& asset) {
    QPixmap pm(std::max(1, size), std::max(1, size));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint_zuveve_mark(p, 0, 0, size, teal, amber, asset);
    p.end();
    return pm;
}

QIcon icon_zuveve(int size, const QString& teal, const QString& amber) {
    return QIcon(pixmap_zuveve_mark_small(size, teal, amber));
}

QPixmap pixmap_zuveve_wordmark(int width, int height, const QString& teal, const QString& amber,
                               const QString& text_color, const QString& asset) {
    QPixmap pm(std::max(1, width), std::max(1, height));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint_zuveve_mark(p, 0, 0, height, teal, amber, asset);
    QString family = QString::fromLatin1(typography::FALLBACK_FAMILY);
    try {
        family = typography::resolve_family();
    } catch (...) {
        log_caught("icons: pixmap_zuveve_wordmark");
    }
    QFont font(family);
    font.setPointSize(std::max(1, static_cast<int>(height * 0.45)));
    font.setBold(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    p.setFont(font);
    p.setPen(QColor(text_color));
    const QFontMetrics fm(font);
    const int baseline = (height - fm.height()) / 2 + fm.ascent();
    p.drawText(QPoint(height + 8, baseline), QStringLiteral("Orvane"));
    p.end();
    return pm;
}

}  // namespace orvane::gui::theme::icons
