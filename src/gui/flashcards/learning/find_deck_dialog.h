// "Find a deck online": opens the shared-deck search for a topic in the
// browser, watches the Downloads folder for the package the person saves
// there, and imports it.  The program itself downloads nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "gui/flashcards/learning/deck_import.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orvane {
class LearningStore;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::learning {

inline constexpr char kFindDeckTitle[] = "Find a deck online";
inline constexpr char kFindDeckNoCards[] =
    "No cards found in that deck.  It may be media-only or in a format Orvane couldn't read.";
inline constexpr int kFindDeckWatchMs = 1500;

// The folder Downloads in the home folder when it exists, else the home.
QString downloads_dir();
// The search page for a topic (the topic as an HTML form value).
std::string deck_search_url(const QString& topic);
// The newest package (".apkg" in any case) directly in folder modified
// later than two seconds before since (epoch seconds); the first listed
// wins a tie.  Nothing when there is none or the folder cannot be listed.
std::optional<QString> find_recent_apkg(double since, const QString& folder = downloads_dir());

class FindDeckDialog : public QDialog {
    Q_OBJECT
public:
    // "Choose deck", the import's boxes and its question go through `ui`,
    // which outlives the dialog.
    FindDeckDialog(controls::UiPorts& ui, LearningStore* store, std::function<void()> on_imported,
                   QWidget* parent = nullptr);
    ~FindDeckDialog() override;

    // Where the watch looks (the Downloads folder unless a test moves it);
    // "Choose deck" starts there too.
    QString watch_folder;

    void search();
    void choose_by_hand();
    void import_found();
    void watch_tick();
    void offer(const QString& path);

    bool watching() const;
    QString found_path() const { return found_; }
    QLineEdit* topic_field() const { return topic_; }
    QLabel* status_label() const { return status_; }
    QPushButton* search_button() const { return search_button_; }
    QPushButton* choose_button() const { return choose_button_; }
    QPushButton* import_button() const { return import_button_; }
    QPushButton* close_button() const { return close_button_; }

protected:
    void done(int result) override;

private:
    controls::UiPorts& ui_;
    LearningStore* store_;
    std::function<void()> on_imported_;
    double search_start_ = 0.0;
    QString found_;
    QTimer* watch_ = nullptr;
    QLineEdit* topic_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* search_button_ = nullptr;
    QPushButton* choose_button_ = nullptr;
    QPushButton* import_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
};

}  // namespace orvane::gui::learning
