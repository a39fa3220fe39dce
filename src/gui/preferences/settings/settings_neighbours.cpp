#include "gui/preferences/settings/settings_neighbours.h"

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/os_share.h"
#include "core/session.h"

namespace orvane::gui::settings_page {

AccountServices core_account_services(ConfigManager* config) {
    AccountServices account;
    account.track = [](const QString&) {};
    account.os_string = [] { return QString::fromStdString(os_share::os_string()); };
    account.push_now = [config] {
        if (config) os_share::push_now(*config);
    };
    account.signed_in = [config] {
        try {
            return config && load_session(*config).has_value();
        } catch (...) {
            log_caught("account: the session");
            return false;
        }
    };
    return account;
}

}  // namespace orvane::gui::settings_page
