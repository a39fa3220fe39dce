// One copy of the program per user.  The first copy holds a per-user lock
// for its whole life and listens on a local socket; a later copy finds the
// lock taken, asks the running copy to come forward ("raise") and stands
// down.  A copy started to take over from one that is quitting (a restart as
// administrator, a restart after a restore) waits for the lock instead.
//
// Only this user reaches the socket: it lives in the user's private runtime
// folder, the server admits only the user, and every peer's user id is
// checked.  A connection carrying nothing or exactly "raise" asks for the
// window; anything else is read, dropped and ignored.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace orvane::os {
class InstanceGuard;
}

namespace orvane::gui::shell {

inline constexpr char kLockPrefix[] = "Orvane-singleton-mutex-";
inline constexpr char kServerPrefix[] = "Orvane-singleton-";
inline constexpr char kRaiseMessage[] = "raise";

inline constexpr int kProbeWaitMs = 150;
inline constexpr int kRaiseWriteWaitMs = 200;
inline constexpr int kTakeoverStepMs = 100;
inline constexpr int kTakeoverProbeMs = 80;
inline constexpr int kElevatedSteps = 30;
inline constexpr int kAfterRestoreSteps = 300;

// The login name for the names above; "user" when it is empty or unknown.
// Characters that cannot be part of a file name become "_".
std::string instance_user_name();

enum class Takeover { None, Elevated, AfterRestore };
// `--after-restore` wins over `--elevated`.
Takeover takeover_from(const QStringList& arguments);
// Lock attempts (100 ms apart) a takeover waits: 0, 30 or 300.
int takeover_steps(Takeover takeover);

// The local-socket side of the protocol.
class InstanceChannel {
public:
    virtual ~InstanceChannel() = default;
    // Whether the local-socket facility can be used at all.
    virtual bool available() = 0;
    // Connects, waits at most `wait_ms` for the connection, aborts; true
    // when somebody answered.
    virtual bool probe(int wait_ms) = 0;
    // Connects (at most `connect_ms`), writes "raise", waits at most
    // `write_ms` for it to go out, aborts.  Failures are ignored.
    virtual void send_raise(int connect_ms, int write_ms) = 0;
    // Removes a stale server of the name and listens on it.
    virtual bool listen() = 0;
};

enum class InstanceAnswer {
    StandDown,        // another copy runs and was asked to come forward
    Primary,          // this copy runs; the channel listens
    NoServer,         // the machinery failed: start without a server
    TakeoverRefused,  // a takeover still finds the old copy running after its wait
};

// The single-instance decision.  `guard` may be null (no lock facility);
// `sleep` waits the given milliseconds (tests pass a recorder).
InstanceAnswer acquire_single_instance(os::InstanceGuard* guard, const std::string& folder,
                                       const std::string& lock_name, InstanceChannel& channel,
                                       Takeover takeover, const std::function<void(int)>& sleep);

// Whether what a connection carried asks for the window.
bool is_raise_request(const QByteArray& data, bool overflowed = false);

// The running copy's end: answers connections of this user only and emits
// raise_requested for each that asks for the window.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    // The connection's longest life before it is judged on what it sent.
    static constexpr int kConnectionTimeoutMs = 2000;
    static constexpr int kMaxKept = 16;  // bytes kept to compare; the rest is drained

    InstanceServer(std::unique_ptr<QLocalServer> server, os::InstanceGuard* guard);
    ~InstanceServer() override;
    QLocalServer* server() const { return server_.get(); }
    int raises() const { return raises_; }
    int refused() const { return refused_; }

signals:
    void raise_requested();

private:
    void on_new_connection();
    void finish(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
    os::InstanceGuard* guard_;
    int raises_ = 0;
    int refused_ = 0;
};

// The channel over QLocalSocket and QLocalServer at `server_name` (a full
// path inside a private folder on Linux, a pipe name on Windows).
class LocalSocketChannel final : public InstanceChannel {
public:
    explicit LocalSocketChannel(QString server_name, os::InstanceGuard* guard);
    ~LocalSocketChannel() override;
    bool available() override { return true; }
    bool probe(int wait_ms) override;
    void send_raise(int connect_ms, int write_ms) override;
    bool listen() override;
    // The listening server after a successful listen (once).
    std::unique_ptr<InstanceServer> take_server();

private:
    QString name_;
    os::InstanceGuard* guard_;
    std::unique_ptr<QLocalServer> listening_;
};

// The socket's name for `folder` (the folder joined when there is one).
QString instance_server_name(const std::string& folder, const std::string& user);

}  // namespace orvane::gui::shell
