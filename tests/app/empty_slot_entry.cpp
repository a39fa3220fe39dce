// The whole program as it ships but for one slot left empty on purpose: the
// staged restore main() hands the start-up.  Its self-test must fail naming
// that slot (tests/app/empty_slot.sh).
#include "boot.h"
#include "fakes/entry_shell.h"

int main(int argc, char** argv) {
    orvane::app::BootOptions options;
    options.shell = orvane::test::entry_shell();
    options.shell.apply_pending_restore = nullptr;
    return orvane::app::program_main(argc, argv, options);
}
