// https against a real TLS server on 127.0.0.1 with a certificate made for the test: the peer is
// always verified, and a CA file makes a private certificate acceptable.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "StepUntil.h"
#include "platform/core/Engine.h"
#include "platform/net/HttpClient.h"

using namespace engine;

namespace {

// The fixture makes a short-lived self-signed certificate with the openssl tool and runs a TLS
// server with it on its own thread. The test requests the same URL twice, first with no CA file
// set, where verification must fail, and then with the certificate itself named as the CA. The
// order matters, since the CA file is set on the client both requests share.
class HttpsTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time from overwriting each other's
    // key and certificate.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rally-https-" + std::to_string(::getpid()));
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        // The URL addresses the server by IP, so the certificate needs that address as a subject
        // alternative name.
        const std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
            (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " >/dev/null 2>&1";
        // Skipping here leaves server null and the thread unstarted. TearDown still runs after a
        // skip, which is why it checks both.
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
        server = std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
        ASSERT_TRUE(server->is_valid());
        server->Get("/secure", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("tls ok", "text/plain");
        });
        port = server->bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // The stop must come before the join, because the thread stays inside listen_after_bind
        // until the server is stopped.
        if (server) server->stop();
        if (thread.joinable()) thread.join();
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

TEST_F(HttpsTest, UnknownCertificateFailsAndItsCaFileMakesItWork) {
    Engine engine;
    HttpClient& http = HttpClient::Default();
    HttpRequest r;
    r.url = "https://127.0.0.1:" + std::to_string(port) + "/secure";

    Task<HttpResponse> untrusted = http.send(r);
    ASSERT_TRUE(testnet::stepUntil(engine, [&] { return untrusted.ready(); }));
    ASSERT_TRUE(untrusted.failed());
    try {
        untrusted.result();
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportErrorKind::Tls) << e.what();
    }

    // A self-signed certificate is its own issuer, so the server's certificate file can serve as
    // the CA file too.
    http.setCaFile((dir / "cert.pem").string());
    Task<HttpResponse> trusted = http.send(r);
    ASSERT_TRUE(testnet::stepUntil(engine, [&] { return trusted.ready(); }));
    ASSERT_FALSE(trusted.failed());
    EXPECT_EQ(trusted.result().status, 200);
    EXPECT_EQ(trusted.result().body, "tls ok");
}
