#include "core/store_document.h"

#include <stdexcept>

#include "core/json_parse.h"

namespace orvane {

json store_document(const StoreFile& file) {
    if (file.state == FileState::Unreadable)
        throw std::invalid_argument(file.problem.empty() ? "cannot be read as UTF-8 text" : file.problem);
    if (file.state != FileState::Plain && file.state != FileState::Decrypted)
        throw std::invalid_argument("cannot be read as UTF-8 text");
    if (is_blank(file.text)) return json::object();
    std::string why;
    json data = parse_checked(file.text, &why);
    if (data.is_discarded()) throw std::invalid_argument(why);
    if (!data.is_object()) throw std::invalid_argument("top level is not a mapping");
    return data;
}

const json& records_member(const json& document, std::string_view key, json::value_t kind) {
    static const json no_list = json::array();
    static const json no_mapping = json::object();
    const bool list = kind == json::value_t::array;
    if (document.is_object() && document.empty()) return list ? no_list : no_mapping;
    const auto it = document.is_object() ? document.find(key) : document.end();
    if (it == document.end()) throw std::invalid_argument(std::string("no ") + std::string(key) + " member");
    if (it->type() != kind)
        throw std::invalid_argument(std::string(key) + (list ? " is not a list" : " is not a mapping"));
    return *it;
}

}  // namespace orvane
