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

}  // namespace orvane
