// "Generate a deck": the person describes what they want to learn, the AI
// engine writes the cards on a worker thread, the person reads them,
// removes the ones they do not want, names the deck and adds the rest to
// their flashcards in one step.
//
// One generation at a time.  The worker is held by the program's live set
// until its thread has ended; a result for a dialog that has closed is
// dropped and nothing is added.  Card texts are plain text.  GUI thread
// only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/model_setup.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QThread;

namespace orvane {
class LearningStore;
namespace ai {
class CaptureEngine;
struct Deck;
}  // namespace ai
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::theme::motion {
class LoadingShimmer;
}

namespace orvane::gui::learning {

inline constexpr char GENERATOR_TITLE[] = "Generate a deck";
// Without a model: the sentence every surface says, naming both ways to set one up.
inline constexpr const char* GENERATOR_NO_AI = ai::NO_MODEL_SET_UP;
inline constexpr char GENERATOR_WORKING[] = "Generating\u2026";
inline constexpr char GENERATOR_FAILED[] =
    "Couldn't generate that.  Try a clearer topic, or check you're online and signed in.";
inline constexpr char GENERATOR_ADD_FAILED[] = "Couldn't add those cards. Try again.";
inline constexpr int GENERATOR_DEFAULT_COUNT = 15;

// The count choices, 5 to 40.
const std::vector<int>& generator_counts();

// The worker: calls generate_deck once on its own thread and reports the
// deck as its text (see deck_from_text); any failure is the empty deck.
QThread* make_deck_worker(std::shared_ptr<ai::CaptureEngine> engine, const std::string& request, int count,
                          std::function<void(const QString& text)> on_done, QObject* context);
// The deck a worker's text carries; the empty deck for anything else.
ai::Deck deck_from_text(const QString& text);

class DeckGeneratorDialog : public QDialog {
    Q_OBJECT
public:
    // The fully local notice is asked afresh of the engine's configuration
    // at every Generate and shown through `ui`, which outlives the dialog.
    DeckGeneratorDialog(controls::UiPorts& ui, LearningStore* store, std::shared_ptr<ai::CaptureEngine> ai,
                        QWidget* parent = nullptr);
    ~DeckGeneratorDialog() override;

    // The button, or Enter in the request field.
    void generate();
    // The worker's report.
    void on_result(const ai::Deck& deck);
    void remove_selected();
    void add_to_learning();

    bool generating() const { return generating_; }
    const std::vector<std::pair<std::string, std::string>>& cards() const { return cards_; }
    QLineEdit* request_field() const { return request_; }
    QComboBox* count_box() const { return count_; }
    QPushButton* generate_button() const { return generate_button_; }
    QLineEdit* name_field() const { return name_; }
    QListWidget* card_list() const { return list_; }
    QLabel* status_label() const { return status_; }
    QPushButton* remove_button() const { return remove_button_; }
    QPushButton* close_button() const { return close_button_; }
    QPushButton* add_button() const { return add_button_; }
    theme::motion::LoadingShimmer* shimmer() const { return shimmer_; }

protected:
    void done(int result) override;

private:
    void show_cards();
    void drop_shimmer();

    controls::UiPorts& ui_;
    LearningStore* store_;
    std::shared_ptr<ai::CaptureEngine> ai_;
    std::vector<std::pair<std::string, std::string>> cards_;
    bool generating_ = false;
    bool closed_ = false;
    QLineEdit* request_ = nullptr;
    QComboBox* count_ = nullptr;
    QPushButton* generate_button_ = nullptr;
    QLineEdit* name_ = nullptr;
    QListWidget* list_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    QLabel* status_ = nullptr;
    theme::motion::LoadingShimmer* shimmer_ = nullptr;
    QPushButton* remove_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* add_button_ = nullptr;
};

}  // namespace orvane::gui::learning
