// A stand-in for the activity monitor: the same signals, emitted by a test.
#pragma once

#include <QObject>
#include <QString>

#include "data/json_metatype.h"

namespace orvane::test {

class FakeMonitor : public QObject {
    Q_OBJECT
signals:
    void show_overlay(QString message, QString severity, orvane::json reason);
    void enforce_countdown(QString app, QString pattern, QString message);
    void self_care_toast(QString kind, QString message);
    void calm_down_suggestion(QString message);
    void welcome_back(orvane::json record);
    void away_resumed(double minutes);
    void wind_down_finished(int snoozes_left);
    void time_blocks_finished();
    void churn_detected(int distinct_apps, int window_minutes);
    void triggered_nudge_fired(QString message);
    void browser_extension_offer();
    void confirm_autocomplete(orvane::json items);
};

}  // namespace orvane::test
