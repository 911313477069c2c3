#include "rdp/TlsProbe.h"

#include "support/FreePort.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tavorin {
namespace {

// A server on loopback that takes one connection, reads the request and answers with `reply`
// before it closes the connection. With a pause it trickles the reply a byte at a time, as
// long as the peer takes it; `afterFirstByte` then runs on the server's thread.
class OneShotServer {
public:
    explicit OneShotServer(std::string reply, std::chrono::milliseconds pause = {},
                           std::function<void()> afterFirstByte = {})
        : m_reply(std::move(reply)) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), size);
        listen(m_fd, 1);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this, pause, afterFirstByte = std::move(afterFirstByte)] {
            const int peer = accept(m_fd, nullptr, nullptr);
            char request[19];
            size_t got = 0;
            while (got < sizeof request) {
                const ssize_t n = read(peer, request + got, sizeof request - got);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            this->request.assign(request, got);
            if (pause == std::chrono::milliseconds()) {
                if (!m_reply.empty() &&
                    send(peer, m_reply.data(), m_reply.size(), MSG_NOSIGNAL) > 0)
                    sent = m_reply.size();
            } else {
                for (const char c : m_reply) {
                    if (send(peer, &c, 1, MSG_NOSIGNAL) != 1)
                        break;
                    if (++sent == 1 && afterFirstByte)
                        afterFirstByte();
                    std::this_thread::sleep_for(pause);
                }
            }
            close(peer);
        });
    }
    ~OneShotServer() {
        m_thread.join();
        close(m_fd);
    }
    std::uint16_t port = 0;
    std::string request;
    std::atomic<size_t> sent = 0; // bytes of the reply the peer took

private:
    std::string m_reply;
    int m_fd = -1;
    std::thread m_thread;
};

std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// TPKT, X.224 connection confirm, negotiation response selecting `protocol`.
std::string Confirm(char protocol) {
    return std::string("\x03\x00\x00\x13\x0e\xd0\x00\x00\x12\x34\x00\x02\x00\x08\x00", 15) +
           protocol + std::string(3, '\0');
}

// The fetch waits in an event loop of its own, as in the launcher.
class CertificateFetch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            s_app = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete s_app;
        s_app = nullptr;
    }
    static inline QCoreApplication* s_app = nullptr;
};

TEST_F(CertificateFetch, WhatTheServerDoesIsToldInGerman) {
    TlsProbe probe(3000);
    {
        // A server that agrees to network level authentication and then closes: the TLS
        // handshake breaks off.
        OneShotServer server(Confirm(2));
        EXPECT_EQ(Raised([&] {
                      probe.Fetch({"127.0.0.1", server.port});
                  }),
                  "Der Server '127.0.0.1' (Port " + std::to_string(server.port) +
                      ") hat die verschlüsselte Verbindung abgebrochen");
        // The request asked for TLS, CredSSP and CredSSP with early authorisation.
        ASSERT_EQ(server.request.size(), 19u);
        EXPECT_EQ(server.request.substr(0, 6), std::string("\x03\x00\x00\x13\x0e\xe0", 6));
        EXPECT_EQ(server.request[15], '\x0b');
    }
    {
        // Plain RDP security: no certificate, which the client is then told to refuse.
        OneShotServer server(Confirm(0));
        EXPECT_EQ(probe.Fetch({"127.0.0.1", server.port}), std::nullopt);
    }
    {
        OneShotServer server("HTTP/1.0 400 Bad Request\r\n\r\n");
        EXPECT_EQ(Raised([&] {
                      probe.Fetch({"127.0.0.1", server.port});
                  }),
                  "Der Server '127.0.0.1' (Port " + std::to_string(server.port) +
                      ") spricht kein Remotedesktop-Protokoll");
    }
    {
        OneShotServer server("");
        EXPECT_EQ(Raised([&] {
                      probe.Fetch({"127.0.0.1", server.port});
                  }),
                  "Der Server '127.0.0.1' (Port " + std::to_string(server.port) +
                      ") hat die Verbindung getrennt");
    }
    {
        const std::uint16_t port = test::FreeLoopbackPort();
        EXPECT_EQ(Raised([&] {
                      probe.Fetch({"127.0.0.1", port});
                  }),
                  "Der Rechner '127.0.0.1' (Port " + std::to_string(port) +
                      ") ist nicht erreichbar: die Verbindung wurde abgelehnt");
    }
    EXPECT_EQ(Raised([&] { probe.Fetch({"", 3389}); }), "Kein Rechner angegeben");
}

// A server that trickles its answer a byte at a time, each byte well within the deadline,
// cannot stretch the fetch: one deadline holds for the whole of it.
TEST_F(CertificateFetch, OneDeadlineForTheWholeFetch) {
    TlsProbe probe(300);
    OneShotServer server(Confirm(2), std::chrono::milliseconds(200));
    EXPECT_EQ(Raised([&] {
                  probe.Fetch({"127.0.0.1", server.port});
              }),
              "Der Rechner '127.0.0.1' (Port " + std::to_string(server.port) + ") antwortet nicht");
    // Given up while the server was still answering.
    EXPECT_LT(server.sent, Confirm(2).size());
}

TEST_F(CertificateFetch, ACancelEndsTheFetchAtOnce) {
    TlsProbe probe;
    QObject inMainThread;
    OneShotServer server(Confirm(2), std::chrono::milliseconds(200), [&] {
        QMetaObject::invokeMethod(
            &inMainThread, [&] { probe.Cancel(); }, Qt::QueuedConnection);
    });
    EXPECT_THROW(probe.Fetch({"127.0.0.1", server.port}), SilentAbort);
    EXPECT_LT(server.sent, Confirm(2).size());
}

} // namespace
} // namespace tavorin
