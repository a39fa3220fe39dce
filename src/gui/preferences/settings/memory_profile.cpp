#include "gui/preferences/settings/memory_profile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/json.h"
#include "core/log.h"
#include "core/run_marker.h"
#include "core/store_files.h"
#include "gui/toolkit/controls/cell_sizing.h"
#include "gui/toolkit/controls/fit_height.h"
#include "gui/toolkit/controls/flow_layout.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/preferences/settings/section_kit.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "gui/theme/palettes.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::settings_page {

namespace {

using surfaces::CollapsibleSection;

constexpr int kRowHeight = 40;
constexpr int kButtonHeight = 28;

constexpr char kMemoryIntro[] =
    "Stored locally to personalize your nudges. You can edit, delete, or wipe everything at any time.";
constexpr char kMemoryPlaceholder[] = "Add a fact about you, e.g. \"I work best in the morning\"";
constexpr char kOnboardingIntro[] =
    "Start the welcome interview over to redo your goals, preferences, coaching tone, privacy, and AI-mode "
    "choice. Your memory items are kept.";
constexpr char kWipeQuestion[] =
    "Erase everything Orvane remembers about you? The stored profile keeps your goals, and only the list under "
    "What Orvane remembers is wiped.";
constexpr char kEditorText[] =
    "Memory items live in the 'WHAT ORVANE REMEMBERS' section further down this tab - scroll to find it.";
constexpr char kRerunQuestion[] =
    "Clear your profile and run the welcome interview again now? Your memory items are kept.";
constexpr char kClearChatQuestion[] =
    "Erase the entire chat history with the companion? Both this tab and the floating widget will start fresh.";
constexpr char kClearStatsQuestion[] =
    "This permanently deletes your local app-usage history (stats.json). The current session will start fresh. "
    "Continue?";
constexpr char kQuitQuestion[] = "Quit Orvane completely?";
constexpr char kQuitDetail[] =
    "This fully closes the app, so it stops watching for distractions and the global shortcuts stop working until "
    "you open it again.  (Closing the window just hides Orvane to the tray.)";

constexpr char kPendingStyle[] =
    "QLabel { color: #F2C230; font-size: 11px; font-weight: 700; letter-spacing: 1.2px; background: transparent; }";
constexpr char kConfirmedStyle[] =
    "QLabel { color: #A7ADB8; font-size: 11px; font-weight: 700; letter-spacing: 1.2px; background: transparent; }";
constexpr char kApproveStyle[] =
    "QPushButton { background: #18C8C8; color: #0F1115; border: none; border-radius: 6px; padding: 5px 12px; "
    "font-weight: 600; } QPushButton:hover { background: #2ed8d8; }";

QLabel* styled_label(const QString& text, const char* style, bool wrap = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    theme::palettes::set_stylesheet(l, QString::fromLatin1(style));
    return l;
}

void repolish(QPushButton* b) {
    b->style()->unpolish(b);
    b->style()->polish(b);
}

QPushButton* button(const QString& text, const char* kind = nullptr) {
    auto* b = new QPushButton(text);
    if (kind) {
        b->setProperty(kind, true);
        repolish(b);
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A row's button in a cell of its own, centred, measured with the
// stylesheet it will be drawn with (so the column fits its words).
QWidget* button_cell(QPushButton* b) {
    auto* host = new QWidget;
    host->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(b, 0, Qt::AlignCenter);
    return host;
}

void place_button(QTableWidget* t, int r, int c, QPushButton* b) {
    // Low enough for a 40 px row, whatever padding the button kinds ask.
    if (b->styleSheet().isEmpty())
        theme::palettes::set_stylesheet(b, QStringLiteral("QPushButton { padding: 4px 12px; min-height: 0px; }"));
    b->setFixedHeight(kButtonHeight);
    t->setCellWidget(r, c, button_cell(b));
    b->ensurePolished();
    b->setMinimumWidth(b->sizeHint().width());
}

QTableWidgetItem* fixed_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

void table_look(QTableWidget* t, const QStringList& headings) {
    t->setHorizontalHeaderLabels(headings);
    t->verticalHeader()->setVisible(false);
    t->setShowGrid(false);
    t->setWordWrap(true);
    // The rows' buttons get the whole 40 px of their row.
    theme::palettes::set_stylesheet(t, QStringLiteral("QTableWidget::item { padding: 0px 8px; }"));
    auto* h = t->horizontalHeader();
    for (int c = 0; c < t->columnCount(); ++c)
        h->setSectionResizeMode(c, c == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// The program's own question: the cancelling answer is the default, and a
// box that cannot be shown is a no.

}  // namespace

const std::vector<std::string>& memory_types() {
    static const std::vector<std::string> types{"preference",         "goal",           "distraction",
                                                "productive_context", "coaching_style", "user_instruction"};
    return types;
}

QString memory_type_label(const std::string& type) {
    QStringList words = QString::fromStdString(type).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString& w : words) w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

MemoryProfileSettings::MemoryProfileSettings(controls::UiPorts& ui, MemoryProfileWindow window, QObject* parent)
    : QObject(parent), ui_(ui), w_(std::move(window)) {}

void MemoryProfileSettings::install(SettingsServices& services) {
    QPointer<MemoryProfileSettings> self(this);
    services.sections[QString::fromLatin1(kMemoryTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_memory_section(page, p) : nullptr;
    };
    services.sections[QString::fromLatin1(kOnboardingTitle)] = [self](SettingsPage& page, QWidget* p) {
        return self ? self->make_onboarding_section(page, p) : nullptr;
    };
}

QWidget* MemoryProfileSettings::dialog_parent() const { return w_.window ? w_.window() : nullptr; }

bool MemoryProfileSettings::ask(const QString& title, const QString& body, const QString& yes, const QString& no) {
    try {
        // The cancelling answer is the default.
        return ui_.confirm(dialog_parent(), title, body, yes, no, false, true);
    } catch (const std::exception&) {
        log_caught("a question box");
        return false;
    }
}

void MemoryProfileSettings::tell(const QString& title, const QString& body) {
    try {
        ui_.alert(dialog_parent(), title, body);
    } catch (const std::exception&) {
        log_caught("a message box");
    }
}

// ---------------------------------------------------------------- sections

CollapsibleSection* MemoryProfileSettings::make_memory_section(SettingsPage&, QWidget* parent) {
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kMemoryTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* intro = styled_label(QString::fromUtf8(kMemoryIntro), kMutedLabelStyle, true);
    intro->setProperty("muted", true);
    column->addWidget(intro);

    c_.pending_label = styled_label(QStringLiteral("PENDING SUGGESTIONS"), kPendingStyle);
    c_.pending_label->hide();
    column->addWidget(c_.pending_label);
    c_.pending_table = new QTableWidget(0, 4);
    c_.pending_table->setObjectName(QStringLiteral("pendingMemoryTable"));
    table_look(c_.pending_table, {QStringLiteral("Type"), QStringLiteral("Suggested memory"), QString(), QString()});
    c_.pending_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c_.pending_table->setSelectionMode(QAbstractItemView::NoSelection);
    c_.pending_table->hide();
    column->addWidget(c_.pending_table);

    c_.confirmed_label = styled_label(QStringLiteral("CONFIRMED MEMORIES"), kConfirmedStyle);
    column->addWidget(c_.confirmed_label);
    c_.memory_table = new QTableWidget(0, 3);
    c_.memory_table->setObjectName(QStringLiteral("memoryTable"));
    table_look(c_.memory_table, {QStringLiteral("Type"), QStringLiteral("Memory (double-click to edit)"), QString()});
    c_.memory_table->setEditTriggers(QAbstractItemView::DoubleClicked);
    c_.memory_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(c_.memory_table, &QTableWidget::itemChanged, this, &MemoryProfileSettings::on_memory_cell_edited);
    column->addWidget(c_.memory_table);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    c_.type_combo = new QComboBox;
    for (const std::string& t : memory_types()) c_.type_combo->addItem(memory_type_label(t), QString::fromStdString(t));
    row->addWidget(c_.type_combo);
    c_.input = new QLineEdit;
    c_.input->setPlaceholderText(QString::fromUtf8(kMemoryPlaceholder));
    connect(c_.input, &QLineEdit::returnPressed, this, &MemoryProfileSettings::add_memory_from_inputs);
    row->addWidget(c_.input, 1);
    c_.add = button(QStringLiteral("Add"));
    c_.add->setMinimumWidth(80);
    connect(c_.add, &QPushButton::clicked, this, &MemoryProfileSettings::add_memory_from_inputs);
    row->addWidget(c_.add);
    c_.wipe_all = button(QStringLiteral("Wipe All"), "danger");
    c_.wipe_all->setMinimumWidth(96);
    connect(c_.wipe_all, &QPushButton::clicked, this, &MemoryProfileSettings::wipe_memory);
    row->addWidget(c_.wipe_all);
    column->addLayout(row);

    section->addWidget(body);
    if (w_.profiles) {
        // Queued: the store may announce from inside a cell's edit or a row's
        // button, which the refill takes away.
        connect(w_.profiles, &ai::ProfileStore::memory_changed, this, &MemoryProfileSettings::refresh_later,
                Qt::QueuedConnection);
        refresh_memory_table();
    }
    return section;
}

CollapsibleSection* MemoryProfileSettings::make_onboarding_section(SettingsPage&, QWidget* parent) {
    auto* section = new CollapsibleSection(
        QString::fromLatin1(kOnboardingTitle), parent,
        surfaces::CollapsibleOptions{.expanded = false, .accent = QString::fromLatin1(kSectionAccent)});
    section->addLayout(build_onboarding_section_body());
    return section;
}

QLayout* MemoryProfileSettings::build_onboarding_section_body() {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* intro = styled_label(QString::fromUtf8(kOnboardingIntro), kMutedLabelStyle, true);
    intro->setProperty("muted", true);
    column->addWidget(intro);

    auto* host = new QWidget;
    host->setAttribute(Qt::WA_TranslucentBackground);
    auto* flow = new controls::FlowLayout(host, 0, 8, 6);
    c_.rerun = button(QStringLiteral("Re-run Onboarding"));
    connect(c_.rerun, &QPushButton::clicked, this, &MemoryProfileSettings::reset_onboarding);
    c_.export_profile = button(QStringLiteral("Export Profile + Memory"), "secondary");
    connect(c_.export_profile, &QPushButton::clicked, this, &MemoryProfileSettings::export_profile);
    c_.open_editor = button(QStringLiteral("Open Memory Editor"), "secondary");
    connect(c_.open_editor, &QPushButton::clicked, this, &MemoryProfileSettings::open_memory_editor);
    c_.quit = button(QStringLiteral("Quit Orvane"), "secondary");
    connect(c_.quit, &QPushButton::clicked, this, &MemoryProfileSettings::quit_app);
    for (QPushButton* b : {c_.rerun.data(), c_.export_profile.data(), c_.open_editor.data(), c_.quit.data()})
        flow->addWidget(b);
    column->addWidget(host);
    return column;
}

// ------------------------------------------------------------- the tables

void MemoryProfileSettings::refresh_later() {
    if (refresh_queued_) return;
    refresh_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (refresh_queued_) refresh_memory_table();
    });
}

void MemoryProfileSettings::refresh_memory_table() {
    refresh_queued_ = false;
    if (!c_.memory_table || !c_.pending_table) return;
    // Filling the table is not an edit.
    const QSignalBlocker quiet(c_.memory_table);
    ++refills_;
    row_ids_.clear();
    c_.pending_table->setRowCount(0);
    c_.memory_table->setRowCount(0);
    std::vector<ai::MemoryItem> pending, confirmed;
    if (w_.profiles) {
        for (auto& m : w_.profiles->memory_items(std::string("active")))
            (m.confidence == "inferred" ? pending : confirmed).push_back(std::move(m));
    }

    QPointer<MemoryProfileSettings> self(this);
    for (const auto& m : pending) {
        const int r = c_.pending_table->rowCount();
        c_.pending_table->insertRow(r);
        c_.pending_table->setItem(r, 0, fixed_item(memory_type_label(m.type)));
        c_.pending_table->setItem(r, 1, fixed_item(QString::fromStdString(m.content)));
        auto* approve = button(QStringLiteral("Approve"));
        theme::palettes::set_stylesheet(approve, QString::fromLatin1(kApproveStyle));
        connect(approve, &QPushButton::clicked, this, [self, id = m.id] {
            if (self && self->w_.profiles) self->w_.profiles->approve_memory(id);
        });
        place_button(c_.pending_table, r, 2, approve);
        auto* reject = button(QStringLiteral("Reject"), "secondary");
        connect(reject, &QPushButton::clicked, this, [self, id = m.id] {
            if (self && self->w_.profiles) self->w_.profiles->reject_memory(id);
        });
        place_button(c_.pending_table, r, 3, reject);
        c_.pending_table->setRowHeight(r, kRowHeight);
    }
    for (const auto& m : confirmed) {
        const int r = c_.memory_table->rowCount();
        c_.memory_table->insertRow(r);
        c_.memory_table->setItem(r, 0, fixed_item(memory_type_label(m.type)));
        c_.memory_table->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(m.content)));
        auto* del = button(QStringLiteral("Delete"), "danger");
        connect(del, &QPushButton::clicked, this, [self, id = m.id] {
            if (self && self->w_.profiles) self->w_.profiles->delete_memory(id);
        });
        place_button(c_.memory_table, r, 2, del);
        c_.memory_table->setRowHeight(r, kRowHeight);
        row_ids_.push_back(m.id);
    }
    controls::fit_action_columns(c_.pending_table, {2, 3});
    controls::fit_action_columns(c_.memory_table, {2});
    controls::fit_to_rows(c_.pending_table);
    controls::fit_to_rows(c_.memory_table, controls::FitOptions{.min_rows = 3});
    const bool any_pending = !pending.empty();
    c_.pending_label->setVisible(any_pending);
    c_.pending_table->setVisible(any_pending);
}

void MemoryProfileSettings::on_memory_cell_edited(QTableWidgetItem* item) {
    if (!item || !w_.profiles || item->column() != 1) return;
    const int row = item->row();
    if (row < 0 || static_cast<std::size_t>(row) >= row_ids_.size()) return;
    const std::string id = row_ids_[static_cast<std::size_t>(row)];
    const std::string text = item->text().trimmed().toStdString();
    QString title, body;
    try {
        w_.profiles->update_memory_content(id, text);
        return;
    } catch (const ai::SensitiveMemoryRejected& e) {
        title = QString::fromUtf8(kSensitiveTitle);
        body = controls::plain_html(QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        title = QString::fromUtf8(kUpdateFailedTitle);
        body = controls::plain_html(friendly_error(e, QStringLiteral("save")));
    }
    // After this edit has ended: the box, then the stored text back in the
    // cell (the refill replaces the item being edited).
    QTimer::singleShot(0, this, [this, title, body] {
        tell(title, body);
        refresh_memory_table();
    });
}

void MemoryProfileSettings::add_memory_from_inputs() {
    if (!w_.profiles || !c_.input) return;
    const QString text = c_.input->text().trimmed();
    if (text.isEmpty()) return;
    std::string type = c_.type_combo ? c_.type_combo->currentData().toString().toStdString() : std::string();
    if (type.empty()) type = "preference";
    try {
        w_.profiles->add_memory(type, text.toStdString(), "user_input");
        c_.input->clear();
    } catch (const ai::SensitiveMemoryRejected& e) {
        tell(QString::fromUtf8(kSensitiveTitle),
             controls::plain_html(QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        tell(QString::fromUtf8(kAddFailedTitle),
             controls::plain_html(friendly_error(e, QStringLiteral("save"))));
    }
}

void MemoryProfileSettings::wipe_memory() {
    if (!w_.profiles) return;
    if (!ask(QStringLiteral("Wipe memory"), QString::fromUtf8(kWipeQuestion))) return;
    w_.profiles->clear_memory();
}

void MemoryProfileSettings::open_memory_editor() {
    if (c_.memory_table) refresh_memory_table();
    tell(QStringLiteral("Memory editor"), controls::plain_html(QString::fromUtf8(kEditorText)));
}

// ------------------------------------------------------ onboarding, profile

void MemoryProfileSettings::reset_onboarding() {
    if (!w_.profiles) return;
    if (!ask(QStringLiteral("Re-run onboarding"), QString::fromUtf8(kRerunQuestion))) return;
    w_.profiles->reset_onboarding();

    MonitorThread* monitor = w_.monitor ? w_.monitor() : nullptr;
    if (monitor) monitor->suppress();
    // Why the wizard did not run: the kind of failure, never its message.
    std::string failure;
    if (!w_.run_onboarding_wizard) {
        failure = "no onboarding wizard in this build";
    } else {
        try {
            w_.run_onboarding_wizard();
        } catch (...) {
            failure = caught_kind();
        }
    }
    // Released whatever the wizard did.
    if (monitor) monitor->unsuppress();

    try {
        if (w_.refresh_today) w_.refresh_today();
    } catch (...) {
        log_caught("re-run onboarding: refresh Today");
    }
    if (!failure.empty()) {
        log::infof(kWizardFailedLog, failure);
        tell(QString::fromUtf8(kOnboardingResetTitle),
             QString::fromUtf8(kOnboardingResetText));
        return;
    }
    try {
        if (w_.draft_goals_from_onboarding) w_.draft_goals_from_onboarding();
    } catch (...) {
        log::infof(kGoalsDraftLog, caught_kind());
    }
    try {
        if (w_.apply_fully_local_choice) w_.apply_fully_local_choice();
    } catch (...) {
        log::infof(kFullyLocalLog, caught_kind());
    }
}

void MemoryProfileSettings::export_profile() {
    if (!w_.profiles) return;
    const QString title = QStringLiteral("Export profile + memory");
    const QString filter = QStringLiteral("JSON Files (*.json)");
    const QString proposed = QString::fromLatin1(kProfileFileName);
    QString path;
    try {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty()) folder = QDir::homePath();
        path = ui_.save_file(dialog_parent(), title, QDir(folder).filePath(proposed), filter);
    } catch (const std::exception&) {
        log_caught("export profile: the save dialog");
        return;
    }
    if (path.isEmpty()) return;
    try {
        // {profile, memory}: every item, rejected ones too; words as written.
        write_file_atomic(path.toStdString(), dump(w_.profiles->export_mapping(), 2, false));
        log::info("Profile exported (profile and memory)");
    } catch (const std::exception& e) {
        log_caught("export profile");
        tell(QStringLiteral("Export didn't finish"),
             controls::plain_html(friendly_error(e, QStringLiteral("export"))));
        return;
    }
    tell(QStringLiteral("Exported"),
         QStringLiteral("Profile exported to:<br>") + controls::plain_html(QDir::toNativeSeparators(path)));
}

void MemoryProfileSettings::quit_app() {
    const QString body = QStringLiteral("<b>%1</b><br><br>%2")
                             .arg(controls::plain_html(QString::fromUtf8(kQuitQuestion)),
                                  controls::plain_html(QString::fromUtf8(kQuitDetail)));
    if (!ask(QStringLiteral("Quit Orvane"), body, QStringLiteral("Quit Orvane"), QStringLiteral("Cancel"))) return;
    // Named first, so the next start tells this quit from a crash or a kill.
    ui_.record_exit(exit_reason::WINDOW_QUIT);
    ui_.quit();
}

// ------------------------------------------------------------------ clears

void MemoryProfileSettings::clear_conversation() {
    if (!w_.conversation) return;
    if (!ask(QStringLiteral("Clear conversation"), QString::fromUtf8(kClearChatQuestion))) return;
    // The store saves and announces; every chat view empties on its signal.
    w_.conversation->clear();
}

void MemoryProfileSettings::clear_stats() {
    if (!ask(QStringLiteral("Clear all usage stats"), QString::fromUtf8(kClearStatsQuestion))) return;
    if (MonitorThread* monitor = w_.monitor ? w_.monitor() : nullptr) {
        try {
            // Safe against the monitor's tick: it takes the monitor's locks.
            monitor->clear_usage_stats();
        } catch (...) {
            log_caught("clear usage stats");
        }
    }
    for (const auto& refresh : {w_.refresh_overview, w_.refresh_history}) {
        try {
            if (refresh) refresh();
        } catch (...) {
            log_caught("clear usage stats: refresh");
        }
    }
    tell(QStringLiteral("Cleared"), QStringLiteral("Usage stats cleared."));
}

}  // namespace orvane::gui::settings_page
