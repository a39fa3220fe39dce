#include "gui/preferences/settings/data_download.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>
#include <stdexcept>

#include "core/caught.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/toolkit/surfaces/toast.h"
#include "safety/data_export.h"

namespace orvane::gui::settings_page {

namespace {

surfaces::ToastOptions at_top() {
    surfaces::ToastOptions o;
    o.position = QStringLiteral("top");
    return o;
}

}  // namespace

QString export_saved_text(const QString& zip_path) {
    const QFileInfo info(zip_path);
    const QString folder = info.absolutePath();
    QString shown = QDir(folder).dirName();
    if (shown.isEmpty() || shown == QLatin1String(".")) shown = QDir::toNativeSeparators(folder);
    return QStringLiteral("Saved %1 to %2").arg(info.fileName(), shown);
}

DataDownload::DataDownload(controls::UiPorts& ui, DataDownloadWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {
    wiring::note("DataDownloadWindow", w_);
    if (!w_.flush_stores) throw std::invalid_argument("Download my data needs its store flush");
}

DataDownload::~DataDownload() {
    // An export still being built finishes before its signals' receiver goes.
    if (exporter_) exporter_->wait();
}

void DataDownload::toast(const QString& kind, const QString& text, const QString& action,
                         std::function<void()> on_action) {
    QWidget* parent = w_.window ? w_.window() : nullptr;
    if (!parent) return;
    surfaces::ToastOptions o = at_top();
    o.action_label = action;
    o.action_callback = std::move(on_action);
    ui_.toast_with(parent, kind, text, o);
}

void DataDownload::export_data_now() {
    // One export at a time: the question is not even asked while one runs.
    if (exporter_ && exporter_->running()) {
        toast(QStringLiteral("info"), QString::fromUtf8(kExportStillBuilding));
        return;
    }
    QWidget* parent = w_.window ? w_.window() : nullptr;
    const std::optional<bool> include_dictation = ask_include_dictation(ui_, parent);
    if (!include_dictation) return;

    if (!exporter_) {
        exporter_ = new safety::DataExporter(w_.config, this);
        exporter_->set_flush_stores(w_.flush_stores);
        connect(exporter_, &safety::DataExporter::export_complete, this, &DataDownload::on_data_export_complete,
                Qt::QueuedConnection);
        connect(exporter_, &safety::DataExporter::export_failed, this, &DataDownload::on_data_export_failed,
                Qt::QueuedConnection);
    }
    if (!exporter_->export_async(w_.out_dir, *include_dictation)) {
        toast(QStringLiteral("info"), QString::fromUtf8(kExportStillBuilding));
        return;
    }
    toast(QStringLiteral("info"), QString::fromUtf8(kExportBuilding));
}

void DataDownload::on_data_export_complete(const QString& zip_path) {
    const QString folder = QFileInfo(zip_path).absolutePath();
    const QString text = export_saved_text(zip_path);
    auto open = [self = QPointer<DataDownload>(this), folder] {
        if (self) self->open_folder(folder);
    };
    toast(QStringLiteral("success"), text, QString::fromUtf8(kOpenFolder), open);
}

void DataDownload::on_data_export_failed(const QString& reason) {
    const QString text = friendly_error(reason, QStringLiteral("export"), w_.config);
    toast(QStringLiteral("warning"), text);
}

void DataDownload::open_folder(const QString& folder) {
    try {
        if (!ui_.open_folder(folder)) log::info("Download my data: the folder did not open");
    } catch (const std::exception&) {
        log_caught("Download my data: open the folder");
    }
}

}  // namespace orvane::gui::settings_page
