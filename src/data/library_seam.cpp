#include "data/library_seam.h"

#include "core/prose.h"
#include "core/text.h"

namespace orvane {

std::string note_display_title(std::string_view title, std::string_view body_md) {
    std::string t = trim(title);
    if (!t.empty()) return t;
    std::size_t start = 0;
    while (start <= body_md.size()) {
        std::size_t end = body_md.find('\n', start);
        if (end == std::string_view::npos) end = body_md.size();
        std::string line = trim(body_md.substr(start, end - start));
        std::size_t hashes = 0;
        while (hashes < line.size() && line[hashes] == '#') ++hashes;
        line = trim(std::string_view(line).substr(hashes));
        if (!line.empty()) return cut_chars(line, 80);
        start = end + 1;
    }
    return "(untitled note)";
}

}  // namespace orvane
