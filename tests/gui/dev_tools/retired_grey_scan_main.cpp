// The scan of the GUI sources for the six greys that were typed by hand
// before the panel tokens, and for a gradient back in a popup shell.  Run
// as a test of the build: it writes its verdict where the developer
// section's surface report reads it, and fails when anything is found.
// Arguments: the src/gui folder and the verdict file.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "gui/developer/dev_tools/layout_audits.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <src/gui> <verdict file>\n", argv[0]);
        return 2;
    }
    namespace dev = orvane::gui::dev_tools;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const dev::GreyScan scan = dev::scan_retired_greys(root);
    const QString text = QStringLiteral("Last run of the test %1: %2, %3 source files read.\n")
                             .arg(QString::fromLatin1(dev::GREY_SCAN_TEST),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                             .arg(scan.files) +
                         dev::grey_verdict(scan);
    QDir().mkpath(QFileInfo(out).absolutePath());
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 2;
    }
    f.write(text.toUtf8() + '\n');
    f.close();
    std::printf("%s\n", text.toUtf8().constData());
    if (scan.files == 0) return 1;  // the wrong folder: nothing was read
    return scan.hits.isEmpty() && scan.gradients.isEmpty() ? 0 : 1;
}
