// The bridge's pairing mode, the way the Claude extension starts it: with no
// key of its own it asks Orvane to let it in, on the application pairing
// door (POST /pair/app, no Origin, {"app": "claude", its install id,
// "client": "claude-ai"}), polls /pair/status at the pace Orvane gives
// until the person answered on Orvane's consent card, and keeps the key it
// is handed in a file only the person can read, in their own settings
// folder.  From then on it relays with that key like any bridge.  A kept key
// that Orvane no longer takes is forgotten and the asking starts again.
//
// The asking runs on a thread of its own, so messages that arrive while a
// request waits on the person wait for the answer (within a bound); while
// Orvane has said no, or not now, they are answered at once.  Notes go
// to standard error: states and waits only, never the key or the install id.
#pragma once

#include <chrono>
#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::mcp_bridge {

inline constexpr char PAIR_SWITCH[] = "--pair";
inline constexpr char PAIR_APP[] = "claude";
inline constexpr char PAIR_CLIENT[] = "claude-ai";
inline constexpr char PAIR_APP_PATH[] = "/pair/app";
inline constexpr char PAIR_STATUS_PATH[] = "/pair/status";
inline constexpr char KEY_FOLDER[] = "Orvane";
inline constexpr char KEY_FILE[] = "claude-extension-key.json";
// How long a message waits for the person's answer: a pairing request waits
// on the card for three minutes.
inline constexpr std::chrono::seconds PAIR_WAIT{185};
// Waits between knocks when Orvane gave none.
inline constexpr double DOOR_SHUT_WAIT = 15;  // the door is not open: nobody pressed Connect Claude
inline constexpr double UNREACHABLE_WAIT = 5;  // Orvane is not running
inline constexpr double POLL_WAIT = 2;         // a request Orvane no longer knows
inline constexpr double LONGEST_WAIT = 30 * 86400.0;

inline constexpr char NOT_PAIRED[] =
    "Orvane has not let Claude in yet. In Orvane, open Settings, About and advanced, Agent access, press Connect "
    "Claude, and press Allow when Orvane asks.";

// "<config folder>/Orvane/claude-extension-key.json"; empty without a folder.
std::string key_file_path(const std::string& config_folder);

// What the file keeps.
struct KeptKey {
    std::string install_id;
    std::string token;
};
// The file's contents; empty fields when it is missing or unreadable.
KeptKey read_kept(const std::string& path);
// Writes the file (its folder made first), owner-only; false on failure.
bool write_kept(const std::string& path, const KeptKey& kept);
// A fresh install id: "claude-" and 24 hexadecimal digits.
std::string new_install_id();

class Pairing {
public:
    // `port`: the agent-access server's; `key_file`: where the key is kept.
    Pairing(int port, std::string key_file, std::ostream& err);
    ~Pairing();
    Pairing(const Pairing&) = delete;
    Pairing& operator=(const Pairing&) = delete;

    // Reads the kept key; starts asking on a thread when there is none.
    void start();
    // The key now (empty while none).
    std::string key() const;
    // Waits up to `limit` for a key while a request is out or waits on the
    // person; the key, or empty (at once while the asking rests).
    std::string wait_for_key(std::chrono::milliseconds limit);
    // Why a message has no key: Orvane was not reachable at the last knock,
    // or it has not let Claude in.
    std::string no_key_reason() const;
    // Orvane refused `key`: it is forgotten and the asking starts again.
    void refused(const std::string& key);

private:
    void run();
    // Sleeps up to `seconds`, telling waiting messages whether an answer may
    // still come meanwhile; false when the pairing is stopping.
    bool rest(double seconds, bool waiting_on_answer);
    void note(const std::string& text);

    int port_;
    std::string key_file_;
    std::ostream& err_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::string install_id_;
    std::string key_;
    bool asking_ = false;
    bool waiting_on_answer_ = false;  // a knock is out or its request is pending
    bool unreachable_ = false;        // the last knock found nobody listening
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvane::mcp_bridge
