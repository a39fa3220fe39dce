// A speech engine the test scripts: present or absent, a load that fails or
// takes its time, and the segments every decode returns.  It records each
// load and each decode.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dictation/speech_engine.h"

namespace orvane::dictation::test {

class FakeSpeechEngine final : public SpeechEngine {
public:
    struct Load {
        std::string name, dir;
        int threads;
        bool int8;
    };

    bool is_available = true;
    bool hub_models = true;
    bool fail_load = false;
    int load_ms = 0;
    std::vector<std::string> segments = {" hello ", "world"};

    bool available() override { return is_available; }
    bool uses_hub_models() override { return hub_models; }
    std::shared_ptr<SpeechModel> load(const std::string& name, const std::string& dir, int threads, bool int8) override {
        {
            std::lock_guard lock(mu_);
            loads_.push_back({name, dir, threads, int8});
        }
        if (load_ms) std::this_thread::sleep_for(std::chrono::milliseconds(load_ms));
        if (fail_load) throw std::runtime_error("the model file is damaged");
        return std::make_shared<Model>(this);
    }

    std::vector<Load> loads() const {
        std::lock_guard lock(mu_);
        return loads_;
    }
    std::vector<DecodeOptions> decodes() const {
        std::lock_guard lock(mu_);
        return decodes_;
    }

private:
    class Model final : public SpeechModel {
    public:
        explicit Model(FakeSpeechEngine* e) : e_(e) {}
        std::vector<Segment> transcribe(const std::vector<float>&, const DecodeOptions& o) override {
            std::lock_guard lock(e_->mu_);
            e_->decodes_.push_back(o);
            std::vector<Segment> out;
            for (const auto& s : e_->segments) out.push_back({s});
            return out;
        }

    private:
        FakeSpeechEngine* e_;
    };

    mutable std::mutex mu_;
    std::vector<Load> loads_;
    std::vector<DecodeOptions> decodes_;
};

}  // namespace orvane::dictation::test
