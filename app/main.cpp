// Orvane: the main program's entry.
#include <QCoreApplication>

#include "core/log.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    orvane::log::infof("Orvane %s starting", ORVANE_VERSION);
    return 0;
}
