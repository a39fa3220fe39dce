#include "agent/library_adapters.h"

#include "data/brain_dump_store.h"

namespace orvane::agent {

namespace {

LibraryCapture capture_of(const BrainDumpItem& item) {
    return LibraryCapture{item.id, item.content, item.category, item.status, item.pinned, item.created_at,
                          item.updated_at};
}

class BrainDumpAdapter final : public BrainDumpLibrary {
public:
    explicit BrainDumpAdapter(BrainDumpStore& store) : store_(store) {}
    std::string path() const override { return store_.path(); }
    std::vector<LibraryCapture> all(const std::optional<std::string>& status) const override {
        std::vector<LibraryCapture> out;
        for (const BrainDumpItem& item : store_.all(status)) out.push_back(capture_of(item));
        return out;
    }
    LibraryCapture add(const std::string& content, const std::string& category) override {
        return capture_of(store_.add(content, category));
    }

private:
    BrainDumpStore& store_;
};

}  // namespace

std::unique_ptr<BrainDumpLibrary> brain_dump_library(BrainDumpStore& store) {
    return std::make_unique<BrainDumpAdapter>(store);
}

}  // namespace orvane::agent
