// Addresses and folders Settings hands to the desktop, all through the UI
// ports: a web page in the browser, a mail link in the mail program, the
// log folder in the file manager.  The ABOUT section's buttons and the data
// transparency dialog call these on the GUI thread; none of them raises.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

// The address object for a text: read tolerantly (a mail link's subject
// may hold plain blanks), and read again as typed input when that gives
// nothing valid.
QUrl external_qurl(const QString& text);

// Opens a web or mail address through `ui`: https in the browser
// (open_link), mailto: in the mail program (open_mail_link); any other
// scheme is refused and logged.  Whether something opened it.
bool open_external_url(controls::UiPorts& ui, const QString& text);

// Where the logs are: `log_dir` when there is one, else the folder of the
// configuration file at `config_path`.
QString logs_folder(const QString& log_dir, const QString& config_path);

// Opens the log folder (the logger's folder, else the folder of
// config.json) in the file manager; when that fails, a "Logs" box over
// `parent` names the folder instead.  Both through `ui`.
void open_logs_folder(controls::UiPorts& ui, QWidget* parent, const ConfigManager* config);

inline constexpr char kLogsTitle[] = "Logs";
inline constexpr char kLogsStoredAt[] = "Logs are stored at:";

}  // namespace orvane::gui::settings_page
