// The Settings block "Do not have the browser extension yet?": what the
// extension does, and either the button that opens the picker or, while
// there is no store page to send anybody to, the line that says so.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::get_extension {

inline constexpr char BLOCK_HEADER[] = "Do not have the browser extension yet?";
inline constexpr char GET_BUTTON[] = "Get the Orvane extension";
inline constexpr char GET_BUTTON_TIP[] =
    "Asks which browser you want it in, then opens the store page in that browser rather than in whichever one "
    "Windows calls the default. The browsers it offers are the ones Orvane has watched you use, busiest first, and "
    "that list never leaves this PC.";

struct ExtensionBlock {
    QWidget* widget = nullptr;
    QPointer<QPushButton> button;
    QPointer<QLabel> no_store_line;
    // Shows the button when the store page exists and the line otherwise;
    // a block Qt already deleted is left alone.
    std::function<void()> refresh;
};

// The block, refreshed once as it is built; the button runs `open_picker`.
ExtensionBlock make_extension_block(ConfigManager* config, std::function<void()> open_picker, QWidget* parent);

}  // namespace orvane::gui::get_extension
