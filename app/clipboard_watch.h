// The clipboard history's watch: while settings.clipboard_history_enabled is
// on at start, every change of the clipboard adds its text to the history,
// and the text on the clipboard at start is added once right away.
//
// What a password manager marks as secret never goes in: on X11 the
// x-kde-passwordManagerHint type holding "secret", on Windows the
// ExcludeClipboardContentFromMonitorProcessing format (as Qt names a
// registered clipboard format).  Nor does a copy made while the monitor's
// last look found a sensitive window in front (a banking or password
// window): its text is the kind that must not be shown again in a popup.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QClipboard;
class QMimeData;

namespace orvane {
class ClipboardHistory;
class ConfigManager;
}  // namespace orvane

namespace orvane::app {

inline constexpr char kPasswordHintType[] = "x-kde-passwordManagerHint";
inline constexpr char kExcludeFromMonitorFormat[] = "ExcludeClipboardContentFromMonitorProcessing";

// Whether the clipboard's content asks clipboard watchers to leave it alone.
bool marked_secret(const QMimeData* data);

// Whether the window in front is sensitive now (empty: never).
using SensitiveNow = std::function<bool()>;

// Adds the clipboard's text now (nothing for content marked secret or
// without text, or while `sensitive` answers true).
void record_clipboard(ClipboardHistory& history, QClipboard* clipboard, const SensitiveNow& sensitive = {});

// Starts the watch when the switch is on: the watch lives as long as the
// answer (null when the switch is off or the watch could not start, which
// logs "clipboard monitor failed: %s").  `clipboard` null: the application's.
std::unique_ptr<QObject> watch_clipboard(ClipboardHistory& history, const ConfigManager& config,
                                         QClipboard* clipboard = nullptr, SensitiveNow sensitive = {});

}  // namespace orvane::app
