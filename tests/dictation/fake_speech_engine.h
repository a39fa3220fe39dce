// A speech engine the test scripts: present or absent, a load that fails or
// takes its time, the segments every decode returns, a decode that fails,
// and quick (beam 1) decodes held until the test lets them go.  It records
// each load and each decode (with the length of audio it was given).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    std::atomic<bool> fail_decode{false};

    void hold_quick_decodes() {
        std::lock_guard lock(mu_);
        held_ = true;
    }
    void release_quick_decodes() {
        {
            std::lock_guard lock(mu_);
            held_ = false;
        }
        cv_.notify_all();
    }
    // How many samples each decode was given.
    std::vector<std::size_t> decode_lengths() const {
        std::lock_guard lock(mu_);
        return lengths_;
    }
    int decodes_with_beam(int beam) const {
        std::lock_guard lock(mu_);
        int n = 0;
        for (const auto& d : decodes_) n += d.beam_size == beam ? 1 : 0;
        return n;
    }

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
        std::vector<Segment> transcribe(const std::vector<float>& samples, const DecodeOptions& o) override {
            std::unique_lock lock(e_->mu_);
            e_->decodes_.push_back(o);
            e_->lengths_.push_back(samples.size());
            if (o.beam_size == 1) e_->cv_.wait(lock, [this] { return !e_->held_; });
            if (e_->fail_decode) throw std::runtime_error("decode failed");
            std::vector<Segment> out;
            for (const auto& s : e_->segments) out.push_back({s});
            return out;
        }

    private:
        FakeSpeechEngine* e_;
    };

    mutable std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false;
    std::vector<Load> loads_;
    std::vector<DecodeOptions> decodes_;
    std::vector<std::size_t> lengths_;
};

}  // namespace orvane::dictation::test
