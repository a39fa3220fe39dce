#include "gui/window/shell/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>
#include <exception>

#include "core/log.h"
#include "oslayer/os.h"

namespace orvane::gui::shell {

std::string instance_user_name() {
    std::string name;
    try {
        if (auto* system = os::platform().system) name = system->user_name();
    } catch (const std::exception&) {
        name.clear();
    }
    if (name.empty()) return "user";
    for (char& ch : name)
        if (ch == '/' || ch == '\\' || ch == ':' || static_cast<unsigned char>(ch) < 0x20) ch = '_';
    return name;
}

Takeover takeover_from(const QStringList& arguments) {
    if (arguments.contains(QStringLiteral("--after-restore"))) return Takeover::AfterRestore;
    if (arguments.contains(QStringLiteral("--elevated"))) return Takeover::Elevated;
    return Takeover::None;
}

int takeover_steps(Takeover takeover) {
    switch (takeover) {
        case Takeover::AfterRestore: return kAfterRestoreSteps;
        case Takeover::Elevated: return kElevatedSteps;
        case Takeover::None: break;
    }
    return 0;
}

InstanceAnswer acquire_single_instance(os::InstanceGuard* guard, const std::string& folder,
                                       const std::string& lock_name, InstanceChannel& channel,
                                       Takeover takeover, const std::function<void(int)>& sleep) {
    try {
        const int steps = takeover_steps(takeover);
        os::InstanceLock lock = guard ? guard->try_lock(folder, lock_name) : os::InstanceLock::Unavailable;
        if (lock == os::InstanceLock::HeldElsewhere && takeover != Takeover::None) {
            for (int i = 0; i < steps && lock == os::InstanceLock::HeldElsewhere; ++i) {
                sleep(kTakeoverStepMs);
                lock = guard->try_lock(folder, lock_name);
            }
        }
        const bool facility = channel.available();
        const bool answered = facility && channel.probe(kProbeWaitMs);
        // The lock, when it could be asked, is the truth; the probe only
        // stands in when the lock facility failed.
        bool running = answered;
        if (lock == os::InstanceLock::Acquired) running = false;
        if (lock == os::InstanceLock::HeldElsewhere) running = true;

        if (running && takeover == Takeover::None) {
            if (facility) channel.send_raise(kProbeWaitMs, kRaiseWriteWaitMs);
            return InstanceAnswer::StandDown;
        }
        if (running) {
            // Still held after the wait: starting now would give two copies
            // writing the same files.
            if (lock == os::InstanceLock::HeldElsewhere) return InstanceAnswer::TakeoverRefused;
            bool still = facility;
            for (int i = 0; i < steps && still; ++i) {
                still = channel.probe(kTakeoverProbeMs);
                if (still) sleep(kTakeoverStepMs);
            }
            if (still) return InstanceAnswer::TakeoverRefused;
        }
        if (!facility) return InstanceAnswer::NoServer;
        if (channel.listen() || channel.listen()) return InstanceAnswer::Primary;
        return InstanceAnswer::NoServer;
    } catch (const std::exception& e) {
        log::infof("Single instance check failed: %s", e.what());
        return InstanceAnswer::NoServer;
    }
}

bool is_raise_request(const QByteArray& data, bool overflowed) {
    if (overflowed) return false;
    return data.isEmpty() || data == QByteArray(kRaiseMessage);
}

// ------------------------------------------------------------------ server

InstanceServer::InstanceServer(std::unique_ptr<QLocalServer> server, os::InstanceGuard* guard)
    : server_(std::move(server)), guard_(guard) {
    server_->setParent(nullptr);
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::on_new_connection);
}

InstanceServer::~InstanceServer() {
    if (server_) server_->close();
}

void InstanceServer::on_new_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        const bool same_user = !guard_ || guard_->peer_is_same_user(socket->socketDescriptor());
        if (!same_user) {
            ++refused_;
            log::warning("Single instance: a connection from another user was refused");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setProperty("orvane_kept", QByteArray());
        socket->setProperty("orvane_over", false);
        const auto drain = [socket] {
            QByteArray kept = socket->property("orvane_kept").toByteArray();
            bool over = socket->property("orvane_over").toBool();
            while (socket->bytesAvailable() > 0) {
                const QByteArray chunk = socket->read(4096);
                if (chunk.isEmpty()) break;
                if (kept.size() + chunk.size() > kMaxKept) over = true;
                else kept += chunk;
            }
            socket->setProperty("orvane_kept", kept);
            socket->setProperty("orvane_over", over);
        };
        connect(socket, &QLocalSocket::readyRead, this, drain);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, drain] {
            drain();
            finish(socket);
        });
        QTimer::singleShot(kConnectionTimeoutMs, socket, [this, socket, drain] {
            drain();
            finish(socket);
        });
        drain();
        if (socket->state() != QLocalSocket::ConnectedState) finish(socket);
    }
}

void InstanceServer::finish(QLocalSocket* socket) {
    if (socket->property("orvane_done").toBool()) return;
    socket->setProperty("orvane_done", true);
    const bool raise = is_raise_request(socket->property("orvane_kept").toByteArray(),
                                        socket->property("orvane_over").toBool());
    socket->abort();
    socket->deleteLater();
    if (!raise) return;
    ++raises_;
    emit raise_requested();
}

// ----------------------------------------------------------------- channel

LocalSocketChannel::LocalSocketChannel(QString server_name, os::InstanceGuard* guard)
    : name_(std::move(server_name)), guard_(guard) {}

LocalSocketChannel::~LocalSocketChannel() = default;

bool LocalSocketChannel::probe(int wait_ms) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    const bool ok = socket.waitForConnected(wait_ms);
    socket.abort();
    return ok;
}

void LocalSocketChannel::send_raise(int connect_ms, int write_ms) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(connect_ms)) return;
    socket.write(kRaiseMessage, 5);
    socket.flush();
    socket.waitForBytesWritten(write_ms);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(write_ms);
    socket.abort();
}

bool LocalSocketChannel::listen() {
    QLocalServer::removeServer(name_);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) return false;
    listening_ = std::move(server);
    return true;
}

std::unique_ptr<InstanceServer> LocalSocketChannel::take_server() {
    if (!listening_) return nullptr;
    return std::make_unique<InstanceServer>(std::move(listening_), guard_);
}

QString instance_server_name(const std::string& folder, const std::string& user) {
    const QString base = QString::fromStdString(std::string(kServerPrefix) + user);
    if (folder.empty()) return base;
    return QString::fromStdString(folder) + QLatin1Char('/') + base;
}

}  // namespace orvane::gui::shell
