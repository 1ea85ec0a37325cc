/*
 * Runs a cpp-httplib server that keeps the exact bytes of each request beside the library's parsed
 * form. TeeServer serves each connection through a TeeStream, which copies what it reads into a
 * buffer, and t_raw makes that buffer reachable from the handler on the same thread. Impl::handle
 * turns it into a RecordedRequest, stores it and sends the responder's reply. Handlers run on pool
 * threads, so the responder and the recorded requests are shared under one mutex.
 */
#include "RecordingServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testnet {

namespace {

// Points at the raw bytes of the request this thread is handling and is null between requests. It
// is per thread because several connections are served at once.
thread_local std::string* t_raw = nullptr;

// A hang-up or socket error also makes poll return a positive count, so true means the next call
// will not block, not that data is there. A time-out or a failed poll gives false.
bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Only IPv4 is handled; a failed lookup or another address family gives an empty string and port
// 0.
std::string addressOf(int fd, bool peer, int& port) {
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    port = 0;
    if (rc != 0 || ss.ss_family != AF_INET) return {};
    auto* in = reinterpret_cast<sockaddr_in*>(&ss);
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, buf, sizeof(buf));
    port = ntohs(in->sin_port);
    return buf;
}

// Reads through to the socket and keeps a copy of every byte read.
class TeeStream : public httplib::Stream {
public:
    TeeStream(int fd, std::string* raw) : fd_(fd), raw_(raw) {}
    bool is_readable() const override { return waitFor(fd_, POLLIN, 5000); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, 5000); }
    // Returns -1 when nothing arrives within 5 seconds and 0 when the peer has closed. Only bytes
    // really received are added to the copy.
    ssize_t read(char* ptr, size_t size) override {
        if (!is_readable()) return -1;
        const ssize_t n = ::recv(fd_, ptr, size, 0);
        if (n > 0) raw_->append(ptr, static_cast<size_t>(n));
        return n;
    }
    // Clients that time out or cancel hang up before the reply is written. MSG_NOSIGNAL turns that
    // into an error return instead of a SIGPIPE that would end the test process.
    ssize_t write(const char* ptr, size_t size) override { return ::send(fd_, ptr, size, MSG_NOSIGNAL); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = addressOf(fd_, true, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = addressOf(fd_, false, port);
    }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    std::string* raw_;
};

class TeeServer : public httplib::Server {
public:
    std::atomic<bool> stopping{false};

private:
    // Owns the socket until it returns and serves up to 1000 requests on it. It leaves when the
    // connection stays idle for 5 seconds, when the stop is seen, or when a request fails or
    // closes the connection.
    bool process_and_close_socket(socket_t sock) override {
        std::string raw;
        TeeStream strm(sock, &raw);
        bool ok = true;
        for (int count = 0; count < 1000; ++count) {
            // Wait for the next request on a kept-alive connection, watching for the stop.
            bool readable = false;
            // Waiting in slices of 20 ms lets an idle connection notice the stop quickly instead
            // of holding up shutdown for the full 5 seconds.
            for (int waited = 0; waited < 5000 && !stopping; waited += 20)
                if (waitFor(sock, POLLIN, 20)) {
                    readable = true;
                    break;
                }
            if (!readable) break;
            // The buffer is reused for the whole connection, so without this the next request
            // would be parsed from the bytes of the first.
            raw.clear();
            t_raw = &raw;
            bool closed = false;
            ok = process_request(strm, false, closed, [](httplib::Request&) {});
            t_raw = nullptr;
            if (!ok || closed) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }
};

// Method and body come from the library's parsed request. Target and headers come from the raw
// bytes, which keep the order and spelling the client sent.
RecordedRequest parseRaw(const std::string& raw, const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    r.body = req.body;
    const auto end = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, end);
    size_t pos = head.find("\r\n");
    const std::string requestLine = head.substr(0, pos);
    // The target lies between the first and the last space. For "POST /v1/thing?x=1 HTTP/1.1"
    // these are at 4 and 18, which leaves 13 characters. With fewer than two spaces the target
    // stays empty.
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.rfind(' ');
    if (sp1 != std::string::npos && sp2 > sp1) r.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    r.path = r.target.substr(0, r.target.find('?'));
    // At the top of each round pos is the line break before the next header, and start skips its
    // two characters. The last header has no break after it, so it runs to the end of head and
    // ends the loop.
    while (pos != std::string::npos) {
        const size_t start = pos + 2;
        pos = head.find("\r\n", start);
        const std::string line =
            head.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(' ');
        // Only leading spaces are removed. A value that is empty or all spaces becomes an empty
        // string, and the header is still recorded.
        value = first == std::string::npos ? std::string() : value.substr(first);
        r.headers.emplace_back(line.substr(0, colon), value);
    }
    return r;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return true;
    return false;
}

struct RecordingServer::Impl {
    TeeServer server;
    std::thread thread;
    mutable std::mutex mutex;
    Responder responder;
    std::vector<RecordedRequest> requests;

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r = parseRaw(t_raw ? *t_raw : std::string(), req);
        Responder respond;
        {
            // The responder is copied under the lock but called after it is released. A slow
            // responder then does not block other requests, and it may itself call locking methods
            // such as requestCount().
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before the reply is made, so a test that has received its response finds
            // the request already in the list.
            requests.push_back(r);
            respond = responder;
        }
        Reply reply = respond ? respond(r) : Reply{200, "{}", "application/json", {}, {}};
        // The delay is slept in steps of 10 ms so that the destructor's stop flag can cut it
        // short.
        for (auto waited = std::chrono::milliseconds(0); waited < reply.delay && !server.stopping;
             waited += std::chrono::milliseconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        res.set_content(reply.body, reply.contentType.c_str());
    }
};

RecordingServer::RecordingServer(Responder responder) : impl_(std::make_unique<Impl>()) {
    impl_->responder = std::move(responder);
    auto& s = impl_->server;
    s.set_tcp_nodelay(true);
    // A delayed reply occupies its thread for the whole delay, so the pool needs room for several
    // slow requests beside fast ones. The server takes ownership of the queue returned here.
    s.new_task_queue = [] { return new httplib::ThreadPool(16); };
    int listenFd = -1;
    // The callback holds a reference to the local listenFd, so the bind that invokes it has to
    // happen inside this constructor.
    s.set_socket_options([&listenFd](socket_t fd) {
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        listenFd = fd;
    });
    auto h = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    s.Get(".*", h);
    s.Post(".*", h);
    s.Put(".*", h);
    s.Delete(".*", h);
    s.Patch(".*", h);
    port_ = s.bind_to_any_port("127.0.0.1");
    // The bind call has already put the socket in the listening state; a second listen on it
    // raises the backlog before connections arrive.
    if (listenFd >= 0) ::listen(listenFd, 512);  // the library's backlog of 5 stalls bursts
    // Started only after the bind, so the port is known by then. The loop below it holds the
    // constructor until the server runs, so that a stop() soon afterwards takes effect.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RecordingServer::~RecordingServer() {
    // Set first, so that delayed handlers and idle connections let go of their threads; otherwise
    // the join would have to wait for them.
    impl_->server.stopping = true;
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string RecordingServer::base() const {
    return "http://" + hostPort();
}
std::string RecordingServer::hostPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void RecordingServer::setResponder(Responder r) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->responder = std::move(r);
}

std::vector<RecordedRequest> RecordingServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Returns a copy made under the lock, so the caller can walk it while server threads go on
    // recording.
    return impl_->requests;
}

size_t RecordingServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

void RecordingServer::clear() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
}

int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port, and getsockname then reads back which one it was.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

}  // namespace testnet
