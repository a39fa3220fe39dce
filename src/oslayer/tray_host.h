// Whether the desktop has a place for a tray icon right now.  The icon's
// toolkit picks how it talks to the desktop once, when the icon is made:
// the program asks here first and makes its icon once a place exists, so
// an icon made before the panel started is never stuck on the wrong kind.
#pragma once

namespace orvane::os {

struct TrayHosts {
    // An XEmbed system tray: the owner of the display's _NET_SYSTEM_TRAY_S<n>
    // selection (Linux).
    bool xembed = false;
    // A StatusNotifierWatcher on the session bus with a host registered
    // (Linux; only where the process has a session bus).
    bool status_notifier = false;
    // The taskbar's notification area, always there (Windows).
    bool notification_area = false;

    bool any() const { return xembed || status_notifier || notification_area; }
};

// A quick look (a round trip to the display and to the bus at most).
TrayHosts tray_hosts();

}  // namespace orvane::os
