#include "gui/window/shell/ui_scale.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <exception>

#include "core/json_parse.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/store_files.h"

namespace orvane::gui::shell {

std::optional<std::string> scale_factor_for(const std::string& ui_scale) {
    std::string v = ui_scale;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (v == "large") return std::string("1.15");
    if (v == "larger") return std::string("1.30");
    return std::nullopt;
}

json read_raw_config(const std::string& path) {
    // The same checks as the configuration manager's load: only a regular
    // file within config.json's cap, through the guarded parse.  This read
    // comes first at start, so a FIFO, a runaway file or one nested too deep
    // must neither hang nor crash it (the manager sets it aside later).
    const StoreFile file = read_plain_file(path, kConfigFileCap);
    if (file.state != FileState::Plain) return json::object();
    json doc = parse_checked(file.text);
    if (doc.is_discarded() || !doc.is_object()) return json::object();
    return doc;
}

std::optional<std::string> apply_ui_scale(const json& raw_config) {
    try {
        const std::string value = settings::ui_scale.read(raw_config);
        auto factor = scale_factor_for(value);
        if (!factor) return std::nullopt;
        qputenv("QT_SCALE_FACTOR", QByteArray::fromStdString(*factor));
        log::infof("UI scale: %s (QT_SCALE_FACTOR=%s)", value, *factor);
        return factor;
    } catch (const std::exception& e) {
        log::infof("UI scale read skipped: %s", e.what());
        return std::nullopt;
    }
}

}  // namespace orvane::gui::shell
