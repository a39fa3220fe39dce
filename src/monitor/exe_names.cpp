#include "monitor/exe_names.h"

#include "monitor/rules.h"

namespace orvane {

ExeNameSet::ExeNameSet(std::initializer_list<const char*> names) {
    for (const char* n : names) add(n);
}

void ExeNameSet::add(std::string_view name) {
    std::string form = rules::pattern_form(name);
    if (form.empty()) return;
    names_.emplace_back(name);
    forms_.insert(std::move(form));
}

bool ExeNameSet::contains(std::string_view process_name) const {
    const std::string form = rules::pattern_form(process_name);
    return !form.empty() && forms_.count(form) > 0;
}

}  // namespace orvane
