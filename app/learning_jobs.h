// The flashcards' two rows of the start-up's job table: the ambient tick
// every minute from start-up, and the cards-ready notice every 20 minutes,
// the first two minutes in.  Both stop doing anything once the program
// starts to quit.
#pragma once

#include <QObject>
#include <vector>

#include "background_jobs.h"

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::dashboard {
class Dashboard;
}
namespace orvane::gui::learning {
class AmbientLearning;
}

namespace orvane::app {

inline constexpr char kAmbientTickJob[] = "ambient-learning";
inline constexpr char kReviewNoticeJob[] = "learning-reminder";

// The two rows over the window's ambient review (made here when missing).
std::vector<JobRow> learning_job_rows(gui::learning::AmbientLearning* ambient);

// Makes the window's ambient review, adds its rows to the table and stops
// it at quit.
gui::learning::AmbientLearning* add_learning_jobs(BackgroundJobs& jobs, gui::dashboard::Dashboard& window,
                                                  ConfigManager* config);

}  // namespace orvane::app
