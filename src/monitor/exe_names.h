// Sets of programs named by their Windows executable names ("code.exe") and
// matched whole, never as substrings.  Names are compared in rule form
// (trimmed, lower case, no trailing ".exe"; rules::pattern_form), so the same
// entries also match Linux process names ("code").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane {

class ExeNameSet {
public:
    ExeNameSet() = default;
    ExeNameSet(std::initializer_list<const char*> names);

    // Adds one name; a name that is empty in rule form is left out.
    void add(std::string_view name);
    // Whether the process is one of the set's programs; never for an empty name.
    bool contains(std::string_view process_name) const;
    // The names as they were added, in order.
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::unordered_set<std::string> forms_;
};

}  // namespace orvane
