#include "ai/local/model_catalog.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "ai/local/utf8_path.h"
#include "core/store_files.h"
#include "core/text.h"

namespace orvane::ai::local {

namespace fs = std::filesystem;

namespace {

std::string from_path(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

bool plain_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

bool plain_segment(const std::string& s) {
    return !s.empty() && s != "." && s != ".." && std::all_of(s.begin(), s.end(), plain_char);
}

bool ends_with_gguf(const std::string& s) { return s.size() > 5 && to_lower_ascii(s.substr(s.size() - 5)) == ".gguf"; }

std::string percent(const std::string& segment) {
    return QByteArray::fromStdString(segment).toPercentEncoding().toStdString();
}

std::uint64_t file_bytes(const fs::path& p, bool* ok = nullptr) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    if (ok) *ok = !ec;
    return ec ? 0 : static_cast<std::uint64_t>(n);
}

bool exists_file(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(to_path(path), ec);
}

ModelEntry row(std::string name, std::string repo, std::string gguf, std::optional<std::string> mmproj, int size,
               int ram, std::string blurb) {
    ModelEntry e;
    e.name = std::move(name);
    e.hf_repo = std::move(repo);
    e.gguf_filename = std::move(gguf);
    e.vision_capable = mmproj.has_value();
    e.mmproj_filename = std::move(mmproj);
    e.size_mb = size;
    e.ram_required_mb = ram;
    e.blurb = std::move(blurb);
    return e;
}

}  // namespace

std::string ModelEntry::id() const { return slug(hf_repo) + "/" + gguf_filename; }

std::string ModelEntry::gguf_path() const { return local_path(hf_repo, gguf_filename); }

std::optional<std::string> ModelEntry::mmproj_path() const {
    if (!mmproj_filename) return std::nullopt;
    return local_path(hf_repo, *mmproj_filename);
}

bool ModelEntry::is_installed() const {
    if (!exists_file(gguf_path())) return false;
    if (mmproj_filename) return exists_file(mmproj_path().value_or(std::string()));
    return true;
}

std::string models_root() { return from_path(to_path(local_data_base()) / "Orvane" / "models"); }

std::string slug(const std::string& repo) {
    std::string out;
    bool in_run = false;
    for (char c : repo) {
        if (plain_char(c)) {
            out += c;
            in_run = false;
        } else if (!in_run) {
            out += '_';
            in_run = true;
        }
    }
    return out;
}

bool valid_repo(const std::string& repo) {
    const auto slash = repo.find('/');
    if (slash == std::string::npos || repo.find('/', slash + 1) != std::string::npos) return false;
    return plain_segment(repo.substr(0, slash)) && plain_segment(repo.substr(slash + 1));
}

bool valid_gguf_name(const std::string& file) {
    if (!ends_with_gguf(file) || file.find("..") != std::string::npos) return false;
    for (unsigned char c : file)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return file.front() != '.' && file.front() != ' ' && file.back() != ' ';
}

bool valid_folder_name(const std::string& folder) { return plain_segment(folder); }

bool lies_under(const std::string& path, const std::string& root) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(to_path(path), ec);
    if (ec) return false;
    const fs::path r = fs::weakly_canonical(to_path(root), ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
        if (ri->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *ri) return false;
    }
    return pi != p.end();
}

std::string folder_path(const std::string& folder, const std::string& file) {
    if (!valid_folder_name(folder) || !valid_gguf_name(file)) return {};
    const std::string root = models_root();
    const std::string path = from_path(to_path(root) / to_path(folder) / to_path(file));
    return lies_under(path, root) ? path : std::string();
}

std::string local_path(const std::string& repo, const std::string& file) { return folder_path(slug(repo), file); }

std::string hf_download_url(const std::string& repo, const std::string& file, const std::string& base) {
    const auto slash = repo.find('/');
    const std::string owner = repo.substr(0, slash);
    const std::string name = slash == std::string::npos ? std::string() : repo.substr(slash + 1);
    std::string b = base;
    while (!b.empty() && b.back() == '/') b.pop_back();
    return b + "/" + percent(owner) + "/" + percent(name) + "/resolve/main/" + percent(file) + "?download=true";
}

const std::vector<ModelEntry>& catalog() {
    static const std::vector<ModelEntry> rows = {
        row("Llama 3.2 1B Instruct", "bartowski/Llama-3.2-1B-Instruct-GGUF", "Llama-3.2-1B-Instruct-Q4_K_M.gguf",
            std::nullopt, 770, 2048, "Tiny - runs on almost any CPU, fast but rough.  Good for short nudges."),
        row("Llama 3.2 3B Instruct", "bartowski/Llama-3.2-3B-Instruct-GGUF", "Llama-3.2-3B-Instruct-Q4_K_M.gguf",
            std::nullopt, 2020, 4096, "Small - good balance of quality and speed.  Recommended default for text-only."),
        row("Phi-3.5 Mini", "bartowski/Phi-3.5-mini-instruct-GGUF", "Phi-3.5-mini-instruct-Q4_K_M.gguf", std::nullopt,
            2300, 4096, "Microsoft Phi-3.5 mini - strong reasoning per byte, snappy on weak hardware."),
        row("Qwen 2.5 7B Instruct", "bartowski/Qwen2.5-7B-Instruct-GGUF", "Qwen2.5-7B-Instruct-Q4_K_M.gguf",
            std::nullopt, 4700, 8192, "Mid-size 7B - fluent chat quality.  Needs a recent CPU or GPU."),
        row("Llama 3.1 8B Instruct", "bartowski/Meta-Llama-3.1-8B-Instruct-GGUF",
            "Meta-Llama-3.1-8B-Instruct-Q4_K_M.gguf", std::nullopt, 4900, 8192,
            "Solid 8B - best non-vision quality.  Slower than Phi/Llama-3B on CPU."),
        row("Moondream 2 (vision)", "moondream/moondream2-gguf", "moondream2-text-model-f16.gguf",
            "moondream2-mmproj-f16.gguf", 2900, 3072,
            "Compact vision model - fast, describes screenshots clearly, runs on modest hardware."),
        row("LLaVA 1.6 Mistral 7B (vision)", "cjpais/llava-1.6-mistral-7b-gguf", "llava-v1.6-mistral-7b.Q4_K_M.gguf",
            "mmproj-model-f16.gguf", 4800, 8192,
            "Stronger vision than Moondream - bigger but reads UI screenshots in detail."),
    };
    return rows;
}

std::optional<ModelEntry> by_id(const std::string& id) {
    for (const auto& e : catalog())
        if (e.id() == id) return e;
    return std::nullopt;
}

std::optional<ModelEntry> custom_entry(const std::string& repo, const std::string& gguf,
                                       const std::optional<std::string>& mmproj) {
    if (!valid_repo(repo) || !valid_gguf_name(gguf)) return std::nullopt;
    if (mmproj && !valid_gguf_name(*mmproj)) return std::nullopt;
    ModelEntry e = row(repo + " / " + gguf, repo, gguf, mmproj, 0, 0, "Custom model (user-supplied URL).");
    if (e.gguf_path().empty() || (mmproj && e.mmproj_path().value_or(std::string()).empty())) return std::nullopt;
    return e;
}

std::vector<ModelEntry> installed_models() {
    std::vector<ModelEntry> out;
    for (const auto& e : catalog())
        if (e.is_installed()) out.push_back(e);
    return out;
}

std::vector<ModelEntry> scan_disk_for_models() {
    std::vector<ModelEntry> out;
    const fs::path root = to_path(models_root());
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    std::set<std::string> seen;
    for (const auto& e : installed_models()) {
        seen.insert(e.id());
        out.push_back(e);
    }
    fs::directory_iterator it(root, ec);
    if (ec) return out;
    for (const auto& dir : it) {
        std::error_code dec;
        if (!dir.is_directory(dec)) continue;
        const std::string folder = from_path(dir.path().filename());
        // A folder or file the models' names could not point at again is
        // not one of ours.
        if (!valid_folder_name(folder)) continue;
        std::vector<std::string> mains, projectors;
        fs::directory_iterator files(dir.path(), dec);
        if (dec) continue;
        for (const auto& f : files) {
            const std::string name = from_path(f.path().filename());
            if (!valid_gguf_name(name)) continue;
            if (to_lower_ascii(name).find("mmproj") != std::string::npos) projectors.push_back(name);
            else mains.push_back(name);
        }
        if (mains.empty()) continue;
        const std::optional<std::string> projector =
            projectors.empty() ? std::nullopt : std::optional<std::string>(projectors.front());
        std::string repo = folder;
        if (const auto u = repo.find('_'); u != std::string::npos) repo[u] = '/';
        for (const auto& main : mains) {
            const std::string id = folder + "/" + main;
            if (!seen.insert(id).second) continue;
            bool ok_main = false, ok_proj = false;
            std::uint64_t bytes = file_bytes(dir.path() / to_path(main), &ok_main);
            if (projector) bytes += file_bytes(dir.path() / to_path(*projector), &ok_proj);
            const bool readable = ok_main && (!projector || ok_proj);
            ModelEntry e =
                row(repo + "/" + main, repo, main, projector, readable ? static_cast<int>(bytes / 1048576u) : 0, 0,
                    "Installed model (not in built-in catalog).");
            out.push_back(std::move(e));
        }
    }
    return out;
}

std::uint64_t disk_size_bytes(const ModelEntry& entry) {
    std::uint64_t total = 0;
    if (const std::string g = entry.gguf_path(); !g.empty()) total += file_bytes(to_path(g));
    if (const auto m = entry.mmproj_path(); m && !m->empty()) total += file_bytes(to_path(*m));
    return total;
}

namespace {

class RealFileOps final : public FileOps {
public:
    std::error_code remove_file(const std::string& path, bool& existed) override {
        std::error_code ec;
        existed = fs::remove(to_path(path), ec);
        return ec;
    }
    void remove_empty_folder(const std::string& path) override {
        std::error_code ec;
        if (fs::is_directory(to_path(path), ec) && fs::is_empty(to_path(path), ec) && !ec)
            fs::remove(to_path(path), ec);
    }
    void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

std::string join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += sep;
        out += p;
    }
    return out;
}

}  // namespace

std::pair<bool, std::string> delete_model(const ModelEntry& entry) {
    RealFileOps ops;
    return delete_model(entry, ops);
}

std::pair<bool, std::string> delete_model(const ModelEntry& entry, FileOps& ops) {
    std::vector<std::string> removed, errors;
    auto remove_one = [&](const std::string& file, const std::string& path) {
        if (path.empty()) {
            errors.push_back(file + ": not a model file name");
            return;
        }
        for (int attempt = 1; attempt <= DELETE_ATTEMPTS; ++attempt) {
            bool existed = false;
            const std::error_code ec = ops.remove_file(path, existed);
            if (!ec) {
                if (existed) removed.push_back(file);
                return;
            }
            if (ec == std::errc::permission_denied) {
                if (attempt < DELETE_ATTEMPTS) {
                    ops.sleep_ms(DELETE_RETRY_MS);
                    continue;
                }
                errors.push_back(file +
                                 ": file is locked (another process or a still-loaded model is holding it open).  "
                                 "Restart Orvane and try again.");
                return;
            }
            errors.push_back(file + ": " + ec.message());
            return;
        }
    };
    const std::string gguf = entry.gguf_path();
    remove_one(entry.gguf_filename, gguf);
    if (entry.mmproj_filename) remove_one(*entry.mmproj_filename, entry.mmproj_path().value_or(std::string()));
    if (!gguf.empty()) ops.remove_empty_folder(from_path(to_path(gguf).parent_path()));
    if (!errors.empty())
        return {!removed.empty(), "Deleted " + (removed.empty() ? std::string("nothing") : join(removed, ", ")) +
                                      ".  Errors: " + join(errors, "; ")};
    return {true, "Deleted " + (removed.empty() ? std::string("(nothing on disk)") : join(removed, ", ")) + "."};
}

}  // namespace orvane::ai::local
