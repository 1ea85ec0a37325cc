#pragma once
// A TCP connection to the service that sends bytes as given, for requests no HTTP client
// library would send (hostile ones), from any loopback address.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace tourney::test {

class RawSocket {
public:
    // Connects to 127.0.0.1:port, from `from` (any address of 127.0.0.0/8) when given.
    explicit RawSocket(int port, const std::string& from = "") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!from.empty()) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    ~RawSocket() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool connected() const { return connected_; }
    // False once the peer has closed or reset the connection.
    bool send(const std::string& bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }
    // What arrives within `ms` milliseconds, until the peer closes (closed() then tells) or a
    // whole response head (and its declared body) is in.
    std::string receive(int ms) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left))) <= 0) return got;
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                return got;
            }
            got.append(buf, static_cast<std::size_t>(n));
            if (complete(got)) return got;
        }
    }
    bool closed() const { return closed_; }
    // The status of the first response in `reply` (0 when there is none).
    static int status(const std::string& reply) {
        if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
        return std::atoi(reply.c_str() + 9);
    }

private:
    static bool complete(const std::string& got) {
        const auto end = got.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const auto cl = got.find("Content-Length: ");
        if (cl == std::string::npos || cl > end) return true;
        return got.size() >= end + 4 + static_cast<std::size_t>(std::atol(got.c_str() + cl + 16));
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

}  // namespace tourney::test
