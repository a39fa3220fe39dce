// The two local-model dialogs opened from the Local AI settings: the
// installer downloads a catalogue model, or a GGUF named by repository and
// file, into the models folder on a worker thread with progress and cancel;
// the deleter lists every model on disk and deletes one after a yes, first
// making the embedded provider let go of it.
//
// Closing the installer in any way during a download (Cancel, Escape, the
// window's close button, destruction) cancels it and waits for the worker;
// a worker that outlives the wait keeps the hidden dialog alive until it
// ends, so its thread is never destroyed while it runs.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/local/model_catalog.h"
#include "ai/local/model_download.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QGroupBox;
class QThread;

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::model_install {

// What the dialogs ask of the world; whoever opens one hands them (tests
// their own).
struct Seams {
    // Free physical memory in bytes, or nothing when it cannot be read.
    std::function<std::optional<std::uint64_t>()> available_ram;
    // The boxes: the yes/no questions (No the default answer) and what a
    // download came to.  Always given: a dialog refuses seams without it.
    controls::UiPorts* ui = nullptr;
    // How downloads reach the hub.
    ai::local::DownloadWorker::Options download;
    // The cancel-and-wait bound.
    int cancel_wait_ms = 3000;

    template <class Census>
    void describe(Census& c) const {
        c.required("available_ram", available_ram);
    }
};
// The program's: the OS layer's free memory and the boxes through `ui`.
Seams default_seams(controls::UiPorts& ui);

// "1,234" style grouping of a whole number.
QString grouped(std::uint64_t n);
// One installer list item's text.
QString installer_item_text(const ai::local::ModelEntry& e);
// One delete list item's text (`bytes` on disk).
QString delete_item_text(const ai::local::ModelEntry& e, std::uint64_t bytes);

class ModelInstallDialog : public QDialog {
    Q_OBJECT
public:
    // Refuses seams without `ui`.
    ModelInstallDialog(QWidget* parent, bool force_vision, Seams seams);
    ~ModelInstallDialog() override;

    std::optional<ai::local::ModelEntry> installed_entry() const { return installed_; }

    // The entry "Download" would fetch now: the selected item's, else a
    // valid custom one, else nothing.
    std::optional<ai::local::ModelEntry> chosen_entry() const;
    bool downloading() const;

    QListWidget* list() const { return list_; }
    QLineEdit* repo_field() const { return repo_; }
    QLineEdit* file_field() const { return file_; }
    QLineEdit* mmproj_field() const { return mmproj_; }
    QPushButton* download_button() const { return download_; }
    QPushButton* close_button() const { return close_; }
    QProgressBar* progress_bar() const { return bar_; }
    QLabel* status_label() const { return status_; }
    QLabel* ram_label() const { return ram_; }
    QGroupBox* custom_group() const { return custom_; }

public slots:
    void start_download();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void update_download_enabled();
    void set_choosing(bool choosing);
    void on_progress(qint64 done, qint64 total, const QString& label);
    void on_file_done(const QString& file);
    void on_finished(bool ok, const QString& message);
    // Cancels a running download and waits for it; true when none runs now.
    bool cancel_and_wait();

    Seams seams_;
    std::optional<std::uint64_t> ram_bytes_;
    std::optional<ai::local::ModelEntry> installed_;
    std::optional<ai::local::ModelEntry> downloading_entry_;
    QListWidget* list_ = nullptr;
    QLineEdit *repo_ = nullptr, *file_ = nullptr, *mmproj_ = nullptr;
    QGroupBox* custom_ = nullptr;
    QLabel *status_ = nullptr, *ram_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton *download_ = nullptr, *close_ = nullptr;
    QPointer<QThread> thread_;
    QPointer<ai::local::DownloadWorker> worker_;
    bool close_pending_ = false;
};

class ModelDeleteDialog : public QDialog {
    Q_OBJECT
public:
    using Unload = std::function<void(const std::string& id)>;
    // Refuses seams without `ui`.
    ModelDeleteDialog(QWidget* parent, Unload unload_provider, Seams seams);
    ~ModelDeleteDialog() override;

    const std::vector<std::string>& deleted_ids() const { return deleted_; }

    QListWidget* list() const { return list_; }
    QPushButton* delete_button() const { return delete_; }
    QLabel* status_label() const { return status_; }
    bool deleting() const;

public slots:
    void delete_selected();
    void reject() override;

signals:
    // After each deletion's outcome is shown.
    void deletion_done(bool ok);

private:
    void fill();
    void update_delete_enabled();

    Seams seams_;
    Unload unload_;
    std::vector<std::string> deleted_;
    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton *delete_ = nullptr, *close_ = nullptr;
    QPointer<QThread> thread_;
};

}  // namespace orvane::gui::model_install
