// The main window's side of the star rating: the header's capsule and what
// its stars and its X do, the popup under it, and the sender every rating
// of the window goes through.  A rating taken anywhere (the header, the
// feedback form) stamps the configuration and takes the capsule away, but
// never from under a popup someone is typing in.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "gui/preferences/rating/rating_capsule.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::rating {

// The window's sender: the backend address and the program's version are
// read now (GUI thread); on the send thread it loads the saved session and
// answers "no session" without one (or without a token), else what
// submit_review answers.
Sender make_rating_sender(ConfigManager* config);
// A saved session with a token exists (false without a configuration or
// when it cannot be read).
bool rating_session_saved(ConfigManager* config);

class HeaderRating : public QObject {
    Q_OBJECT
public:
    struct Services {
        ConfigManager* config = nullptr;
        // A saved session with a token exists (the window's:
        // rating_session_saved).
        std::function<bool()> signed_in;
        // A new sender for each popup (the window's: make_rating_sender).
        std::function<Sender()> make_sender;
        // The popup's parent window.
        QWidget* window = nullptr;

        template <class Census>
        void describe(Census& c) const {
            c.required("signed_in", signed_in);
            c.required("make_sender", make_sender);
        }
    };
    // The popups' links open through `ui`.
    HeaderRating(controls::UiPorts& ui, Services services, QObject* parent = nullptr);

    // The header's capsule, made not wanted, with its handlers connected.
    RatingCapsule* make_capsule(QWidget* parent);
    RatingCapsule* capsule() const { return capsule_; }
    RatingPopup* popup() const { return popup_; }

    bool rating_signed_in() const;
    // Wanted exactly while header_visible says so; never throws.
    void refresh_rating_capsule();
    void on_rating_taken(int rating);
    void on_rating_capsule_star(int n);
    void on_rating_popup_closed();
    void on_rating_capsule_x();

private:
    controls::UiPorts& ui_;
    Services s_;
    QPointer<RatingCapsule> capsule_;
    QPointer<RatingPopup> popup_;
};

}  // namespace orvane::gui::rating
