// The one guard every sample-writing button of the developer section goes
// through.  There is no demo copy of the person's data: a sample written
// from a window working on the real data folder lands beside the person's
// own records (and, with sync on, on their other devices), so the button
// asks first.  A window working on a scratch configuration somewhere else
// writes without asking.
//
// Threads: GUI thread only (the question is a modal box over the window).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::controls {
class MessageDialog;
}

namespace orvane::gui::dev_tools {

class DevTools;

// True when the window's configuration lives in the per-user data folder, or has no path (counts as real).
bool dev_on_real_data(const DevTools& dev);
// Asks before sample data goes into real data (Cancel is the default; Enter or Escape write nothing); true = go ahead.
// Outside the real data folder it returns true without asking. `what` names the samples.
bool dev_confirm_samples(DevTools& dev, const QString& what);

// The whole question: what is written where, whether sync carries it and
// how to take it back.  Empty texts take the defaults below.
struct SampleQuestion {
    QString title;       // the window title
    QStringList writes;  // one plain sentence for each thing written, and where
    bool synced = true;  // true when any of it is a kind sync carries
    QString undo;        // how to take it back
    QString question;    // the headline
    QString yes_label;   // the go-ahead button
    QString lead;        // the first paragraph under the headline
};
bool dev_confirm_samples(DevTools& dev, const SampleQuestion& q);

// The test on a bare configuration (null counts as real).
bool config_on_real_data(const ConfigManager* config);
// Sync switched on and consented to; any failure reads as off.
bool sync_carries_samples(const ConfigManager* config);

inline constexpr char kDefaultLead[] =
    "There is no demo copy any more: this goes into your real Orvane data, beside your own.";
inline constexpr char kDefaultQuestion[] = "Write sample data into your real data?";
inline constexpr char kDefaultYes[] = "Write the samples";
inline constexpr char kBullet[] = "\u2022 ";
inline constexpr char kNotSynced[] = "None of it syncs. It stays on this computer.";
inline constexpr char kSyncOn[] =
    "Sync is on, so it also goes to your account and to every device signed in to it, your phone included.";
inline constexpr char kSyncOff[] =
    "Sync is off, so it stays on this computer, and would go to your account if you turned sync on later.";

// The informative text: lead, writes, the sync sentence and the undo,
// separated by blank lines.
QString sample_question_text(const SampleQuestion& q, bool sync_on);
// The box that asks (not shown yet): the headline, the informative text,
// the go-ahead button and Cancel, Cancel the default and the escape.
controls::MessageDialog* sample_question_box(QWidget* parent, const SampleQuestion& q, bool sync_on);
// Whether the box's answer was the go-ahead button.
bool sample_question_said_yes(const controls::MessageDialog& box);

// A question as it would have been shown: the filled-in question, its
// informative text and whether it was asked at all.
struct AskedSamples {
    SampleQuestion question;
    QString text;
};

// While one lives, the questions `dev` asks are recorded here and answered
// with `answer` instead of shown (tests).  Nested seams stack.
class ScopedSampleAnswers {
public:
    explicit ScopedSampleAnswers(DevTools& dev, bool answer = false);
    ~ScopedSampleAnswers();
    ScopedSampleAnswers(const ScopedSampleAnswers&) = delete;
    ScopedSampleAnswers& operator=(const ScopedSampleAnswers&) = delete;

    void set_answer(bool answer) { answer_ = answer; }
    bool answer() const { return answer_; }
    const std::vector<AskedSamples>& asked() const { return asked_; }
    const AskedSamples& last() const;
    void clear() { asked_.clear(); }
    void record(const SampleQuestion& q, const QString& text) { asked_.push_back({q, text}); }

private:
    DevTools& dev_;
    bool answer_ = false;
    std::vector<AskedSamples> asked_;
    ScopedSampleAnswers* previous_ = nullptr;
};

}  // namespace orvane::gui::dev_tools
