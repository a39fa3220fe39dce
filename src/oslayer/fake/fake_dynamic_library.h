// Plug-in libraries for tests: each "file" is a table of symbol names and
// addresses the test registers; opening any other path fails.  Opens and
// closes are counted.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "oslayer/dynamic_library.h"

namespace orvane::os::fake {

class FakeDynamicLibraries final : public DynamicLibraries {
public:
    using Symbols = std::map<std::string, void*>;

    void add(const std::string& path, Symbols symbols) {
        std::lock_guard lock(mu_);
        files_[path] = std::move(symbols);
    }
    std::unique_ptr<DynamicLibrary> open(const std::string& path, std::string* error) override {
        std::lock_guard lock(mu_);
        ++opens_;
        auto it = files_.find(path);
        if (it == files_.end()) {
            if (error) *error = path + ": cannot open shared object file";
            return nullptr;
        }
        ++open_now_;
        return std::make_unique<Library>(this, it->second);
    }
    // System libraries are registered under their bare file name.
    std::unique_ptr<DynamicLibrary> open_system(const std::string& file_name, std::string* error) override {
        if (file_name.find('/') != std::string::npos) {
            if (error) *error = "not a bare library name";
            return nullptr;
        }
        return open(file_name, error);
    }
    std::string file_name(const std::string& base) override { return "lib" + base + ".so"; }
    int opens() const {
        std::lock_guard lock(mu_);
        return opens_;
    }
    // Libraries opened and not yet closed.
    int open_now() const {
        std::lock_guard lock(mu_);
        return open_now_;
    }

private:
    class Library final : public DynamicLibrary {
    public:
        Library(FakeDynamicLibraries* owner, Symbols symbols) : owner_(owner), symbols_(std::move(symbols)) {}
        ~Library() override {
            std::lock_guard lock(owner_->mu_);
            --owner_->open_now_;
        }
        void* symbol(const std::string& name) override {
            auto it = symbols_.find(name);
            return it == symbols_.end() ? nullptr : it->second;
        }

    private:
        FakeDynamicLibraries* owner_;
        Symbols symbols_;
    };

    mutable std::mutex mu_;
    std::map<std::string, Symbols> files_;
    int opens_ = 0;
    int open_now_ = 0;
};

// Installs a fake while it lives.
class ScopedDynamicLibraries {
public:
    explicit ScopedDynamicLibraries(DynamicLibraries* l) { set_dynamic_libraries(l); }
    ~ScopedDynamicLibraries() { set_dynamic_libraries(nullptr); }
    ScopedDynamicLibraries(const ScopedDynamicLibraries&) = delete;
    ScopedDynamicLibraries& operator=(const ScopedDynamicLibraries&) = delete;
};

}  // namespace orvane::os::fake
