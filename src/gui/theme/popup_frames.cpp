#include "gui/theme/popup_frames.h"

#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace orvane::gui::theme {

bool PopupFrameFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->inherits("QComboBoxPrivateContainer")) {
        // Its drop-down hands it a palette of its own before each show and
        // it fills itself with that palette's (light) base: no fill at all.
        auto* popup = static_cast<QWidget*>(watched);
        popup->setAutoFillBackground(false);
        QPalette clear = popup->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            clear.setBrush(role, Qt::transparent);
        popup->setPalette(clear);
        return false;
    }
    if (event->type() != QEvent::ChildAdded || !qobject_cast<QComboBox*>(watched)) return false;
    // The list's window is the drop-down's one pop-up child.  It is told
    // while it is still being made, before it has a native window, which
    // is when translucency must be asked for.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (!child || !child->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(child);
    if ((popup->windowFlags() & Qt::WindowType_Mask) != Qt::Popup || popup->testAttribute(Qt::WA_WState_Created))
        return false;
    popup->setAttribute(Qt::WA_TranslucentBackground);
    return false;
}

PopupFrameFilter* install_popup_frame_filter() {
    static QPointer<PopupFrameFilter> filter;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (!filter) {
        filter = new PopupFrameFilter(app);
        app->installEventFilter(filter);
    }
    return filter;
}

}  // namespace orvane::gui::theme
