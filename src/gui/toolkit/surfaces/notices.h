// The program's notices that belong to no window: the tray's (the window
// closed to the tray, Do Not Disturb, the log-on choice), the quiet
// start's, the daily summaries and the reminders the tray passes on.  Each
// goes to the desktop's own notification service when there is one (the
// OS layer's, asked without waiting), else to the program's own floating
// card (a toast while the window is in front).  The toolkit's stock tray
// balloon is never used.  GUI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace orvane::gui::surfaces {

inline constexpr char kNoticeAppName[] = "Orvane";

enum class NoticeWay { Desktop, OwnCard };

// Shows the notice; `near` is the window whose toast speaks for it while
// that window is in front (may be null).  `ms` is the time on screen (0:
// the surface's own).  The text is plain.  The way it went is told to
// `shown` once known (after the desktop's service answered).
void show_notice(const QString& title, const QString& text, int ms, QWidget* near = nullptr,
                 std::function<void(NoticeWay)> shown = {});

// The message the program's own card shows for a notice: the title on its
// own line above the text (the text alone without a title).
QString own_card_text(const QString& title, const QString& text);

}  // namespace orvane::gui::surfaces
