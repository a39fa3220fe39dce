#include "gui/toolkit/surfaces/notices.h"

#include "core/caught.h"
#include "core/handover.h"
#include "core/log.h"
#include "gui/toolkit/surfaces/say.h"
#include "oslayer/desktop_notices.h"
#include "oslayer/os.h"

namespace orvane::gui::surfaces {

namespace {

inline constexpr char kByDesktop[] = "Notice: shown by the desktop's notification service";
inline constexpr char kByOwnCard[] = "Notice: shown in the program's own card";

void show_own(const QString& title, const QString& text, int ms, QWidget* near,
              const std::function<void(NoticeWay)>& shown) {
    log::info(kByOwnCard);
    SayOptions options;
    options.duration_ms = ms;
    say(near, own_card_text(title, text), options);
    if (shown) shown(NoticeWay::OwnCard);
}

}  // namespace

QString own_card_text(const QString& title, const QString& text) {
    const QString t = title.trimmed();
    return t.isEmpty() ? text : t + QLatin1Char('\n') + text;
}

void show_notice(const QString& title, const QString& text, int ms, QWidget* near,
                 std::function<void(NoticeWay)> shown) {
    os::DesktopNotices* desktop = nullptr;
    try {
        desktop = os::platform().notices;
    } catch (...) {
        log_caught("notices: the desktop's service");
    }
    if (!desktop) {
        show_own(title, text, ms, near, shown);
        return;
    }
    os::DesktopNotice notice;
    notice.app_name = kNoticeAppName;
    notice.title = title.toStdString();
    notice.text = text.toStdString();
    notice.timeout_ms = ms > 0 ? ms : -1;
    QPointer<QWidget> window(near);
    // The answer comes on the OS layer's thread: the rest is done on the
    // GUI thread, with the window looked at there.
    desktop->show(notice, [title, text, ms, window, shown = std::move(shown)](bool by_desktop) {
        on_gui([title, text, ms, window, shown, by_desktop] {
            if (!by_desktop) {
                show_own(title, text, ms, window.data(), shown);
                return;
            }
            log::info(kByDesktop);
            if (shown) shown(NoticeWay::Desktop);
        });
    });
}

}  // namespace orvane::gui::surfaces
