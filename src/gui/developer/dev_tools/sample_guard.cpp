#include "gui/developer/dev_tools/sample_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/store_files.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "oslayer/system_names.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "sync/consent.h"
#include "sync/sync_switch.h"

namespace orvane::gui::dev_tools {

namespace {


constexpr char kYesButtonName[] = "sampleGoAhead";

// Absolute, with links resolved where the folder exists, and case-folded
// where the file system ignores case.
QString normalised_folder(const QString& path) {
    const QFileInfo info(path);
    QString s = info.canonicalFilePath();
    if (s.isEmpty()) s = QDir::cleanPath(info.absoluteFilePath());
    if (os::file_names_ignore_case()) s = QDir::fromNativeSeparators(s).toLower();
    return s;
}

QString or_default(const QString& text, const char* fallback) {
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

}  // namespace

bool config_on_real_data(const ConfigManager* config) {
    try {
        if (!config) return true;
        const QString path = QString::fromStdString(config->path());
        if (path.isEmpty()) return true;
        const QString root = normalised_folder(QString::fromStdString(app_data_root()));
        const QString folder = normalised_folder(QFileInfo(path).absolutePath());
        if (root.isEmpty() || folder.isEmpty()) return true;
        if (folder == root) return true;
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        return folder.startsWith(prefix);
    } catch (...) {
        log_caught("dev real-data test");
        return true;  // when in doubt, the data is real
    }
}

bool dev_on_real_data(const DevTools& dev) { return config_on_real_data(dev.config()); }

bool sync_carries_samples(const ConfigManager* config) {
    try {
        return config && sync::SYNC_ENABLED.get(*config) && sync::has_consent(*config);
    } catch (...) {
        return false;
    }
}

QString sample_question_text(const SampleQuestion& q, bool sync_on) {
    QStringList paragraphs;
    paragraphs << or_default(q.lead, kDefaultLead);
    if (!q.writes.isEmpty()) {
        QStringList lines;
        for (const QString& w : q.writes) lines << QString::fromUtf8(kBullet) + w;
        paragraphs << lines.join(QLatin1Char('\n'));
    }
    paragraphs << QString::fromUtf8(!q.synced ? kNotSynced : sync_on ? kSyncOn : kSyncOff);
    if (!q.undo.isEmpty()) paragraphs << q.undo;
    return paragraphs.join(QStringLiteral("\n\n"));
}

controls::MessageDialog* sample_question_box(QWidget* parent, const SampleQuestion& q, bool sync_on) {
    using Role = controls::MessageDialog::Role;
    auto* box = new controls::MessageDialog(parent, q.title, or_default(q.question, kDefaultQuestion));
    box->set_informative_text(sample_question_text(q, sync_on));
    QPushButton* yes = box->add_button(or_default(q.yes_label, kDefaultYes), Role::Accept);
    yes->setProperty(kYesButtonName, true);
    QPushButton* cancel = box->add_button(QStringLiteral("Cancel"), Role::Reject);
    // An Enter pressed by accident answers Cancel, and so does Escape.
    box->set_default_button(cancel);
    box->set_escape_button(cancel);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

bool sample_question_said_yes(const controls::MessageDialog& box) {
    const QPushButton* clicked = box.clicked_button();
    return clicked && clicked->property(kYesButtonName).toBool();
}

bool dev_confirm_samples(DevTools& dev, const SampleQuestion& q) {
    try {
        if (!dev_on_real_data(dev)) return true;
        const bool sync_on = sync_carries_samples(dev.config());
        if (ScopedSampleAnswers* answers = dev.sample_answers()) {
            SampleQuestion shown = q;
            shown.question = or_default(q.question, kDefaultQuestion);
            shown.yes_label = or_default(q.yes_label, kDefaultYes);
            shown.lead = or_default(q.lead, kDefaultLead);
            answers->record(shown, sample_question_text(q, sync_on));
            return answers->answer();
        }
        // No screen to ask on: nothing is written.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
        QPointer<controls::MessageDialog> box = sample_question_box(&dev.window(), q, sync_on);
        dev.window().ui().run_dialog(*box);
        const bool yes = box && sample_question_said_yes(*box);
        if (box) box->deleteLater();
        return yes;
    } catch (...) {
        log_caught("dev sample question");
        return false;
    }
}

bool dev_confirm_samples(DevTools& dev, const QString& what) {
    SampleQuestion q;
    q.title = what;
    q.writes << what;
    return dev_confirm_samples(dev, q);
}

ScopedSampleAnswers::ScopedSampleAnswers(DevTools& dev, bool answer)
    : dev_(dev), answer_(answer), previous_(dev.sample_answers_) {
    dev.sample_answers_ = this;
}
ScopedSampleAnswers::~ScopedSampleAnswers() { dev_.sample_answers_ = previous_; }

const AskedSamples& ScopedSampleAnswers::last() const {
    static const AskedSamples none;
    return asked_.empty() ? none : asked_.back();
}

}  // namespace orvane::gui::dev_tools
