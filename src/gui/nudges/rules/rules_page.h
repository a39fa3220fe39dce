// The Apps & Sites page: its Block & limit page with the seven rule lists,
// the block behaviour card, the never-block lists and the administrator
// banner, and how each rule reads as a row.  Every rule lives in the
// configuration; the page keeps nothing but its widgets and repaints every
// list from the configuration in refresh_all_lists, which the window's
// refresh_all_lists reaches through the page's link (the change dispatcher
// calls it after each list of changes).
//
// A row carries the rule it stands for exactly as stored; what it shows is
// display only and never parsed back.  Rows and labels are plain text.
#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/nudges/rules/app_picker.h"
#include "monitor/rule_conflicts.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QThreadPool;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace orvane {
struct BrowserServices;
class ConfigManager;
}

namespace orvane::gui::block_behavior {
class BlockBehaviorCard;
}
namespace orvane::gui::companion {
class CompanionMonitor;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::rules {

class ManualWarningDialog;
class SchedulesPage;

// The seven rule lists, in the order the page builds them.
inline constexpr const char* APPS_BLOCKED = "apps.blocked";
inline constexpr const char* APPS_MODERATED = "apps.moderated";
inline constexpr const char* APPS_FULLSCREEN = "apps.fullscreen_only";
inline constexpr const char* SITES_BLOCKED = "websites.blocked";
inline constexpr const char* SITES_MODERATED = "websites.moderated";
inline constexpr const char* NEVER_APPS = "never_block.apps";
inline constexpr const char* NEVER_SITES = "never_block.websites";

inline constexpr char RULE_ROW_SEP[] = " \u00b7 ";
// Rows that do nothing now (a placeholder, a finished window, a rule that
// cannot work) are drawn in this grey.
inline constexpr char ROW_GREY[] = "#6E7480";
inline constexpr char EXAMPLE_SITE[] = "youtube.com";
inline constexpr char PART_ELSEWHERE[] = "one part of a site, which only works for a block, so this does nothing";

inline constexpr char ADMIN_NOTICE[] =
    "Website blocking won't take effect - Orvane isn't running as administrator (hosts-file edits need it).  Restart "
    "elevated and anything in your list applies automatically.  App blocking and time limits still work without "
    "admin.";
// Where the program cannot restart itself with more rights, the banner says
// what is really missing and offers no button.
inline constexpr char ADMIN_NOTICE_NO_RESTART[] =
    "Website blocking won't take effect - Orvane can't write this computer's hosts file.";

// ------------------------------------------------------------------ rows

// The one placeholder row of an empty list.
std::string empty_state_hint(std::string_view config_path);
// The name and each non-empty fact, trimmed, joined with RULE_ROW_SEP.
std::string rule_row(std::string_view name, const std::vector<std::string>& facts = {});
// The entry a row stands for ("" for no item); an item carrying none falls
// back to its text cut before the first "  (".
std::string rule_value(const QListWidgetItem* item);
// The name an app rule reads by: from `names` (entry -> row name), else the
// registry's known name, else the entry.
std::string app_row_name(const std::string& entry, const std::map<std::string, std::string>* names = nullptr);
// The twelve-hour sentence of a window ("9:00 AM to 5:00 PM"), or
// "{start} to {end}" when the sentence is empty.
std::string fmt_block_window(const json& window);
// A limited app's limits fact by the block behaviour.
std::string limits_phrase(std::string_view mode, double warn, double close, int warning_min);

// The first conflict that names each row of one place, by the finder's name
// form of the entry (one pass over the finder's answer per list).
using ConflictIndex = std::unordered_map<std::string, const rule_conflicts::Conflict*>;
ConflictIndex index_conflicts(const std::string& place, const std::vector<rule_conflicts::Conflict>& conflicts);

// ------------------------------------------------------------ the window

// What the two pages of Apps & Sites need of the main window, taken by
// reference; it outlives the pages.  The program's is the window's own
// (gui/window/dashboard/rules_window.h), tests hand their own.
class RulesWindow {
public:
    virtual ~RulesWindow() = default;

    // The configuration every rule lives in (null: a page with nothing to
    // show), and which browsers can keep a part of a site.
    virtual ConfigManager* config() const = 0;
    virtual const BrowserServices& browsers() const = 0;
    // Built with administrator rights (read once, when the page is built),
    // and whether the program can restart itself with them here.
    virtual bool admin() const = 0;
    virtual bool can_relaunch_elevated() const = 0;
    // Whether this run may change the system at all (false under
    // ORVANE_NO_SYSTEM_CHANGES).
    virtual bool system_changes_allowed() = 0;
    // The running monitor as the change dispatcher reaches it (may be null).
    virtual companion::CompanionMonitor* monitor() = 0;
    virtual void push_undo(const QString& label, std::function<void()> undo, std::function<void()> redo,
                           const QString& toast) = 0;
    virtual void restart_as_admin() = 0;
    // A hidden holder beside the controls the anchors name, filled with a
    // note while a setting elsewhere disagrees with them.
    virtual QWidget* setting_conflict_slot(const QStringList& anchors, QWidget* parent) = 0;
    // Where an anchor's control lives, for a jump from a note elsewhere.
    virtual void register_setting_target(const QString& anchor, QWidget* widget, const QString& page) = 0;
    // Saves settings.<key>, shows the saved notice and repaints the notes.
    virtual void autosave(const std::string& key, const json& value) = 0;
    // Runs fn on the GUI thread; callable from any thread.
    virtual void run_on_main(std::function<void()> fn) = 0;
    // Brings Apps & Sites forward, on its Schedules tab or on Block & limit.
    virtual void show_page(bool schedules) = 0;
    // Repaints the setting-conflict notes of Settings.
    virtual void poll_setting_notes() = 0;
    // Runs a rule dialog (the app picker among them) modally and answers
    // its result.
    virtual int run_dialog(QDialog& dialog) = 0;
    // An information box; the body is shown as written.
    virtual void inform(const QString& title, const QString& body) = 0;
    // A question with its buttons, the default one by index; answers the
    // index of the button chosen, -1 when the box was closed.
    virtual int ask(const QString& title, const QString& body, const QStringList& buttons, int default_index) = 0;
    // The window the rule dialogs open over (may be null).
    virtual QWidget* window() const = 0;
};

// The program's own modal with two or three buttons (the middle one of
// three beside OK), its body plain text: the index of the button chosen, -1
// when closed.  `run` runs the modal (the window's is its UI ports'
// run_dialog).
int ask_choice(QWidget* parent, const QString& title, const QString& body, const QStringList& buttons,
               int default_index, const std::function<int(QDialog&)>& run);

// What a website block that could not be written says.
inline constexpr char BLOCK_NOT_APPLIED[] = "Website added to the list but the OS-level block didn't apply.  ";
inline constexpr char HOSTS_NOT_WRITABLE[] =
    "Orvane can't write this computer's hosts file, so this site is listed but not blocked yet.";
inline constexpr char SYSTEM_CHANGES_OFF[] =
    "This site is on your list, but it isn't blocked: Orvane was started with system changes switched off, so it "
    "leaves this computer's hosts file alone.  Start Orvane without that setting to enforce website blocks.";

// ------------------------------------------------------------ the page

class RulesPage : public QScrollArea {
    Q_OBJECT
public:
    explicit RulesPage(RulesWindow& window, QWidget* parent = nullptr);

    RulesWindow& window() { return w_; }

    // Refills one list from the configuration; `conflicts` already read by
    // the caller, else read here once.
    void populate_list(QListWidget* list, const std::string& config_path,
                       const std::vector<rule_conflicts::Conflict>* conflicts = nullptr);
    // Repaints everything the page shows from the configuration.
    void refresh_all_lists();
    // The block behaviour card's change handler.
    void on_block_behavior_changed(const std::string& key, const json& value);

    // Config path -> list, in build order.
    const std::vector<std::pair<std::string, QListWidget*>>& list_widgets() const { return lists_; }
    QListWidget* list_for(const std::string& config_path) const;
    // The buttons under a list (the never-block card's under never_block).
    const std::map<std::string, std::vector<QPushButton*>>& buttons() const { return buttons_; }

    // ------------------------------------------------ rules that fight

    // The finder's answer for the configuration now; empty when it fails.
    std::vector<rule_conflicts::Conflict> all_conflicts() const;
    // The first conflict that names the row, or nothing.
    static std::optional<rule_conflicts::Conflict> row_conflict(const std::string& place, const std::string& entry,
                                                                const std::vector<rule_conflicts::Conflict>& conflicts);
    void refresh_conflict_banner(const std::vector<rule_conflicts::Conflict>* conflicts = nullptr);
    void refresh_conflict_note(const std::string& config_path);
    // Lands on the row of the rule (Block & limit or the Schedules table).
    bool jump_to_rule(const rule_conflicts::Rule& rule);
    bool jump_to_first_conflict();
    // Every list, the banner and the setting-conflict notes from one reading.
    void refresh_conflict_marks();

    struct ConflictNote {
        QWidget* holder = nullptr;
        QLabel* message = nullptr;
        QPushButton* button = nullptr;
    };
    const std::map<std::string, ConflictNote>& conflict_notes() const { return notes_; }

    // Runs hosts-file and DNS work off the GUI thread, one job after another
    // (empty: the page's own worker; a test holds the jobs); results come
    // back through the window's run_on_main.
    std::function<void(std::function<void()>)> run_in_background;
    // The conflict finder (a counting one in the benchmark).
    std::function<std::vector<rule_conflicts::Conflict>(const ConfigManager&)> read_conflicts;
    // Selects a schedule's row on the Schedules table (filled with that page).
    std::function<bool(const rule_conflicts::Rule&)> select_schedule_row;

    block_behavior::BlockBehaviorCard* block_behavior_card = nullptr;
    QWidget* conflict_banner = nullptr;
    QLabel* conflict_line = nullptr;
    QPushButton* show_me_button = nullptr;
    QWidget* admin_banner = nullptr;
    QPushButton* admin_button = nullptr;
    QLabel* moderated_sites_subtitle = nullptr;

    // ------------------------------------------------ adding and removing

    void add_item(QListWidget* list, const std::string& config_path, bool is_app);
    // The website value to save ("" to save nothing): a whole site, or one
    // part of it where the person chose that.
    std::string whole_site_or_ask(const std::string& value, const std::string& config_path);
    void remember_app_label(const std::string& pattern, const std::string& label);
    void remove_item(QListWidget* list, const std::string& config_path);
    // Removes one rule with its limit and hours (also the redo of a removal).
    void remove_rule_value(const std::string& config_path, const std::string& value, QListWidget* list = nullptr);
    // Puts a removed rule back at the end with its side record (the undo).
    void readd_rule_item(const std::string& config_path, const std::string& value, const json& side,
                         QListWidget* list = nullptr);
    void remove_never_block();
    void edit_threshold(QListWidget* list);
    void edit_block_hours(QListWidget* list, const std::string& config_path = APPS_BLOCKED);
    void edit_moderate_hours(QListWidget* list);
    // The rule of the list's first selected row, or nothing.
    static std::optional<std::string> selected_app_name(QListWidget* list);
    // Hosts-file and DNS work handed to the worker and not yet answered.
    int hosts_jobs_in_flight() const { return jobs_in_flight_; }
    // Waits for the worker's running job (at quit: a job reaches the
    // monitor, which goes before the page's own widgets do).
    void wait_for_worker();

    // ------------------------------------------- categories and the DNS filter

    void on_category_toggled(const std::string& key, bool on);
    void edit_category_hours(const std::string& key);
    void apply_hours_label(QLabel* label, const json& window);
    // Mirrors categories.blocked into the boxes; saves nothing.
    void refresh_category_checkboxes();
    // Ticks every category the blocked lists already cover in full.
    void auto_enable_full_categories();
    std::string dns_coverage_text() const;
    void refresh_dns_coverage();
    void set_dns_switch(bool on);
    void show_dns_message(const QString& text, bool good = true);
    void on_dns_filter_toggled(bool on);
    void on_dns_choice_changed();
    void refresh_dns_filter_status();
    bool dns_busy() const { return dns_busy_; }

    std::map<std::string, QCheckBox*> category_checkboxes;
    std::map<std::string, QPushButton*> category_hour_buttons;
    std::map<std::string, QLabel*> category_hours_labels;
    QCheckBox* dns_switch = nullptr;
    QComboBox* dns_choice = nullptr;
    QLabel* dns_description = nullptr;
    QLabel* dns_coverage = nullptr;
    QLabel* dns_status = nullptr;

    // The other parts of the repaint, filled as those parts arrive: the
    // schedules table and the History page.
    std::function<void()> refresh_schedules;
    std::function<void()> refresh_history;

    template <class Census>
    void describe(Census& c) const {
        c.may_lack("run_in_background", run_in_background, "the page's own worker runs the jobs");
        c.required("read_conflicts", read_conflicts);
        c.required("select_schedule_row", select_schedule_row);
        c.required("refresh_schedules", refresh_schedules);
        c.required("refresh_history", refresh_history);
    }

private:
    QGroupBox* make_list_card(const QString& title, const QString& subtitle, const std::string& config_path,
                              bool is_app);
    QGroupBox* make_never_block_card();
    QWidget* make_never_block_column(const QString& caption, const std::string& config_path);
    QWidget* make_admin_banner();
    QListWidget* make_list(const std::string& config_path);
    QGroupBox* make_categories_card();
    QWidget* make_dns_filter_block(const std::string& key);
    QLabel* make_dns_pointer_line(const std::string& key);
    void set_dns_busy(bool busy);
    QWidget* make_conflict_banner();
    // Runs `work` on the worker, then `done` on the GUI thread while the
    // page lives.
    void run_hosts_job(std::function<void()> work, std::function<void()> done);
    // The monitor's hosts-file reconciliation, on the worker.
    void sync_hosts_soon();
    // Why a whole-site block did not reach the system, said and logged.
    void report_block_not_applied(bool managed, bool admin, bool changes_off = false);
    void save_window_record(const char* section, const char* map_name, const std::string& key, const json& window);
    QWidget* make_conflict_note(QListWidget* list, const std::string& config_path);
    void mark_conflict_row(QListWidgetItem* item, const std::string& entry, const ConflictIndex& index);

    RulesWindow& w_;
    std::map<std::string, ConflictNote> notes_;
    // Where each note's button leads now.
    std::map<std::string, rule_conflicts::Rule> note_targets_;
    QThreadPool* worker_ = nullptr;
    int jobs_in_flight_ = 0;
    bool dns_busy_ = false;
    std::vector<std::pair<std::string, QListWidget*>> lists_;
    std::map<std::string, std::vector<QPushButton*>> buttons_;
};

// --------------------------------------------------- the Apps & Sites page

// The page builder of the window's Apps & Sites slot: the inner tabs
// "Block & limit" and "Schedules".  Hands the window its Apps & Sites link
// (the lists' repaint, the inner tab brought forward).
QWidget* make_apps_sites_tab(dashboard::PageHost& window, RulesWindow& rules);
// The inner tabs over a Block & limit page and a Schedules page that share
// one RulesWindow (the screenshots build it without a main window).
QTabWidget* build_apps_sites(RulesWindow& window);
SchedulesPage* schedules_page_of(dashboard::PageHost& window);
// The page's parts once built by make_apps_sites_tab (null before).
RulesPage* rules_page_of(dashboard::PageHost& window);
QTabWidget* apps_sites_tabs_of(dashboard::PageHost& window);

// Opens the manual warning dialog for the selected row of `list` (or with no
// target), run through `ui`, and, on acceptance with a message, emits the
// window's manual_warning.
void warn_selected_item(controls::UiPorts& ui, dashboard::PageHost& window, QListWidget* list = nullptr);

}  // namespace orvane::gui::rules
