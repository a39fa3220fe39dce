#include "gui/window/shell/crash_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

#include "core/caught.h"
#include "core/crash_report.h"

namespace orvane::gui {

QString crash_short_detail(const QString& traceback) {
    static const QRegularExpression line_break(
        QStringLiteral("\r\n|[\n\r\v\f\x1c\x1d\x1e\u0085\u2028\u2029]"));
    const QStringList lines = traceback.trimmed().split(line_break);
    const QList<uint> points = lines.isEmpty() ? QList<uint>() : lines.last().toUcs4();
    const auto n = std::min<qsizetype>(points.size(), kShortDetailLimit);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n);
}

std::unique_ptr<controls::MessageDialog> make_crash_dialog(const QString& traceback, QWidget* parent) {
    using Role = controls::MessageDialog::Role;
    // The traceback is outside text: the informative and detailed texts
    // are plain, never read as markup.
    auto box = std::make_unique<controls::MessageDialog>(parent, QString::fromUtf8(kCrashDialogTitle),
                                                         QString::fromUtf8(kCrashDialogText));
    box->set_informative_text(crash_short_detail(traceback));
    box->set_detailed_text(traceback);
    QPushButton* copy = box->add_button(QString::fromUtf8(kCopyDetailsLabel), Role::Action);
    QObject::connect(copy, &QPushButton::clicked, box.get(), [traceback] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(traceback);
    });
    box->set_default_button(box->add_button(QStringLiteral("Close"), Role::Reject));
    return box;
}

void show_crash_dialog(const std::string& traceback) {
    try {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread()) return;
        auto box = make_crash_dialog(QString::fromStdString(traceback));
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
    } catch (...) {
        log_caught("crash_dialog: show_crash_dialog");
    }
}

void install_crash_dialog() { crash::set_gui_failure_presenter(show_crash_dialog); }

}  // namespace orvane::gui
