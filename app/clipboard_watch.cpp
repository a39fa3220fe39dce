#include "clipboard_watch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/settings.h"
#include "data/clipboard_history.h"

namespace orvane::app {

bool marked_secret(const QMimeData* data) {
    if (!data) return false;
    const QStringList formats = data->formats();
    if (formats.contains(QLatin1String(kPasswordHintType)) &&
        data->data(QLatin1String(kPasswordHintType)).trimmed() == "secret")
        return true;
    // Qt lists a registered Windows format as
    // application/x-qt-windows-mime;value="<name>".
    for (const QString& f : formats)
        if (f.contains(QLatin1String(kExcludeFromMonitorFormat))) return true;
    return false;
}

void record_clipboard(ClipboardHistory& history, QClipboard* clipboard, const SensitiveNow& sensitive) {
    if (!clipboard) return;
    if (sensitive && sensitive()) return;
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data || marked_secret(data) || !data->hasText()) return;
    history.add(data->text().trimmed().toStdString());
}

std::unique_ptr<QObject> watch_clipboard(ClipboardHistory& history, const ConfigManager& config,
                                         QClipboard* clipboard, SensitiveNow sensitive) {
    try {
        if (!settings::clipboard_history_enabled.get(config)) return nullptr;
        if (!clipboard) clipboard = QGuiApplication::clipboard();
        if (!clipboard) throw std::runtime_error("no clipboard");
        auto watch = std::make_unique<QObject>();
        QObject::connect(clipboard, &QClipboard::dataChanged, watch.get(), [&history, clipboard, sensitive] {
            // One copy that cannot be read is simply not kept.
            try {
                record_clipboard(history, clipboard, sensitive);
            } catch (...) {
            }
        });
        record_clipboard(history, clipboard, sensitive);
        return watch;
    } catch (const std::exception& e) {
        log::infof("clipboard monitor failed: %s", std::string(e.what()));
        return nullptr;
    }
}

}  // namespace orvane::app
