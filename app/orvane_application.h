// The application object: a QApplication whose event dispatch never lets a
// failure inside a handler take the program down.
#pragma once

#include <QApplication>

namespace orvane::app {

class OrvaneApplication final : public QApplication {
    Q_OBJECT
public:
    OrvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orvane::app
