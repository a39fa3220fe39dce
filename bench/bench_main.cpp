// Shared main of the benchmark program.  Like the tests, it points HOME and
// the XDG folders at a temporary folder first, so nothing measured here can
// write to the real home or data folders.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "private_home_dir.h"
#include "run_registered.h"

int main(int argc, char** argv) {
    orvane::bench::PrivateHome home;
    if (!home.valid()) return 2;
    // A GUI application without a display: the stylesheet benchmark draws
    // the chevron images its text points at, the nudge card builds widgets.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    return orvane::bench::run_registered(argc, argv);
}
