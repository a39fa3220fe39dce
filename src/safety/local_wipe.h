// Delete all data: every file the program keeps for the person, its own
// snapshot copies, a restore waiting to go in, the downloaded local models,
// and every credential the program keeps in the OS credential store.  The
// encrypted backups the person made stay.
//
// The deletion runs in two passes over the same lists: the first from the
// main window once the writers that can be stopped are stopped, the second
// after the event loop has ended, for whatever a store, a timer or a quit
// handler wrote again in between.  A pass over data already gone deletes
// nothing and counts zero.  Every function takes its roots and its
// credential store as arguments.  Logs name files, steps and counts; never a
// credential or a file's content.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane::os {
class CredentialStore;
}

namespace orvane::safety::local_wipe {

// Files of the data root removed, each also with ".tmp" appended.
inline constexpr std::array<std::string_view, 4> ROOT_FILES{"config.json", "conversation.json", "stats.json",
                                                            "usage_stats.json"};
// Leftover configuration copies that can carry plaintext credentials.
inline constexpr std::array<std::string_view, 2> CONFIG_COPIES{"config.json.tmp", "config.json.bad"};
// Folders of the data root removed with everything inside.
inline constexpr std::array<std::string_view, 3> ROOT_DIRS{"data", "backups/data", "restore_pending"};
// Where local client tokens live in the credential store: "Vardenne",
// "local_client_<id>".
inline constexpr std::string_view kClientPrefix = "local_client_";

using Target = std::pair<std::string, std::string>;  // service, user name
// The user names held under a service.
using UserLister = std::function<std::vector<std::string>(const std::string& service)>;

// The user names the OS credential store holds under a service; none on
// any failure.
std::vector<std::string> stored_usernames(const std::string& service);

// Every credential the program keeps, in order: the model key, the backup
// password, the local data key, the sign-in, then "local_client_<id>" for
// each client id once (state.local_clients, then the plaintext map
// local_client_tokens, then orphans: user names under "Vardenne" with that
// prefix).  `config_data` is a copy of the configuration (anything but an
// object counts as empty); `lister` empty: stored_usernames (failures
// ignored).
std::vector<Target> credential_targets(const json& config_data, const UserLister& lister = {});

// Deletes every target; answers how many held a value.  `backend` null: the
// OS credential store; without one, 0 and nothing happens.
int delete_credentials(const json& config_data, os::CredentialStore* backend = nullptr,
                       const UserLister& lister = {});

// Removes the listed files and folders of `root` (and `models_root` when
// given); answers how many went.
int delete_files(const std::string& root, const std::string& models_root);

struct WipeResult {
    int files = 0;
    int credentials = 0;
};
// Files first, then credentials.
WipeResult wipe(const std::string& root, const json& config_data, const std::string& models_root,
                os::CredentialStore* backend = nullptr, const UserLister& lister = {});

// What a pass left behind: listed files and folders still there, targets
// still holding a value (read only; the same defaults as above).
struct Remaining {
    std::vector<std::string> files;  // relative to the root, or the models folder's path
    std::vector<Target> credentials;
    bool empty() const { return files.empty() && credentials.empty(); }
};
Remaining remaining(const std::string& root, const json& config_data, const std::string& models_root,
                    os::CredentialStore* backend = nullptr, const UserLister& lister = {});

// The second pass, asked for by the window and run by the program's way
// out once the stores are gone: wipes again with the OS credential store;
// nothing when it failed.
struct FinalPass {
    std::string root;
    json config_data;
    std::string models_root;
};
std::optional<WipeResult> run_final_pass(const FinalPass& pass);

// "service / user name", one line per target (the developer readout).
std::vector<std::string> names(const std::vector<Target>& targets);

}  // namespace orvane::safety::local_wipe
