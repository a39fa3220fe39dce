#include "gui/developer/dev_tools/reminder_tester.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "core/slot_census.h"
#include "core/worker_threads.h"
#include "gui/theme/palettes.h"

namespace orvane::gui::dev_tools {

namespace {

QString text_of(const json& v, const char* key) {
    const auto it = v.find(key);
    if (it == v.end() || it->is_null()) return QStringLiteral("None");
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(dump(*it, -1, false));
}

bool truthy(const json& v, const char* key) {
    const auto it = v.find(key);
    if (it == v.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0.0;
    if (it->is_string()) return !it->get<std::string>().empty();
    return false;
}

std::string reason_of(const json& v) {
    const auto it = v.find("error_reason");
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

QFont fixed_font() {
    QFont font;
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"Cascadia Code", "Consolas"})
        if (families.contains(QString::fromLatin1(name))) {
            font.setFamily(QString::fromLatin1(name));
            font.setPixelSize(12);
            return font;
        }
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    return font;
}

}  // namespace

const std::vector<std::pair<QString, QString>>& reminder_quick_fills() {
    static const std::vector<std::pair<QString, QString>> fills = {
        {QStringLiteral("Travel-aware (future)"), QStringLiteral("dentist at 4pm tomorrow, 30 minutes away")},
        {QStringLiteral("Regular (future)"), QStringLiteral("remind me to call Mom at 5pm tomorrow")},
        {QStringLiteral("Past-time"), QStringLiteral("dentist at 10am today, 30 minutes away")},
        {QStringLiteral("Not a reminder"), QStringLiteral("I had lunch at noon yesterday")},
    };
    return fills;
}

QString reminder_summary(const std::optional<json>& answer) {
    if (!answer || answer->is_null()) return QStringLiteral("NOT a reminder (Claude returned no detection).");
    const json& a = *answer;
    if (!a.is_object()) return QStringLiteral("Detection returned is_reminder=False.");
    const std::string reason = reason_of(a);
    if (reason == "past_time")
        return QStringLiteral(
            "PAST-TIME: Claude detected a reminder but the resolved fire time is already gone.  User-facing toast: "
            "\"That time's already passed \u2014 did you mean tomorrow?\"");
    if (reason == "too_far_future")
        return QStringLiteral("TOO FAR FUTURE: detected but rejected as more than 30 days out.");
    if (truthy(a, "is_travel_aware"))
        return QStringLiteral("TRAVEL-AWARE REMINDER, math: travel=%1min, buffer=%2min.  Fire at: %3")
            .arg(text_of(a, "travel_minutes"), text_of(a, "prep_buffer_minutes"), text_of(a, "fire_at_iso"));
    if (truthy(a, "is_reminder")) return QStringLiteral("REGULAR REMINDER: fire at %1").arg(text_of(a, "fire_at_iso"));
    return QStringLiteral("Detection returned is_reminder=False.");
}

QString reminder_raw(const std::optional<json>& answer) {
    if (!answer || answer->is_null()) return QStringLiteral("(None)");
    try {
        return QString::fromStdString(dump(*answer, 2, false));
    } catch (...) {
        return QString::fromStdString(dump(*answer, -1, false));
    }
}

ReminderTester::ReminderTester(ReminderTesterServices services, QWidget* parent)
    : QDialog(parent), s_(std::move(services)) {
    wiring::note("ReminderTesterServices", s_);
    setObjectName(QStringLiteral("reminderTester"));
    setWindowTitle(QString::fromLatin1(kReminderTesterTitle));
    setModal(true);
    resize(680, 500);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 16);
    root->setSpacing(10);

    auto* intro = new QLabel(
        QStringLiteral("Type any sentence and click Test.  The dialog shows what <code>detect_reminder_in_text</code> "
                       "returned \u2014 useful for QA'ing the brain-dump auto-detect + travel-aware logic without "
                       "grepping logs."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    theme::palettes::set_stylesheet(intro, QStringLiteral("color: #cfd6e0; font-size: 12px;"));
    root->addWidget(intro);

    input_ = new QLineEdit(this);
    input_->setPlaceholderText(QStringLiteral("e.g. \"dentist at 4pm tomorrow, 30 minutes away\""));
    root->addWidget(input_);

    auto* quick_row = new QHBoxLayout();
    quick_row->setSpacing(6);
    auto* quick_label = new QLabel(QStringLiteral("Quick-fill:"), this);
    theme::palettes::set_stylesheet(quick_label, QStringLiteral("color: #9aa3b2; font-size: 11px;"));
    quick_row->addWidget(quick_label);
    for (const auto& [label, text] : reminder_quick_fills()) {
        auto* b = new QPushButton(label, this);
        b->setProperty("secondary", true);
        theme::palettes::set_stylesheet(b, QStringLiteral("padding: 4px 10px; font-size: 11px;"));
        const QString fill = text;
        connect(b, &QPushButton::clicked, this, [this, fill] {
            input_->setText(fill);
            input_->setFocus();
        });
        quick_row->addWidget(b);
        quick_.push_back(b);
    }
    quick_row->addStretch(1);
    root->addLayout(quick_row);

    summary_ = new QLabel(QString::fromLatin1(kReminderNoRun), this);
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    theme::palettes::set_stylesheet(
        summary_, QStringLiteral("color: #18C8C8; font-size: 13px; font-weight: 600; padding: 8px 0px;"));
    root->addWidget(summary_);

    raw_ = new QPlainTextEdit(this);
    raw_->setReadOnly(true);
    raw_->setPlaceholderText(QStringLiteral("Raw detection result will appear here\u2026"));
    // The application's stylesheet names a font for every widget, so the
    // fixed-width family goes into this widget's own sheet as well.
    const QFont mono = fixed_font();
    raw_->setFont(mono);
    theme::palettes::set_stylesheet(
        raw_, QStringLiteral("QPlainTextEdit { font-family: \"%1\", monospace; font-size: 12px; background: #161B23; "
                             "color: #cfd6e0; border: 1px solid rgba(255, 255, 255, 0.10); border-radius: 8px; "
                             "padding: 8px; }")
                  .arg(mono.family()));
    root->addWidget(raw_, 1);

    auto* buttons = new QHBoxLayout();
    test_ = new QPushButton(QStringLiteral("Test"), this);
    test_->setDefault(true);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setProperty("secondary", true);
    close_->setAutoDefault(false);
    buttons->addWidget(test_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    root->addLayout(buttons);

    connect(test_, &QPushButton::clicked, this, &ReminderTester::run_test);
    connect(input_, &QLineEdit::returnPressed, this, &ReminderTester::run_test);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    input_->setFocus();
}

ReminderTester::~ReminderTester() = default;

void ReminderTester::run_test() {
    const std::string text = input_->text().trimmed().toStdString();
    if (text.empty()) {
        summary_->setText(QString::fromLatin1(kReminderEmpty));
        raw_->clear();
        return;
    }
    summary_->setText(QString::fromUtf8(kReminderTesting));
    raw_->clear();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // The thread owns copies of what it uses: it may outlive this window.
    const auto detect = s_.detect;
    const auto hop = s_.run_on_main;
    const QPointer<ReminderTester> self(this);
    const auto live = live_;
    live->fetch_add(1);
    QThread* thread = QThread::create([detect, hop, self, live, text] {
        std::optional<json> answer;
        std::optional<std::string> failure;
        try {
            if (!detect) throw std::runtime_error("no detection wired");
            answer = detect(text);
        } catch (const std::exception& e) {
            failure = std::string(e.what());
        } catch (...) {
            failure = std::string("unknown error");
        }
        auto step = [self, answer, failure, live] {
            if (self) self->present(answer, failure);
            live->fetch_sub(1);
        };
        if (hop) hop(std::move(step));
        else live->fetch_sub(1);
    });
    thread->setObjectName(QString::fromLatin1(kReminderThread));
    if (QCoreApplication* app = QCoreApplication::instance()) thread->moveToThread(app->thread());
    workers::hold(thread);
    thread->start();
}

void ReminderTester::present(const std::optional<json>& answer, const std::optional<std::string>& failure) {
    if (failure) {
        summary_->setText(QStringLiteral("Provider error: %1").arg(QString::fromStdString(*failure)));
        raw_->setPlainText(QString::fromStdString(*failure));
        return;
    }
    summary_->setText(reminder_summary(answer));
    raw_->setPlainText(reminder_raw(answer));
}

bool ReminderTester::wait_for_tests(int ms) const {
    QElapsedTimer t;
    t.start();
    while (live_->load() > 0 && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return live_->load() == 0;
}

}  // namespace orvane::gui::dev_tools
