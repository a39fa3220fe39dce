// The command the system runs when the person signs in, kept under a value
// name ("Orvane", or the product's earlier name).
//   Windows: a REG_SZ value of that name in the per-user Run key
//            (HKCU\Software\Microsoft\Windows\CurrentVersion\Run).
//   Linux:   an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<name in
//            lower case>.desktop ($HOME/.config when the variable is unset
//            or not absolute), whose Exec= line carries the command.  The
//            command is an Exec command line already quoted by the
//            desktop-entry rules (`logon_program` makes its first word);
//            the entry adds only what the Exec key adds over it: `%`
//            doubled and the escapes of a string value, undone on read.
// Every failure reads as "no command" or answers false; nothing throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::os {

class LogonEntry {
public:
    virtual ~LogonEntry() = default;
    // The command stored under the name; nothing when there is none or it
    // cannot be read.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Whether the command is stored under the name now.
    virtual bool write(const std::string& name, const std::string& command) = 0;
    // Whether the name holds no command afterwards (a missing one is fine).
    virtual bool remove(const std::string& name) = 0;
};

// The entry in use: the real one of this build unless a test installed
// another (nullptr: the real one again).
LogonEntry& logon_entry();
void set_logon_entry(LogonEntry* entry);
LogonEntry& native_logon_entry();

// The autostart folder of the Linux entry (see above); empty when neither
// variable gives a folder.
std::string xdg_autostart_folder();

// The start of a log-on command that runs the program at `path` (the
// launch flags follow it): the path in double quotes; on Linux with `"`,
// `\`, `$` and the backtick inside them escaped by a backslash, as the
// desktop-entry rules ask of a quoted argument (Windows paths hold none of
// them).  A Linux path holding `%` is started through /bin/sh: GLib's
// reader looks the first word up before it turns `%%` back into `%`, finds
// no such program and refuses the whole entry.
std::string logon_program(std::string_view path);

// The Exec= value for a command: `%` doubled (a literal percent sign, never
// a field code), then every backslash, line feed, tab and carriage return
// escaped as a desktop-file string value.
std::string desktop_exec_from_command(std::string_view command);
// The command an Exec= value carries: both escapings undone.
std::string command_from_desktop_exec(std::string_view exec);

}  // namespace orvane::os
