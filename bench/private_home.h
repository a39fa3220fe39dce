// The main() of most benchmark programs: HOME and the XDG folders point
// into a fresh temporary folder for the whole run, so nothing the person
// owns is read or written, then every registered benchmark runs.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "gui/theme/typography.h"
#include "private_home_dir.h"
#include "run_registered.h"

namespace orvane::bench {


enum class Widgets { No, Yes };

// The benchmarks in a private home; `home`, when given, is pointed at the
// folder for cases that make their own files in it.  With widgets: a
// QApplication on the offscreen platform with the program's own fonts.
inline int run_at_private_home(int argc, char** argv, QTemporaryDir** home = nullptr, Widgets widgets = Widgets::Yes) {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvane-bench-home-XXXXXX"));
    if (!dir.isValid()) return 2;
    if (home) *home = &dir;
    point_home_at(dir.path().toStdString());
    if (widgets == Widgets::No) {
        QCoreApplication app(argc, argv);
        return run_registered(argc, argv);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    return run_registered(argc, argv);
}

}  // namespace orvane::bench
