#include "core/defaults.h"

namespace orvane {

namespace {

json build_default_config() {
    json t = json::object();
    for (const settings::Entry* e : settings::all()) {
        if (!e->in_fresh_file()) continue;
        if (e->section().empty()) {
            t[std::string(e->key())] = e->default_json();
        } else {
            json& section = t[std::string(e->section())];
            if (section.is_null()) section = json::object();
            section[std::string(e->key())] = e->default_json();
        }
    }
    return t;
}

}  // namespace

const json& default_config() {
    static const json tree = build_default_config();
    return tree;
}

}  // namespace orvane
