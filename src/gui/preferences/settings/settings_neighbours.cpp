#include "gui/preferences/settings/settings_neighbours.h"

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/os_share.h"
#include "core/session.h"

namespace orvane::gui::settings_page {

void fill_defaults(AccountServices& account, ConfigManager* config) {
    if (!account.track) account.track = [](const QString&) {};
    if (!account.os_string) account.os_string = [] { return QString::fromStdString(os_share::os_string()); };
    if (!account.push_now)
        account.push_now = [config] {
            if (config) os_share::push_now(*config);
        };
    if (!account.signed_in)
        account.signed_in = [config] {
            try {
                return config && load_session(*config).has_value();
            } catch (...) {
                log_caught("account: the session");
                return false;
            }
        };
}

}  // namespace orvane::gui::settings_page
