// Orvane: the main program's entry.
#include <QCoreApplication>

#include "core/log.h"
#include "oslayer/os.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program itself may change the machine (hosts file, DNS cache,
    // closing applications); tests and tools never turn this on.
    orvane::os::set_system_changes_allowed(true);
    orvane::log::infof("Orvane %s starting", ORVANE_VERSION);
    return 0;
}
