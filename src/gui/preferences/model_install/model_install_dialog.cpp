#include "gui/preferences/model_install/model_install_dialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "core/slot_census.h"
#include "core/worker_threads.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "oslayer/memory.h"

namespace orvane::gui::model_install {

using ai::local::ModelEntry;
namespace palettes = theme::palettes;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Megabytes with one decimal and grouped thousands.
QString mb1(qint64 bytes) {
    const QString fixed = QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1);
    const int dot = static_cast<int>(fixed.indexOf('.'));
    return grouped(fixed.left(dot).toULongLong()) + fixed.mid(dot);
}

QLabel* label(const QString& text, const QString& css, QWidget* parent) {
    auto* l = surfaces::plain_label(text, parent);
    palettes::set_stylesheet(l, css);
    return l;
}

// A yes/no question, No the default answer; `rich` for rich text.
bool ask(const Seams& seams, QWidget* parent, const QString& title, const QString& text, bool rich) {
    return seams.ui->confirm(parent, title, rich ? text : controls::plain_html(text), QStringLiteral("Yes"),
                             QStringLiteral("No"), false, true);
}

void fill_list_look(QListWidget* list) {
    list->setSpacing(2);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
}

}  // namespace

Seams default_seams(controls::UiPorts& ui) {
    Seams s;
    s.available_ram = [] { return os::available_physical_memory(); };
    s.ui = &ui;
    return s;
}

QString grouped(std::uint64_t n) {
    QString digits = QString::number(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ',');
    return digits;
}

QString installer_item_text(const ModelEntry& e) {
    const QString size =
        e.size_mb >= 1024 ? QString::number(e.size_mb / 1024.0, 'f', 1) + " GB" : QString::number(e.size_mb) + " MB";
    const QString ram =
        e.ram_required_mb > 0 ? QString::number(e.ram_required_mb / 1024.0, 'f', 0) + " GB RAM" : QStringLiteral(" - ");
    return QString::fromUtf8(e.is_installed() ? "✓ INSTALLED  " : "") + (e.vision_capable ? "VISION  " : "") +
           q(e.name) + "\n" + QString(8, ' ') + size + QString::fromUtf8("  ·  ") + ram + QString::fromUtf8("  ·  ") +
           q(e.blurb);
}

QString delete_item_text(const ModelEntry& e, std::uint64_t bytes) {
    const QString size = bytes >= 1073741824u ? QString::number(bytes / 1073741824.0, 'f', 2) + " GB"
                                              : QString::number(bytes / 1048576.0, 'f', 0) + " MB";
    QString files = q(e.hf_repo) + "/" + q(e.gguf_filename);
    if (e.mmproj_filename) files += "  +  " + q(*e.mmproj_filename);
    return QString(e.vision_capable ? "VISION  " : "") + q(e.name) + "\n" + QString(8, ' ') + size +
           QString::fromUtf8("  ·  ") + files;
}

// ------------------------------------------------------------------ install

ModelInstallDialog::ModelInstallDialog(QWidget* parent, bool force_vision, Seams seams)
    : QDialog(parent), seams_(std::move(seams)) {
    wiring::note("model_install::Seams", seams_);
    if (!seams_.ui) throw std::invalid_argument("the model installer needs its boxes");
    setWindowTitle(QStringLiteral("Install a local model"));
    setModal(true);
    setMinimumSize(640, 540);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    v->addWidget(label(QStringLiteral("Choose a model to download"),
                       QStringLiteral("font-size: 16px; font-weight: 600;"), this));
    auto* note =
        label(QStringLiteral("Orvane runs open-source models entirely on your computer - no account or external "
                             "service needed.  Pick a size that fits your RAM; vision models can read "
                             "screenshots."),
              QStringLiteral("color: #aaa;"), this);
    note->setWordWrap(true);
    v->addWidget(note);
    if (seams_.available_ram) ram_bytes_ = seams_.available_ram();
    if (ram_bytes_) {
        ram_ = label(QStringLiteral("Available RAM: ~") + grouped(*ram_bytes_ / 1048576u) + " MB",
                     QStringLiteral("color: #888; font-size: 11px;"), this);
        v->addWidget(ram_);
    }

    list_ = new QListWidget(this);
    fill_list_look(list_);
    for (const auto& e : ai::local::catalog()) {
        if (force_vision && !e.vision_capable) continue;
        auto* item = new QListWidgetItem(installer_item_text(e), list_);
        item->setData(Qt::UserRole, q(e.id()));
        item->setToolTip(surfaces::plain_tip(item->text()));
    }
    v->addWidget(list_, 1);

    custom_ = new QGroupBox(QStringLiteral("Or install a custom model from HuggingFace"), this);
    auto* form = new QFormLayout(custom_);
    repo_ = new QLineEdit(custom_);
    repo_->setPlaceholderText(QStringLiteral("e.g. bartowski/Llama-3.2-3B-Instruct-GGUF"));
    file_ = new QLineEdit(custom_);
    file_->setPlaceholderText(QStringLiteral("e.g. Llama-3.2-3B-Instruct-Q4_K_M.gguf"));
    mmproj_ = new QLineEdit(custom_);
    mmproj_->setPlaceholderText(QStringLiteral("(optional, vision models only)"));
    form->addRow(QStringLiteral("Repo:"), repo_);
    form->addRow(QStringLiteral("Filename:"), file_);
    form->addRow(QStringLiteral("mmproj:"), mmproj_);
    v->addWidget(custom_);

    status_ = label(QString(), QStringLiteral("color: #888;"), this);
    v->addWidget(status_);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->hide();
    v->addWidget(bar_);

    auto* row = new QHBoxLayout();
    row->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setAutoDefault(false);
    download_ = new QPushButton(QStringLiteral("Download"), this);
    download_->setDefault(true);
    download_->setEnabled(false);
    row->addWidget(close_);
    row->addWidget(download_);
    v->addLayout(row);

    connect(list_, &QListWidget::itemSelectionChanged, this, &ModelInstallDialog::update_download_enabled);
    for (QLineEdit* f : {repo_, file_, mmproj_})
        connect(f, &QLineEdit::textChanged, this, &ModelInstallDialog::update_download_enabled);
    connect(download_, &QPushButton::clicked, this, &ModelInstallDialog::start_download);
    connect(close_, &QPushButton::clicked, this, &ModelInstallDialog::reject);
}

ModelInstallDialog::~ModelInstallDialog() {
    // Destruction also cancels, and waits as long as it takes: a running
    // thread is never destroyed.
    if (thread_ && thread_->isRunning()) {
        worker_->cancel();
        thread_->quit();
        thread_->wait();
    }
    delete worker_.data();
}

std::optional<ModelEntry> ModelInstallDialog::chosen_entry() const {
    const auto selected = list_->selectedItems();
    if (!selected.isEmpty()) return ai::local::by_id(selected.first()->data(Qt::UserRole).toString().toStdString());
    const std::string repo = repo_->text().trimmed().toStdString();
    const std::string file = file_->text().trimmed().toStdString();
    if (repo.empty() || file.empty()) return std::nullopt;
    const QString proj = mmproj_->text().trimmed();
    return ai::local::custom_entry(repo, file,
                                   proj.isEmpty() ? std::nullopt : std::optional<std::string>(proj.toStdString()));
}

bool ModelInstallDialog::downloading() const { return thread_ && thread_->isRunning(); }

void ModelInstallDialog::update_download_enabled() {
    if (downloading_entry_) return;
    download_->setEnabled(chosen_entry().has_value());
}

void ModelInstallDialog::set_choosing(bool choosing) {
    download_->setEnabled(choosing && chosen_entry().has_value());
    list_->setEnabled(choosing);
    custom_->setEnabled(choosing);
    close_->setText(choosing ? QStringLiteral("Close") : QStringLiteral("Cancel"));
}

void ModelInstallDialog::start_download() {
    if (downloading()) return;
    const auto entry = chosen_entry();
    if (!entry) return;
    if (ram_bytes_ && entry->ram_required_mb > 0 &&
        static_cast<std::uint64_t>(entry->ram_required_mb) > *ram_bytes_ / 1048576u) {
        const QString text = QStringLiteral(
                                 "This model recommends ~%1 MB free RAM but only ~%2 MB is available.  "
                                 "Download anyway?")
                                 .arg(entry->ram_required_mb)
                                 .arg(*ram_bytes_ / 1048576u);
        if (!ask(seams_, this, QStringLiteral("Low memory"), text, false)) return;
    }
    downloading_entry_ = entry;
    set_choosing(false);
    bar_->setValue(0);
    bar_->show();
    status_->setText(QStringLiteral("Downloading ") + q(entry->name) + QString::fromUtf8("…"));

    delete worker_.data();
    auto* thread = new QThread(this);
    auto* worker = new ai::local::DownloadWorker(*entry, seams_.download);
    worker->moveToThread(thread);
    thread_ = thread;
    worker_ = worker;
    connect(thread, &QThread::started, worker, &ai::local::DownloadWorker::run);
    thread->setObjectName(QStringLiteral("model-download"));
    workers::watch(thread);
    // Straight from the worker's thread: the GUI thread may be waiting for it.
    connect(worker, &ai::local::DownloadWorker::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(worker, &ai::local::DownloadWorker::progress, this, &ModelInstallDialog::on_progress);
    connect(worker, &ai::local::DownloadWorker::file_done, this, &ModelInstallDialog::on_file_done);
    connect(worker, &ai::local::DownloadWorker::finished, this, &ModelInstallDialog::on_finished);
    connect(thread, &QThread::finished, this, [this, thread, worker] {
        // Both go once the thread has ended, never before.
        if (worker_ == worker) worker_ = nullptr;
        delete worker;
        thread->deleteLater();
        if (close_pending_) {
            close_pending_ = false;
            QDialog::reject();
        }
    });
    thread->start();
}

void ModelInstallDialog::on_progress(qint64 done, qint64 total, const QString& label) {
    if (total > 0) {
        bar_->setValue(static_cast<int>(done * 100 / total));
        status_->setText(QStringLiteral("Downloading ") + label + ": " + mb1(done) + " / " + mb1(total) + " MB");
    } else {
        status_->setText(QStringLiteral("Downloading ") + label + ": " + mb1(done) + " MB");
    }
}

void ModelInstallDialog::on_file_done(const QString& file) {
    status_->setText(QStringLiteral("Saved ") + file + ".");
    bar_->setValue(0);
}

void ModelInstallDialog::on_finished(bool ok, const QString& message) {
    const auto entry = downloading_entry_;
    downloading_entry_.reset();
    if (ok) {
        installed_ = entry;
        seams_.ui->alert(this, QStringLiteral("Model installed"),
                         controls::plain_html((entry ? q(entry->name) : QStringLiteral("Model")) +
                                              " is ready.\n\nIt is now selectable in Settings, Account, Local AI."));
        accept();
        return;
    }
    seams_.ui->alert(this, QStringLiteral("Download problem"), controls::plain_html(message));
    set_choosing(true);
    bar_->hide();
    status_->setText(QString());
}

bool ModelInstallDialog::cancel_and_wait() {
    if (!downloading()) return true;
    worker_->cancel();
    thread_->quit();
    return thread_->wait(seams_.cancel_wait_ms);
}

void ModelInstallDialog::reject() {
    if (close_pending_) return;
    if (!cancel_and_wait()) {
        // Still running: the dialog stays alive, hidden, until it ends.
        close_pending_ = true;
        hide();
        return;
    }
    QDialog::reject();
}

void ModelInstallDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}

// ------------------------------------------------------------------- delete

namespace {

struct Outcome {
    bool ok = false;
    std::string message;
};

}  // namespace

ModelDeleteDialog::ModelDeleteDialog(QWidget* parent, Unload unload_provider, Seams seams)
    : QDialog(parent), seams_(std::move(seams)), unload_(std::move(unload_provider)) {
    if (!seams_.ui) throw std::invalid_argument("the model deleter needs its boxes");
    setWindowTitle(QStringLiteral("Delete a local model"));
    setModal(true);
    setMinimumSize(640, 420);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    v->addWidget(
        label(QStringLiteral("Free up disk space"), QStringLiteral("font-size: 16px; font-weight: 600;"), this));
    auto* note = label(QStringLiteral("Pick a model to remove.  Catalog and custom installs are both listed.  This "
                                      "deletes the GGUF (and the vision projection file, if any) from ") +
                           QDir::toNativeSeparators(q(ai::local::models_root())) + ".",
                       QStringLiteral("color: #aaa;"), this);
    note->setWordWrap(true);
    v->addWidget(note);
    list_ = new QListWidget(this);
    fill_list_look(list_);
    v->addWidget(list_, 1);
    status_ = label(QString(), QStringLiteral("color: #888;"), this);
    status_->setWordWrap(true);
    v->addWidget(status_);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setAutoDefault(false);
    delete_ = new QPushButton(QStringLiteral("Delete selected"), this);
    delete_->setDefault(true);
    row->addWidget(close_);
    row->addWidget(delete_);
    v->addLayout(row);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(delete_, &QPushButton::clicked, this, &ModelDeleteDialog::delete_selected);
    connect(list_, &QListWidget::itemSelectionChanged, this, &ModelDeleteDialog::update_delete_enabled);
    fill();
}

ModelDeleteDialog::~ModelDeleteDialog() {
    if (thread_ && thread_->isRunning()) thread_->wait();
}

bool ModelDeleteDialog::deleting() const { return thread_ && thread_->isRunning(); }

void ModelDeleteDialog::fill() {
    list_->clear();
    const auto models = ai::local::scan_disk_for_models();
    if (models.empty()) {
        auto* item = new QListWidgetItem(QStringLiteral("(no models installed yet)"), list_);
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    }
    for (const auto& e : models) {
        auto* item = new QListWidgetItem(delete_item_text(e, ai::local::disk_size_bytes(e)), list_);
        item->setData(Qt::UserRole, q(e.id()));
        item->setToolTip(surfaces::plain_tip(item->text()));
    }
    update_delete_enabled();
}

void ModelDeleteDialog::update_delete_enabled() {
    const auto selected = list_->selectedItems();
    delete_->setEnabled(!deleting() && !selected.isEmpty() &&
                        !selected.first()->data(Qt::UserRole).toString().isEmpty());
}

void ModelDeleteDialog::delete_selected() {
    if (deleting()) return;
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    const std::string id = selected.first()->data(Qt::UserRole).toString().toStdString();
    if (id.empty()) return;
    std::optional<ModelEntry> entry;
    for (const auto& e : ai::local::scan_disk_for_models())
        if (e.id() == id) entry = e;
    if (!entry) {
        fill();
        return;
    }
    const QString text = QStringLiteral("Permanently delete <b>") + q(entry->name).toHtmlEscaped() +
                         QStringLiteral(
                             "</b>?<br><br>This removes ~%1 MB from disk and cannot be undone.<br>"
                             "Re-installing later will re-download from HuggingFace.")
                             .arg(ai::local::disk_size_bytes(*entry) / 1048576u);
    if (!ask(seams_, this, QStringLiteral("Delete model?"), text, true)) return;

    // Unloading waits for a running completion, so neither it nor the
    // deletion runs on the GUI thread.
    list_->setEnabled(false);
    delete_->setEnabled(false);
    close_->setEnabled(false);
    palettes::set_stylesheet(status_, QStringLiteral("color: #888;"));
    status_->setText(QString::fromUtf8("Deleting…"));
    auto outcome = std::make_shared<Outcome>();
    const Unload unload = unload_;
    const ModelEntry target = *entry;
    QThread* thread = QThread::create([outcome, unload, target] {
        if (unload) {
            try {
                unload(target.id());
            } catch (...) {
            }
        }
        std::tie(outcome->ok, outcome->message) = ai::local::delete_model(target);
    });
    thread->setParent(this);
    thread->setObjectName(QStringLiteral("model-delete"));
    workers::watch(thread);
    thread_ = thread;
    connect(thread, &QThread::finished, this, [this, thread, outcome, id] {
        thread->deleteLater();
        list_->setEnabled(true);
        close_->setEnabled(true);
        if (outcome->ok) deleted_.push_back(id);
        palettes::set_stylesheet(status_,
                                 outcome->ok ? QStringLiteral("color: #3ddc97;") : QStringLiteral("color: #e3525f;"));
        status_->setText(q(outcome->message));
        if (outcome->ok) fill();
        update_delete_enabled();
        emit deletion_done(outcome->ok);
    });
    thread->start();
}

void ModelDeleteDialog::reject() {
    // Nothing closes mid-deletion; the buttons are off meanwhile.
    if (deleting()) return;
    QDialog::reject();
}

}  // namespace orvane::gui::model_install
