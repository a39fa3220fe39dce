// OrvaneMCP as Claude Desktop runs it: a child process with pipes for its
// standard streams (or none), its environment and arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge.h"
#include "fakes/fake_mcp_endpoint.h"
#include "orvane_version.h"

namespace {

using namespace std::chrono_literals;
using orvane::mcp_bridge::json;
using orvane::test::FakeMcpEndpoint;

std::vector<std::string> program_lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// One run of the bridge program.
class Child {
public:
    struct Options {
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool no_stdin = false;
        bool no_stdout = false;
    };

    explicit Child(const Options& o) {
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        std::vector<std::string> argv = {ORVANE_MCP_PROGRAM};
        argv.insert(argv.end(), o.args.begin(), o.args.end());
        std::vector<std::string> envv = o.env;
        envv.push_back("PATH=/usr/bin:/bin");
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : envv) e.push_back(s.data());
        e.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (o.no_stdin)
                ::close(0);
            else
                ::dup2(in[0], 0);
            if (o.no_stdout)
                ::close(1);
            else
                ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::execve(a[0], a.data(), e.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        close_input();
        if (pid_ > 0 && !code_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write(const std::string& text) {
        for (size_t done = 0; done < text.size();) {
            const auto n = ::write(in_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    void close_input() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // One line of standard output (without its break), within the limit.
    std::optional<std::string> read_line(std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (auto at = out_text_.find('\n', out_taken_); at != std::string::npos) {
                std::string line = out_text_.substr(out_taken_, at - out_taken_);
                out_taken_ = at + 1;
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !pump(out_, out_text_, static_cast<int>(left.count()))) return std::nullopt;
        }
    }
    // The exit code once it ended within the limit (both outputs drained).
    std::optional<int> wait(std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!code_ && std::chrono::steady_clock::now() < deadline) {
            pump(out_, out_text_, 20);
            pump(err_, err_text_, 20);
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        while (pump(out_, out_text_, 0)) {
        }
        while (pump(err_, err_text_, 0)) {
        }
        return code_;
    }
    std::string out() const { return out_text_; }
    std::string err() const { return err_text_; }

private:
    static bool pump(int fd, std::string& into, int timeout_ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[4096];
        const auto n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        into.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    size_t out_taken_ = 0;
    std::optional<int> code_;
};

TEST(BridgeProgram, VersionPrintsAndExitsWithoutReadingInput) {
    // Standard input stays open and silent: a bridge that read it would hang.
    Child run({{"--port", "1", "--version"}, {"ORVANE_MCP_TOKEN=k"}});
    ASSERT_EQ(run.wait(20s), 0);
    EXPECT_EQ(run.out(), std::string(ORVANE_VERSION) + "\n");
    EXPECT_EQ(run.err(), "");
}

TEST(BridgeProgram, PortFromEnvironmentAndCommandLine) {
    struct Case {
        std::vector<std::string> args, env;
        int port;
    };
    const std::vector<Case> cases = {
        {{}, {}, 8377},
        {{}, {"ORVANE_MCP_PORT=word"}, 8377},
        {{}, {"ORVANE_MCP_PORT= 8400 "}, 8400},
        {{"--port", "9000"}, {"ORVANE_MCP_PORT=8400"}, 9000},
        {{"--port", "9000", "--port", "9100"}, {}, 9000},
        {{"--port", "nine"}, {"ORVANE_MCP_PORT=8400"}, 8400},
        {{"--mcp-bridge", "--other", "--port"}, {"ORVANE_MCP_PORT=8401"}, 8401},
    };
    for (const auto& c : cases) {
        Child run({c.args, c.env});
        run.close_input();
        ASSERT_EQ(run.wait(), 0);
        EXPECT_EQ(run.err(), "orvane bridge: started, talking to http://127.0.0.1:" + std::to_string(c.port) +
                                 "/mcp\norvane bridge: stdin closed, stopping\n");
        EXPECT_EQ(run.out(), "");
    }
}

TEST(BridgeProgram, NoKeyAnswersWithoutPosting) {
    FakeMcpEndpoint fake;
    Child run({{}, {"ORVANE_MCP_PORT=" + std::to_string(fake.port()), "ORVANE_MCP_TOKEN=  "}});
    run.write(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})" "\n" R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
    const auto line = run.read_line();
    ASSERT_TRUE(line);
    EXPECT_EQ(json::parse(*line), orvane::mcp_bridge::error_answer(3, -32000, orvane::mcp_bridge::NO_KEY));
    run.close_input();
    ASSERT_EQ(run.wait(), 0);
    EXPECT_EQ(run.out(), *line + "\n");
    EXPECT_TRUE(fake.requests().empty());
}

TEST(BridgeProgram, MissingStandardStreamsExitWithTwo) {
    for (const bool no_stdin : {true, false}) {
        SCOPED_TRACE(no_stdin ? "no stdin" : "no stdout");
        Child run({{}, {"ORVANE_MCP_TOKEN=k"}, no_stdin, !no_stdin});
        ASSERT_EQ(run.wait(), 2);
        EXPECT_EQ(run.err(), "orvane bridge: no stdin or stdout to talk over\n");
    }
}

// Claude Desktop reads the protocol from standard output and keeps standard
// error in its log: the first carries only JSON-RPC, the second only the
// bridge's states and codes, never a message's content.
TEST(BridgeProgram, OutputIsProtocolOnlyAndNotesNeverCarryContent) {
    FakeMcpEndpoint fake;
    const std::string marker = "MARKER-5b1f-private-words";
    fake.push({200, R"({"jsonrpc":"2.0","id":1,"result":{"echo":")" + marker + "\"}}"});
    fake.push({401, R"({"error":")" + marker + "\"}"});
    fake.push({500, R"({"error":")" + marker + "\"}"});
    fake.push({400, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":")" + marker + "\"}}"});
    fake.push({200, "not json " + marker});
    fake.push({202, ""});
    fake.push({200, "", false, true});
    Child run({{}, {"ORVANE_MCP_PORT=" + std::to_string(fake.port()), "ORVANE_MCP_TOKEN=key-" + marker}});
    for (int id = 1; id <= 7; ++id)
        run.write(json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"text", marker}}}}.dump() + "\n");
    run.write("{broken " + marker + "\n");
    run.write("[\"" + marker + "\"]\n");
    run.close_input();
    ASSERT_EQ(run.wait(), 0);
    const auto out = program_lines_of(run.out());
    EXPECT_EQ(out.size(), 8u);  // the 202 gets no line
    for (const auto& line : out) {
        const json value = json::parse(line, nullptr, false);
        ASSERT_FALSE(value.is_discarded()) << line;
        for (const auto& message : value.is_array() ? value : json::array({value})) {
            EXPECT_EQ(message.value("jsonrpc", ""), "2.0") << line;
            EXPECT_TRUE(message.contains("id")) << line;
            EXPECT_NE(message.contains("result"), message.contains("error")) << line;
        }
    }
    const std::regex allowed(
        "orvane bridge: (started, talking to http://127\\.0\\.0\\.1:[0-9]+/mcp|Orvane answered [0-9]{3}|"
        "Orvane is not reachable \\([a-z ]+\\)|stdin closed, stopping)");
    const auto notes = program_lines_of(run.err());
    EXPECT_EQ(notes.size(), 6u);  // started, 401, 500, 400, cut off, stopped
    for (const auto& note : notes) EXPECT_TRUE(std::regex_match(note, allowed)) << note;
    EXPECT_EQ(run.err().find(marker), std::string::npos);
}

}  // namespace
