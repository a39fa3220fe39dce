// Whether the desktop has a place for a tray icon.  The icon's toolkit
// picks how it talks to the desktop once, when the icon is made: the
// program looks here first and makes its icon once a place exists, so an
// icon made before the panel started is never stuck on the wrong kind.
// A tray that is not there yet is waited for, never looked for again and
// again: the desktop says when one appears.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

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

// A quick look that asks no other process: the display's tray (one round
// trip to the X server) and the taskbar's.  The session bus is never asked
// here (its answer may be slow in coming); the watch below asks it.
TrayHosts tray_hosts();

// A running watch; destroying it ends it (and waits for its thread).
class TrayHostWatch {
public:
    virtual ~TrayHostWatch() = default;
    // Requests the watch has made of the X server so far (tests: none
    // while nothing changes on the desktop).
    virtual std::uint64_t display_requests() const = 0;
};

// Watches for a tray to appear, told by the desktop: on X the tray
// manager's MANAGER message on the root window, on the session bus the
// StatusNotifierWatcher's name-owner changes and its host-registered
// signal.  `seen` runs on the watch's own thread with what is there: once
// the first look has its answers, then at every change the desktop
// reports.  Nothing is asked again while nothing changes.  Null where
// there is nothing to wait for (Windows: the notification area is always
// there) or when neither the display nor the bus can be watched.
std::unique_ptr<TrayHostWatch> watch_tray_hosts(std::function<void(const TrayHosts&)> seen);

}  // namespace orvane::os
