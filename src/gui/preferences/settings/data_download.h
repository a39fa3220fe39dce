// Download my data, the window's side: the question about the dictation
// transcripts, the one exporter that builds the ZIP on its own thread, and
// the toasts that say how it went ("Saved {name} to Downloads" with a way
// to the folder).  A cancelled question writes nothing and says nothing; a
// press while an export is being built starts nothing.  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::safety {
class DataExporter;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

inline constexpr char kExportBuilding[] = "Building your data export\u2026";
inline constexpr char kExportStillBuilding[] = "Your data export is still being built.";
inline constexpr char kOpenFolder[] = "Open folder";

// "Saved {name} to {folder}": the folder by its own name ("Downloads"),
// the whole path when it has none.
QString export_saved_text(const QString& zip_path);

struct DataDownloadWindow {
    ConfigManager* config = nullptr;
    // What the toasts and the question show over.
    std::function<QWidget*()> window;
    // The folder the archive goes to; empty: the platform's download folder
    // and its fall-backs.
    QString out_dir;
    // Before the files are read, on the exporter's thread: every store
    // writer alive in the process; always given.
    std::function<void()> flush_stores;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("flush_stores", flush_stores);
    }
};

class DataDownload : public QObject {
    Q_OBJECT
public:
    // The question about the transcripts, the toasts (at the top of the
    // window, the success one with a way to the folder) and the file manager
    // go through `ui`; refuses a window without `flush_stores`.
    DataDownload(controls::UiPorts& ui, DataDownloadWindow window, QObject* parent = nullptr);
    ~DataDownload() override;

    // The "Download my data" button and the window's Ctrl+E.
    void export_data_now();
    void on_data_export_complete(const QString& zip_path);
    void on_data_export_failed(const QString& reason);
    // The file manager on the folder; a failure is ignored.
    void open_folder(const QString& folder);

    // Made on the first export (null before).
    safety::DataExporter* exporter() const { return exporter_; }
    DataDownloadWindow& window() { return w_; }

private:
    // A toast at the top of window() (none without a window).
    void toast(const QString& kind, const QString& text, const QString& action = {},
               std::function<void()> on_action = {});

    controls::UiPorts& ui_;
    DataDownloadWindow w_;
    safety::DataExporter* exporter_ = nullptr;  // a child, made on the first export
};

}  // namespace orvane::gui::settings_page
