// A stand-in for the agent-access server's /mcp door on 127.0.0.1 (port 0),
// for the bridge's tests.  It keeps every request (method, path, headers,
// body) and answers from a script: any status with any body (JSON, a
// JSON-RPC error, not JSON, blank), an answer held past the caller's
// timeout, or an answer cut off after its headers.  Once the script runs
// out it answers like the server: a request's id with an empty result, a
// notification 202 with no body.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace orvane::test {

class FakeMcpEndpoint {
public:
    struct Recorded {
        std::string method, path;
        std::map<std::string, std::string> headers;  // names lower-cased
        std::string body;
    };

    struct Reply {
        int status = 200;
        std::string body;
        bool held = false;     // answer only once the endpoint stops
        bool cut_off = false;  // send the headers, then close without the body
    };
    static Reply json_reply(int status, const nlohmann::ordered_json& body) { return {status, body.dump()}; }

    FakeMcpEndpoint();
    ~FakeMcpEndpoint();
    FakeMcpEndpoint(const FakeMcpEndpoint&) = delete;
    FakeMcpEndpoint& operator=(const FakeMcpEndpoint&) = delete;

    int port() const { return port_; }
    void push(Reply r);
    std::vector<Recorded> requests() const;

    // A port on 127.0.0.1 that refuses every connection, held for the whole run.
    static int closed_port();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Recorded> got_;
    std::deque<Reply> script_;
    bool stopping_ = false;
};

}  // namespace orvane::test
