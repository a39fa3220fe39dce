#include "dictation/transcribe_client.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include <httplib.h>

#include "core/clock.h"
#include "core/json.h"
#include "fakes/raw_http_recorder.h"
#include "fakes/test_util.h"

namespace orvane::dictation {
namespace {

using orvane::test::RawHttpRecorder;

// Quiet speech: peak 2293 is raised by the 8x cap (the target would need 10x).
std::vector<std::int16_t> quiet_clip(std::size_t n = 1600) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>(((i * 37) % 4587) - 2293);
    return v;
}

// The standard 44-byte header of a mono 16-bit 16 kHz PCM file.
std::string wav_header(std::size_t samples) {
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    const auto data = static_cast<std::uint32_t>(samples * 2);
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(16000, 4) + le(32000, 4) +
           le(2, 2) + le(16, 2) + "data" + le(data, 4);
}

// A port nothing listens on.
int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class TranscribeClientTest : public ::testing::Test {
protected:
    void SetUp() override { close_connection(); }
    void TearDown() override {
        close_connection();
        set_trusted_authorities({});
    }
};

// ---------------------------------------------------------------- the wire

struct WireCase {
    const char* name;
    std::string prompt;
    std::string expected_prompt;  // empty: no prompt part
};

TEST_F(TranscribeClientTest, RequestBytesOnTheWire) {
    const std::vector<WireCase> cases = {
        {"with prompt", "  Orvane, Bartholomew  ", "Orvane, Bartholomew"},
        {"blank prompt", "   ", ""},
    };
    const auto clip = quiet_clip();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_connection();
        RawHttpRecorder server;
        const auto r = transcribe_audio_cloud(server.base_url() + "/base/", "tok-123", clip, "en", c.prompt, 5.0);
        ASSERT_TRUE(r.ok) << r.error_code << " " << r.error_message;
        EXPECT_EQ(r.text, "hello there");
        EXPECT_EQ(r.http_status, 200);
        const auto reqs = server.requests();
        ASSERT_EQ(reqs.size(), 1u);
        const std::string& raw = reqs[0];
        const std::size_t head_end = raw.find("\r\n\r\n");
        ASSERT_NE(head_end, std::string::npos);
        const std::string head = raw.substr(0, head_end + 4);
        const std::string body = raw.substr(head_end + 4);

        std::smatch m;
        const std::regex boundary_re("boundary=(----zuveve-[0-9a-f]{32})\r\n");
        ASSERT_TRUE(std::regex_search(head, m, boundary_re)) << head;
        const std::string boundary = m[1];

        // The audio exactly as the level rule leaves it: every sample 8x.
        std::string pcm;
        for (std::int16_t s : clip) {
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 8));
            pcm += static_cast<char>(v & 0xff);
            pcm += static_cast<char>(v >> 8);
        }
        std::string expected_body = "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"audio\"; filename=\"audio.wav\"\r\n" +
                                    "Content-Type: audio/wav\r\n\r\n" + wav_header(clip.size()) + pcm + "\r\n";
        expected_body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\nen\r\n";
        if (!c.expected_prompt.empty())
            expected_body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\n" +
                             c.expected_prompt + "\r\n";
        expected_body += "--" + boundary + "--\r\n";
        EXPECT_EQ(body, expected_body);

        const std::string expected_head = "POST /base/v1/transcribe HTTP/1.1\r\n"
                                          "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"
                                          "Accept-Encoding: identity\r\n"
                                          "content-type: multipart/form-data; boundary=" + boundary + "\r\n"
                                          "content-length: " + std::to_string(body.size()) + "\r\n"
                                          "x-zuveve-token: tok-123\r\n"
                                          "User-Agent: Orvane/1\r\n"
                                          "connection: keep-alive\r\n\r\n";
        EXPECT_EQ(head, expected_head);

        // An independent reader: Python's email parser and wave module.
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty()) continue;
        orvane::test::TempDir dir;
        orvane::test::write_bytes(dir.file("body"), QByteArray::fromStdString(body));
        QProcess p;
        p.start(python, {QString(ORVANE_DICTATION_TEST_DIR) + "/read_upload.py", QString::fromStdString(dir.file("body")),
                         QString::fromStdString("multipart/form-data; boundary=" + boundary)});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const json read = json::parse(p.readAllStandardOutput().toStdString());
        const auto& parts = read["parts"];
        ASSERT_EQ(parts.size(), c.expected_prompt.empty() ? 2u : 3u);
        EXPECT_EQ(parts[0]["name"], "audio");
        EXPECT_EQ(parts[0]["filename"], "audio.wav");
        EXPECT_EQ(parts[0]["content_type"], "audio/wav");
        EXPECT_EQ(parts[1]["name"], "language");
        EXPECT_EQ(parts[1]["text"], "en");
        if (!c.expected_prompt.empty()) {
            EXPECT_EQ(parts[2]["name"], "prompt");
            EXPECT_EQ(parts[2]["text"], c.expected_prompt);
        }
        EXPECT_EQ(read["channels"], 1);
        EXPECT_EQ(read["sample_width"], 2);
        EXPECT_EQ(read["rate"], 16000);
        std::vector<int> expected_samples;
        for (std::int16_t s : clip) expected_samples.push_back(s * 8);
        EXPECT_EQ(read["samples"].get<std::vector<int>>(), expected_samples);
    }
}

TEST_F(TranscribeClientTest, LevelRule) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> in;
        std::vector<std::int16_t> out;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"silence", {0, 0, 0}, {0, 0, 0}},
        {"peak 2293 capped at 8x", {2293, -1000, 5}, {18344, -8000, 40}},
        {"peak 11468 doubled", {11468, -11468, 1}, {22936, -22936, 2}},
        {"at the target unchanged", {22936, -3, 100}, {22936, -3, 100}},
        {"above the target unchanged", {-32768, 12}, {-32768, 12}},
        {"gain of 1.05 or less unchanged", {22000, 7}, {22000, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalise_level(c.in), c.out);
    }
}

TEST_F(TranscribeClientTest, SuggestedTimeout) {
    const std::vector<std::pair<double, double>> cases = {
        {0.0, 10.0}, {3.0, 10.0}, {4.0, 10.0}, {10.0, 16.0}, {24.0, 30.0}, {600.0, 30.0}, {-5.0, 10.0},
        {std::numeric_limits<double>::quiet_NaN(), 10.0},
    };
    for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(suggested_timeout(in), out) << in;
}

TEST_F(TranscribeClientTest, AddressesThatSendNothing) {
    RawHttpRecorder server;
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"", kNotConfiguredCode},
        {"   ", kNotConfiguredCode},
        {"127.0.0.1:" + port, kNotConfiguredCode},           // no scheme: no host either
        {"http://127.0.0.1:99999", kNotConfiguredCode},      // port out of range
        {"http://example.com", kNotConfiguredCode},          // plain http off this machine
        {"ftp://127.0.0.1:" + port, kNotConfiguredCode},     // not a web address
    };
    for (const auto& c : cases) {
        const auto r = transcribe_audio_cloud(c.url, "tok", quiet_clip(), "en", "", 2.0);
        EXPECT_FALSE(r.ok) << c.url;
        EXPECT_EQ(r.error_code, c.code) << c.url;
        EXPECT_EQ(r.http_status, 0);
    }
    EXPECT_EQ(server.accepts(), 0);

    // Every loopback spelling may go plain.
    for (const std::string host : {"127.0.0.1", "localhost", "127.8.9.1"}) {
        const Endpoint e = endpoint_of("http://" + host + ":8080/x/");
        EXPECT_FALSE(e.plain_remote) << host;
        EXPECT_EQ(e.key, "http://" + host + ":8080");
        EXPECT_EQ(e.path, "/x/v1/transcribe");
    }
    EXPECT_FALSE(endpoint_of("http://[::1]:8080").plain_remote);
    EXPECT_EQ(endpoint_of("api.example.com").key, "");
    EXPECT_EQ(endpoint_of("HTTPS://API.Example.com").key, "https://api.example.com:443");
    EXPECT_EQ(endpoint_of("http://localhost").key, "http://localhost:80");
}

// ------------------------------------------------------------ the answers

TEST_F(TranscribeClientTest, AnswersAndRefusals) {
    httplib::Server server;
    std::atomic<int> seen{0};
    std::string last_prompt;
    std::mutex mu;
    server.Post("/v1/transcribe", [&](const httplib::Request& req, httplib::Response& res) {
        ++seen;
        {
            std::lock_guard lock(mu);
            last_prompt = req.has_file("prompt") ? req.get_file_value("prompt").content : "";
        }
        const std::string mode = req.get_file_value("language").content;
        if (!req.has_file("audio") || req.get_file_value("audio").filename != "audio.wav") {
            res.status = 400;
            return;
        }
        const std::string token = req.get_header_value("x-zuveve-token");
        if (token == "ok") {
            res.set_content(R"({"text": "  buy milk  "})", "application/json");
        } else if (token == "null") {
            res.set_content(R"({"text": null})", "application/json");
        } else if (token == "notjson") {
            res.set_content("<html>hi</html>", "text/html");
        } else if (token == "cap") {
            res.status = 429;
            res.set_content(R"({"error": {"code": "rate_limited", "message": "Daily cap reached."}})", "application/json");
        } else if (token == "nocode") {
            res.status = 401;
            res.set_content(R"({"error": {"message": "Who are you?"}})", "application/json");
        } else if (token == "html502") {
            res.status = 502;
            res.set_content("<html>" + std::string(400, 'x') + "</html>", "text/html");
        }
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string url = "http://127.0.0.1:" + std::to_string(port);

    struct Case {
        std::string token;
        bool ok;
        std::string text, code, message;
        int status;
    };
    const std::string html = "<html>" + std::string(400, 'x') + "</html>";
    const std::vector<Case> cases = {
        {"ok", true, "buy milk", "", "", 200},
        {"null", true, "", "", "", 200},
        {"notjson", false, "", kBadResponseCode, "", 200},
        {"cap", false, "", "rate_limited", "Daily cap reached.", 429},
        {"nocode", false, "", "http_401", "Who are you?", 401},
        {"html502", false, "", "http_502", html.substr(0, 300), 502},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const auto r = transcribe_audio_cloud(url, c.token, quiet_clip(), "en", "Orvane", 5.0);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.error_code, c.code);
        if (!c.message.empty()) {
            EXPECT_EQ(r.error_message, c.message);
        }
        if (c.code == kBadResponseCode) {
            EXPECT_FALSE(r.error_message.empty());
        }
        EXPECT_EQ(r.http_status, c.status);
    }
    {
        std::lock_guard lock(mu);
        EXPECT_EQ(last_prompt, "Orvane");
    }
    const int before = seen.load();

    // Refused before anything is sent.
    const auto no_token = transcribe_audio_cloud(url, "", quiet_clip());
    EXPECT_EQ(no_token.error_code, kSignedOutCode);
    EXPECT_FALSE(no_token.error_message.empty());
    const auto empty = transcribe_audio_cloud(url, "ok", {});
    EXPECT_EQ(empty.error_code, kEmptyAudioCode);
    EXPECT_EQ(empty.error_message, "No audio captured.");
    // 163.9 s of audio makes a WAV over 5242880 bytes.
    const std::vector<std::int16_t> too_long((MAX_UPLOAD_BYTES - 44) / 2 + 1, 100);
    const auto big = transcribe_audio_cloud(url, "ok", too_long);
    EXPECT_EQ(big.error_code, kTooLargeCode);
    EXPECT_EQ(big.error_message, "Recording too long for cloud transcribe.");
    // Exactly at the cap still goes.
    const std::vector<std::int16_t> at_cap((MAX_UPLOAD_BYTES - 44) / 2, 100);
    EXPECT_TRUE(transcribe_audio_cloud(url, "ok", at_cap, "en", "", 10.0).ok);
    EXPECT_EQ(seen.load(), before + 1);

    server.stop();
    t.join();
}

// ----------------------------------------------------- the kept connection

TEST_F(TranscribeClientTest, KeptConnectionAcrossDictations) {
    RawHttpRecorder server;
    // Two uploads in a row share one connection.
    ASSERT_TRUE(transcribe_audio_cloud(server.base_url(), "t", quiet_clip()).ok);
    ASSERT_TRUE(transcribe_audio_cloud(server.base_url(), "t", quiet_clip()).ok);
    EXPECT_EQ(server.accepts(), 1);

    // A warm-up then an upload: one connection, opened by the warm-up.
    close_connection();
    RawHttpRecorder fresh;
    ASSERT_TRUE(warm_connection(fresh.base_url()));
    EXPECT_TRUE(fresh.wait_for_accepts(1));
    EXPECT_TRUE(fresh.requests().empty());
    ASSERT_TRUE(transcribe_audio_cloud(fresh.base_url(), "t", quiet_clip()).ok);
    EXPECT_EQ(fresh.accepts(), 1);
    // A warm-up on the open connection costs nothing.
    EXPECT_TRUE(warm_connection(fresh.base_url()));
    EXPECT_EQ(fresh.accepts(), 1);

    // Another address drops the kept connection.
    RawHttpRecorder other;
    ASSERT_TRUE(transcribe_audio_cloud(other.base_url(), "t", quiet_clip()).ok);
    ASSERT_TRUE(transcribe_audio_cloud(fresh.base_url(), "t", quiet_clip()).ok);
    EXPECT_EQ(fresh.accepts(), 2);
}

TEST_F(TranscribeClientTest, IdleAndClosingConnections) {
    ManualClock clock;
    ScopedClock scoped(clock);
    struct Case {
        const char* name;
        int server_idle_ms;    // the server closes a kept connection this idle
        double client_idle_s;  // then this much time passes on the client's clock
        bool close_after;      // the answer says the connection closes
        int accepts;
    };
    const std::vector<Case> cases = {
        {"server closed the idle connection: one silent retry", 100, 0.0, false, 2},
        {"idle past 90 s: a new connection", -1, 91.0, false, 2},
        {"idle 90 s: reused", -1, 90.0, false, 1},
        {"answer said close", -1, 0.0, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_connection();
        RawHttpRecorder server;
        server.close_idle_after_ms(c.server_idle_ms);
        RawHttpRecorder::Reply first;
        first.close_after = c.close_after;
        server.push(first);
        ASSERT_TRUE(transcribe_audio_cloud(server.base_url(), "t", quiet_clip()).ok);
        if (c.server_idle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.server_idle_ms * 3));
        clock.advance(c.client_idle_s);
        const auto r = transcribe_audio_cloud(server.base_url(), "t", quiet_clip());
        EXPECT_TRUE(r.ok) << r.error_code << " " << r.error_message;
        EXPECT_EQ(server.accepts(), c.accepts);
        EXPECT_EQ(server.requests().size(), 2u);
    }
}

TEST_F(TranscribeClientTest, FailuresWithoutAnAnswer) {
    // A server that never answers in time.
    RawHttpRecorder slow;
    RawHttpRecorder::Reply hang;
    hang.delay_ms = 5000;
    slow.push(hang);
    const auto started = std::chrono::steady_clock::now();
    const auto r = transcribe_audio_cloud(slow.base_url(), "t", quiet_clip(), "en", "", 0.5);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.error_code, kNetworkCode);
    EXPECT_NE(r.error_message.find("timed out"), std::string::npos) << r.error_message;
    EXPECT_EQ(r.http_status, 0);
    EXPECT_LT(took, 3.0);
    // A fresh connection that failed is not tried again.
    EXPECT_EQ(slow.requests().size(), 1u);

    // Nobody listening.
    const auto refused =
        transcribe_audio_cloud("http://127.0.0.1:" + std::to_string(closed_port()), "t", quiet_clip(), "en", "", 2.0);
    EXPECT_EQ(refused.error_code, kNetworkCode);
    EXPECT_LE(refused.error_message.size(), 300u);
}

TEST_F(TranscribeClientTest, RecentWarmFailure) {
    ManualClock clock;
    ScopedClock scoped(clock);
    RawHttpRecorder up;
    const std::string down = "http://127.0.0.1:" + std::to_string(closed_port());

    EXPECT_FALSE(recent_warm_failed());  // nothing known yet is no failure
    EXPECT_FALSE(warm_connection(down, 2.0));
    EXPECT_TRUE(recent_warm_failed(down));
    EXPECT_TRUE(recent_warm_failed(down + "/"));
    EXPECT_TRUE(recent_warm_failed());
    EXPECT_FALSE(recent_warm_failed(up.base_url()));  // only for that address
    clock.advance(45.0);
    EXPECT_TRUE(recent_warm_failed(down));
    clock.advance(0.5);
    EXPECT_FALSE(recent_warm_failed(down));
    EXPECT_FALSE(recent_warm_failed());

    EXPECT_FALSE(warm_connection(down, 2.0));
    EXPECT_TRUE(recent_warm_failed(down));
    EXPECT_TRUE(warm_connection(up.base_url()));  // a success replaces the verdict
    EXPECT_FALSE(recent_warm_failed(down));
    EXPECT_FALSE(recent_warm_failed());
    // No host records no verdict.
    EXPECT_FALSE(warm_connection(""));
    EXPECT_FALSE(recent_warm_failed());
}

// --------------------------------------------------------------------- TLS

// A certificate authority and a server certificate for "localhost", made
// with openssl for this run.
struct TestPki {
    orvane::test::TempDir dir;
    bool ok = false;

    bool run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(dir.path()));
        p.start("openssl", args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
    TestPki() {
        if (QStandardPaths::findExecutable("openssl").isEmpty()) return;
        orvane::test::write_bytes(dir.file("san.ext"), "subjectAltName=DNS:localhost\n");
        ok = run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                  "-subj", "/CN=Orvane Test CA"}) &&
             run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out", "other.pem", "-days",
                  "2", "-subj", "/CN=Another CA"}) &&
             run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                  "/CN=localhost"}) &&
             run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                  "server.pem", "-days", "2", "-extfile", "san.ext"});
    }
};

TEST_F(TranscribeClientTest, TlsChecksTheAuthorityAndTheName) {
    TestPki pki;
    if (!pki.ok) GTEST_SKIP() << "openssl could not make the test certificates";
    httplib::SSLServer server(pki.dir.file("server.pem").c_str(), pki.dir.file("server.key").c_str());
    server.Post("/v1/transcribe", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"text": "over tls"})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string p = std::to_string(port);

    struct Case {
        const char* name;
        std::string ca;
        std::string url;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"the test authority", pki.dir.file("ca.pem"), "https://localhost:" + p, true},
        {"an unknown authority", pki.dir.file("other.pem"), "https://localhost:" + p, false},
        {"a name the certificate does not carry", pki.dir.file("ca.pem"), "https://127.0.0.1:" + p, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        close_connection();
        set_trusted_authorities(c.ca);
        EXPECT_TRUE(warm_connection(c.url));  // TCP alone: the server is there
        const auto r = transcribe_audio_cloud(c.url, "t", quiet_clip(), "en", "", 5.0);
        EXPECT_EQ(r.ok, c.ok) << r.error_message;
        if (c.ok) {
            EXPECT_EQ(r.text, "over tls");
        } else {
            EXPECT_EQ(r.error_code, kNetworkCode);
        }
    }
    server.stop();
    t.join();
}

}  // namespace
}  // namespace orvane::dictation
