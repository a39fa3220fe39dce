#include "gui/nudges/rules/app_picker.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "core/caught.h"
#include "core/handover.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/text_helpers.h"
#include "gui/toolkit/surfaces/plain_text.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "oslayer/os.h"

namespace orvane::gui::rules {

namespace {

using app_catalog::AppEntry;


}  // namespace

std::vector<AppEntry> read_app_catalog() {
    // Only what the person has open in a window: a kernel thread, a service
    // or another user's process is no app a rule is about.
    // Nor is this program itself, whatever its file is called (the catalogue
    // drops it by its executable's name too).
    std::int64_t own = 0;
    if (os::System* system = os::platform().system) own = system->process_id();
    std::vector<app_catalog::RunningProcess> running;
    for (const os::ProcessInfo& p : os::own_windowed_processes(os::platform()))
        if (p.pid != own) running.push_back({p.name, {}});
    return app_catalog::entries(running);
}

AppPickerDialog::AppPickerDialog(QWidget* parent, const QString& title, const QString& intro,
                                 std::optional<std::vector<AppEntry>> entries, CatalogSource source)
    : QDialog(parent), source_(std::move(source)) {
    if (!entries && !source_) throw std::invalid_argument("the app picker needs its entries or a catalogue to read");
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(520);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(10);

    intro_label = plain_label(intro, this);
    intro_label->setWordWrap(true);
    col->addWidget(intro_label);
    search = new QLineEdit(this);
    search->setPlaceholderText(QStringLiteral("Search your apps, or type a program name"));
    col->addWidget(search);
    list = new QListWidget(this);
    list->setTextElideMode(Qt::ElideRight);
    col->addWidget(list, 1);
    effect = plain_label(QString(), this);
    effect->setWordWrap(true);
    theme::palettes::set_stylesheet(
        effect, QStringLiteral("color: %1; font-size: 12px;").arg(QLatin1String(theme::TEXT_SECONDARY)));
    col->addWidget(effect);
    buttons = plain_button_box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    add_button = buttons->button(QDialogButtonBox::Ok);
    add_button->setText(QStringLiteral("Add this app"));
    col->addWidget(buttons, 0, Qt::AlignRight);

    connect(buttons, &QDialogButtonBox::accepted, this, &AppPickerDialog::try_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(search, &QLineEdit::textChanged, this, &AppPickerDialog::refilter);
    connect(list, &QListWidget::itemSelectionChanged, this, &AppPickerDialog::update_effect);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { try_accept(); });

    if (entries) {
        entries_ = std::move(*entries);
        refilter();
    } else {
        loading_ = true;
        effect->setText(QString::fromLatin1(PICKER_WAITING));
        update_effect();
        // Once the dialog is up, so the waiting line shows first.
        QTimer::singleShot(0, this, &AppPickerDialog::start_loading);
    }
}

void AppPickerDialog::start_loading() {
    CatalogSource source = source_;
    const QPointer<AppPickerDialog> guard(this);
    // The global pool is waited for when the application ends, so a read
    // still going at quit finishes before anything it uses is gone.
    start_on(*QThreadPool::globalInstance(), [source = std::move(source), guard] {
        auto found = std::make_shared<std::vector<AppEntry>>();
        try {
            *found = source();
        } catch (...) {
            log_caught("app picker: catalogue");
            found->clear();
        }
        on_gui_while(guard, [guard, found] { guard->loaded(std::move(*found)); });
    });
}

void AppPickerDialog::loaded(std::vector<AppEntry> entries) {
    entries_ = std::move(entries);
    loading_ = false;
    refilter();
}

void AppPickerDialog::refilter() {
    const std::string needle = search->text().trimmed().toLower().toStdString();
    list->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const AppEntry& e = entries_[i];
        const bool hit = needle.empty() || QString::fromStdString(e.name).toLower().toStdString().find(needle) !=
                                               std::string::npos ||
                         e.pattern.find(needle) != std::string::npos;
        if (!hit) continue;
        const QString label = q(e.label());
        auto* item = new QListWidgetItem(e.running ? QStringLiteral("Open now: ") + label : label, list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
        if (!e.path.empty()) item->setToolTip(surfaces::plain_tip(q(e.path)));
    }
    update_effect();
}

const AppEntry* AppPickerDialog::selected() const {
    const auto items = list->selectedItems();
    if (items.isEmpty()) return nullptr;
    const auto i = static_cast<std::size_t>(items.front()->data(Qt::UserRole).toULongLong());
    return i < entries_.size() ? &entries_[i] : nullptr;
}

std::string AppPickerDialog::pattern() const {
    if (const AppEntry* e = selected()) return e->pattern;
    return app_catalog::normalise(search->text().toStdString());
}

void AppPickerDialog::update_effect() {
    const std::string p = pattern();
    const bool too_short = !p.empty() && static_cast<int>(QString::fromStdString(p).size()) < kMinAppRule;
    add_button->setEnabled(!p.empty() && !too_short);
    // The waiting line stays until the catalogue is back.
    if (loading_) return;
    QString line;
    if (too_short)
        line = QString::fromLatin1(TOO_SHORT);
    else if (const AppEntry* e = selected())
        line = QStringLiteral("This rule will apply to %1 (%2), and to anything else whose program name contains "
                              "\"%3\".")
                   .arg(q(e->name), q(e->exe()), q(e->pattern));
    else
        line = q(app_catalog::describe(p, entries_));
    effect->setText(line);
}

void AppPickerDialog::try_accept() {
    const std::string p = pattern();
    if (p.empty() || static_cast<int>(QString::fromStdString(p).size()) < kMinAppRule) return;
    chosen_pattern = p;
    const AppEntry* e = selected();
    chosen_label = e ? e->name : std::string();
    accept();
}

std::pair<std::string, std::string> pick_app(QWidget* parent, const RunDialog& run, const QString& title,
                                             const QString& intro, std::optional<std::vector<AppEntry>> entries) {
    AppPickerDialog dialog(parent, title, intro, std::move(entries), read_app_catalog);
    if (run(dialog) != QDialog::Accepted) return {};
    return {dialog.chosen_pattern, dialog.chosen_label};
}

}  // namespace orvane::gui::rules
