// What the once-a-day asks read, set by the test: each fact a plain value,
// each button and each owner's ask counted.
#pragma once

#include "gui/day/startup_appearance/daily_asks.h"

namespace orvane::test {

struct AskFactsSet : gui::startup_appearance::AskFacts {
    bool is_onboarded = false, serves = false, sync_on = false, session = false, mission_today = false,
         expired = false, suppressed = false, phone_intro_shows = false, review_shows = false;
    int accounts_opened = 0, mission_box_visits = 0, phone_intros = 0, review_asks = 0;

    bool onboarded() override { return is_onboarded; }
    bool can_serve() override { return serves; }
    bool sync_ready() override { return sync_on; }
    bool has_session() override { return session; }
    bool has_mission_today() override { return mission_today; }
    bool session_expired() override { return expired; }
    bool overlays_suppressed() override { return suppressed; }
    void open_account() override { ++accounts_opened; }
    void go_to_mission_box() override { ++mission_box_visits; }
    bool phone_app_intro() override {
        ++phone_intros;
        return phone_intro_shows;
    }
    bool review_ask() override {
        ++review_asks;
        return review_shows;
    }
};

}  // namespace orvane::test
