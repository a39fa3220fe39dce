// The bridge on Windows: the console close handler, so an installer can
// replace the program file while Claude Desktop holds the bridge open, and
// binary standard streams (no CR LF translation of the protocol's lines).
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

#include "platform.h"

namespace orvane::mcp_bridge {

namespace {

BOOL WINAPI close_handler(DWORD event) { return on_console_event(static_cast<int>(event)) ? TRUE : FALSE; }

}  // namespace

bool exit_when_asked() {
    // A parent may have started us with Ctrl+C ignored; take the normal
    // handling back first, then add ours (a plain function, alive for the
    // whole process).
    if (!::SetConsoleCtrlHandler(nullptr, FALSE)) return false;
    return ::SetConsoleCtrlHandler(close_handler, TRUE) != FALSE;
}

bool standard_streams_ready() {
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE || out == nullptr || out == INVALID_HANDLE_VALUE) return false;
    if (_fileno(stdin) < 0 || _fileno(stdout) < 0) return false;
    return _setmode(_fileno(stdin), _O_BINARY) != -1 && _setmode(_fileno(stdout), _O_BINARY) != -1;
}

}  // namespace orvane::mcp_bridge
