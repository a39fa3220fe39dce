// The local models: the short list of open GGUF models the embedded engine
// can run, where models live on disk (one folder per hub repository under
// `models_root`), their ids and download addresses, the scan that also
// finds models installed by hand, sizes and deletion.  No user interface
// and no knowledge of the engine, so the providers and the dialogs share it.
//
// Names that reach a path or an address are checked first: a repository is
// "owner/name" of [A-Za-z0-9._-], a file is a bare name ending in ".gguf",
// and the file's place must lie under `models_root`.  What fails the check
// gets no entry, no path and no id that resolves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace orvane::ai::local {

struct ModelEntry {
    std::string name;
    std::string hf_repo;
    std::string gguf_filename;
    std::optional<std::string> mmproj_filename;
    int size_mb = 0;
    int ram_required_mb = 0;
    bool vision_capable = false;
    std::string blurb;
    // SHA-256 (lower-case hex) the downloaded files must have; empty when
    // none is pinned, and then the hash the hub announces is checked.
    std::string gguf_sha256;
    std::string mmproj_sha256;

    // slug(hf_repo) + "/" + gguf_filename: what the model settings hold.
    std::string id() const;
    // The file places under models_root(); empty when a name fails the check.
    std::string gguf_path() const;
    std::optional<std::string> mmproj_path() const;
    // The GGUF is there, and the projector too when one is named.
    bool is_installed() const;
};

// <local data base>/Orvane/models.
std::string models_root();

// Every run of characters other than [A-Za-z0-9._-] becomes one "_".
std::string slug(const std::string& repo);
// The checks of names that reach a path or an address.
bool valid_repo(const std::string& repo);       // owner/name, [A-Za-z0-9._-]
bool valid_gguf_name(const std::string& file);  // bare, no "..", ends in ".gguf"
bool valid_folder_name(const std::string& folder);
// models_root()/slug(repo)/file, when both pass and the canonical place lies
// under models_root(); else empty.
std::string local_path(const std::string& repo, const std::string& file);
// The same for a folder name as it is on disk (a model id's first part).
std::string folder_path(const std::string& folder, const std::string& file);
// Whether `path`, made canonical, lies below the canonical `root`.
bool lies_under(const std::string& path, const std::string& root);

// The hub's direct-download address: base + "/" + owner + "/" + name +
// "/resolve/main/" + file + "?download=true", each segment percent-encoded.
inline constexpr char HF_BASE_URL[] = "https://huggingface.co";
std::string hf_download_url(const std::string& repo, const std::string& file, const std::string& base = HF_BASE_URL);

// The built-in list, in the order every picker shows.
const std::vector<ModelEntry>& catalog();
std::optional<ModelEntry> by_id(const std::string& id);
// A model named by hand; nothing when a name fails the check.
std::optional<ModelEntry> custom_entry(const std::string& repo, const std::string& gguf,
                                       const std::optional<std::string>& mmproj = std::nullopt);
std::vector<ModelEntry> installed_models();
// The catalogue's installed entries, then every other model on disk.
std::vector<ModelEntry> scan_disk_for_models();
// Bytes on disk of the GGUF and the projector (the files that can be read).
std::uint64_t disk_size_bytes(const ModelEntry& entry);

// What deletion asks of the file system; tests script it.
class FileOps {
public:
    virtual ~FileOps() = default;
    // Removes a file; no error when it is gone, also when it was never there.
    // `existed` tells which.
    virtual std::error_code remove_file(const std::string& path, bool& existed) = 0;
    // Removes a folder only when it is empty; failures are ignored.
    virtual void remove_empty_folder(const std::string& path) = 0;
    virtual void sleep_ms(int ms) = 0;
};

inline constexpr int DELETE_ATTEMPTS = 3;
inline constexpr int DELETE_RETRY_MS = 150;
// (success, message), through the real files or through `ops`.
std::pair<bool, std::string> delete_model(const ModelEntry& entry);
std::pair<bool, std::string> delete_model(const ModelEntry& entry, FileOps& ops);

}  // namespace orvane::ai::local
