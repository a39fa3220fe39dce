#include "gui/theme/backdrop.h"

#include <QWidget>

#include "core/caught.h"
#include "oslayer/os.h"

namespace orvane::gui::theme::backdrop {

namespace {

os::WindowMaterial* material() { return os::platform().window_material; }

std::uint64_t handle_of(QWidget* widget) {
    if (!widget) return 0;
    try {
        return static_cast<std::uint64_t>(widget->winId());
    } catch (...) {
        log_caught("backdrop: handle_of");
        return 0;
    }
}

}  // namespace

int backdrop_number(const QString& kind) {
    if (kind == QStringLiteral("none")) return 1;
    if (kind == QStringLiteral("auto")) return 0;
    if (kind == QStringLiteral("mica")) return 2;
    if (kind == QStringLiteral("mica_alt")) return 4;
    if (kind == QStringLiteral("acrylic")) return 3;
    if (kind == QStringLiteral("tabbed")) return 4;
    return 2;
}

bool apply_mica(QWidget* widget, const QString& kind, bool dark) {
    os::WindowMaterial* m = material();
    if (!m || !m->backdrop_supported()) return false;
    const std::uint64_t h = handle_of(widget);
    if (h == 0) return false;
    m->set_attribute(h, os::kAttrDarkCaption, dark ? 1u : 0u);
    return m->set_attribute(h, os::kAttrBackdropType, static_cast<std::uint32_t>(backdrop_number(kind)));
}

bool disable_window_rounded_corners(QWidget* widget) {
    os::WindowMaterial* m = material();
    if (!m) return false;
    const std::uint64_t h = handle_of(widget);
    if (h == 0) return false;
    return m->set_attribute(h, os::kAttrCornerPreference, 1u);
}

bool remove_window_border(QWidget* widget) {
    os::WindowMaterial* m = material();
    if (!m) return false;
    const std::uint64_t h = handle_of(widget);
    if (h == 0) return false;
    return m->set_attribute(h, os::kAttrBorderColor, os::kColorNone);
}

void make_window_transparent_for_backdrop(QWidget* widget) {
    if (widget) widget->setAttribute(Qt::WA_TranslucentBackground, true);
}

}  // namespace orvane::gui::theme::backdrop
