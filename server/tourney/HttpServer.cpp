/*
 * Serves HTTP and HTTPS requests for an HttpService over asynchronous sockets, with one thread for
 * each event loop. The acceptor on the first loop hands new connections to the loops in turn;
 * there a session goes through head, admission, body, handler and reply, again and again until
 * something closes it. Pending operations hold a shared_ptr to their session, so it is destroyed,
 * and gives back its place in the connection counts, once none of them refers to it. The
 * constructor binds the port, start() begins accepting and runs the threads, and stop() joins them
 * before destroying the remaining connections.
 */
#include "tourney/HttpServer.h"

#include "tourney/BodyDecoder.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <strings.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace tourney {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Names match without regard to letter case and the first match wins. A missing header and an
// empty one both give "", so callers cannot tell them apart.
std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), name.size()) == 0) return v;
    return "";
}

namespace {

// The message goes into the JSON text without escaping, so it must contain no quotes, backslashes
// or control characters. The reply closes the connection unless the caller clears `close`, as
// dispatch() does for a failed handler.
HttpResponse refusal(int status, const std::string& message) {
    HttpResponse r;
    r.status = status;
    r.body = std::string("{\"error\":\"") + message + "\",\"errorcode\":" + std::to_string(status) + "}";
    r.close = true;
    return r;
}

// The lengths are compared first because a string_view need not end in a null byte, and
// strncasecmp is then bounded by that common length.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Member order matters here. `options` comes before `loops`, which is sized from it, and `loops`
// before `acceptor`, which needs the first loop. Destruction runs the other way round.
struct HttpServer::Impl {
    Options options;
    HttpService& service;

    // Connections per client address (declared before the I/O context: connections still
    // held by its handlers give their count back when it is destroyed).
    std::mutex countMutex;
    // Holds only addresses with at least one open connection, so it does not grow with every
    // client ever seen.
    std::unordered_map<std::string, int> perAddress;
    std::atomic<int> open{0};

    // One event loop per thread: a connection lives on one loop, from its first byte to its
    // reply, without passing between threads.
    std::vector<std::unique_ptr<net::io_context>> loops;
    // Needs no lock: start() uses it before the threads exist, and afterwards only accept handlers
    // on the first loop do.
    std::size_t nextLoop = 0;
    tcp::acceptor acceptor;  // on the first loop
    std::unique_ptr<net::ssl::context> tls;
    std::vector<std::thread> threads;
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    int boundPort = 0;

    Impl(Options o, HttpService& s)
        : options(std::move(o)),
          service(s),
          loops(makeLoops(std::max(1, options.threads))),
          acceptor(*loops[0]) {}

    static std::vector<std::unique_ptr<net::io_context>> makeLoops(int n) {
        std::vector<std::unique_ptr<net::io_context>> out;
        // The argument 1 tells Asio that a single thread runs this loop, which matches the one
        // thread per loop made by start().
        for (int i = 0; i < n; ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    // Checks both limits and takes a place under one lock, so the two counts change together. A
    // limit of 0 or less is off. With 2 per address, the calls that find 0 and 1 pass and the one
    // that finds 2 is refused. A true result must be followed by creating a session, whose
    // destructor returns the place.
    bool admitConnection(const std::string& address) {
        std::lock_guard<std::mutex> lock(countMutex);
        const auto& l = options.limits;
        int& n = perAddress[address];
        if ((l.maxConnectionsPerAddress > 0 && n >= l.maxConnectionsPerAddress) ||
            (l.maxConnections > 0 && open.load() >= l.maxConnections)) {
            // The lookup above created an entry for an unknown address; it is dropped again when
            // the overall limit refuses the connection.
            if (n == 0) perAddress.erase(address);
            return false;
        }
        ++n;
        ++open;
        return true;
    }
    void releaseConnection(const std::string& address) {
        std::lock_guard<std::mutex> lock(countMutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        --open;
    }

    void accept();
};

namespace {

// One connection: reads a request head under the request deadline, asks the service to
// admit it, reads the body (bounded), runs the handler and writes the reply.
// `Derived` gives the stream (plain TCP or TLS) and how to end it.
template <class Derived>
class Session {
public:
    // Expects admitConnection() to have succeeded for this same address, because the destructor
    // always releases one place under it.
    Session(HttpServer::Impl& server, std::string address) : server_(server), address_(std::move(address)) {}
    ~Session() { server_.releaseConnection(address_); }

protected:
    Derived& self() { return static_cast<Derived&>(*this); }
    const HttpLimits& limits() const { return server_.options.limits; }
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(self().stream()); }

    // Waits for the first bytes of a request under the idle limit, then hands over to readHead().
    // Bytes already buffered, from a client that sent its next request early, skip the wait;
    // reading from the socket then could stall on a request that is already here.
    void readRequest() {
        // The wait for the next request of a kept-alive connection has its own, shorter limit.
        if (buffer_.size() > 0) return readHead();
        lowest().expires_after(std::chrono::seconds(limits().idleSeconds));
        self().stream().async_read_some(buffer_.prepare(4096),
                                        [s = self().shared_from_this()](beast::error_code ec, std::size_t n) {
                                            if (ec) return s->self().close();
                                            s->buffer_.commit(n);
                                            s->readHead();
                                        });
    }

    void readHead() {
        // Time is measured from the first bytes, so the idle wait before them is not part of the
        // duration given to completed().
        started_ = Clock::now();
        // This one deadline covers the head and the body together, since readBody() does not renew
        // it; a client sending slowly gains no time with each piece.
        lowest().expires_after(std::chrono::seconds(limits().requestSeconds));
        // A parser handles a single message, so each request gets a new one. The limits must be
        // set before reading starts.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits().maxHeaderBytes));
        parser_->body_limit(limits().maxBodyBytes);
        http::async_read_header(
            self().stream(), buffer_, *parser_,
            [s = self().shared_from_this()](beast::error_code ec, std::size_t) { s->onHead(ec); });
    }

    // Checks run from cheap to costly: head size, connection errors, header limits, admission by
    // the service, declared length, encoding. Only then is the body read. Timeouts and dropped
    // connections are closed without a reply, while other parse errors get a 400.
    void onHead(beast::error_code ec) {
        request_ = HttpRequest{};
        request_.remoteAddr = address_;
        if (ec == http::error::header_limit) return refuse(431, "the request head is too large");
        // A declared length over the limit is refused with the head, before any of the body
        // (once the route is known: a request that is no route gets its 404).
        const bool declaredTooLarge = ec == http::error::body_limit;
        // The head itself was parsed completely, so the error is cleared to let the route check
        // run; the flag brings the 413 back afterwards.
        if (declaredTooLarge) ec = {};
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
            ec == net::error::operation_aborted || ec == net::error::connection_reset)
            return self().close();
        if (ec) return refuse(400, "malformed request");
        auto& h = parser_->get();
        request_.method = std::string(h.method_string());
        const std::string_view target(h.target().data(), h.target().size());
        // Splits at the first question mark: "/top?n=5" gives path "/top" and query "n=5". Without
        // one, the whole target is the path and the query stays empty. Nothing is percent-decoded
        // here.
        const auto q = target.find('?');
        request_.path = std::string(target.substr(0, q));
        if (q != std::string_view::npos) request_.query = std::string(target.substr(q + 1));
        std::size_t count = 0;
        for (const auto& f : h) {
            // A request with exactly maxHeaderCount headers still passes; the next one is refused.
            if (++count > limits().maxHeaderCount) return refuse(431, "too many request headers");
            if (f.value().size() > limits().maxHeaderValueBytes)
                return refuse(431, "a request header is too long");
            request_.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        }
        // Must run after the headers are copied, because it looks one up, and before admit(),
        // which is given the resulting address.
        if (!server_.options.trustedProxies.empty()) forwardedAddress();
        keepAlive_ = h.keep_alive();
        const bool bodyFollows = !parser_->is_done();
        // Nothing of the body is read before its route is known and its encoding understood.
        if (auto refused = server_.service.admit(request_)) {
            // The unread body would otherwise be taken for the start of the next request on this
            // connection.
            if (bodyFollows) refused->close = true;
            return reply(std::move(*refused));
        }
        if (declaredTooLarge) return refuse(413, "the request body is larger than 1 MiB");
        const std::string encoding = trimmed(request_.header("Content-Encoding"));
        if (!encoding.empty() && !iequals(encoding, "identity") && !iequals(encoding, "gzip") &&
            !iequals(encoding, "x-gzip"))
            return refuse(415, "only gzip bodies are accepted");
        gzip_ = iequals(encoding, "gzip") || iequals(encoding, "x-gzip");
        if (!bodyFollows) return dispatch();
        // Such a client holds its body back until it sees the interim 100 reply, so that reply has
        // to be written before reading on. By now every check on the head has passed, so a refused
        // request never gets it.
        if (iequals(trimmed(request_.header("Expect")), "100-continue")) {
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            return http::async_write(self().stream(), *cont,
                                     [s = self().shared_from_this(), cont](beast::error_code e, std::size_t) {
                                         if (e) return s->self().close();
                                         s->readBody();
                                     });
        }
        readBody();
    }

    // Behind a trusted balancer the client is the address the balancer added last.
    void forwardedAddress() {
        // The header counts only when the connection itself comes from a listed proxy, compared as
        // text. From "a, b" the part after the last comma, "b", is used. If that is no valid IP
        // address, the peer's address stays. Only request_.remoteAddr changes: the connection
        // limits go on counting under address_.
        const auto& proxies = server_.options.trustedProxies;
        if (std::find(proxies.begin(), proxies.end(), address_) == proxies.end()) return;
        const std::string forwarded = request_.header("X-Forwarded-For");
        const auto comma = forwarded.rfind(',');
        const std::string last =
            trimmed(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
        beast::error_code ec;
        const auto client = net::ip::make_address(last, ec);
        if (!ec) request_.remoteAddr = client.to_string();
    }

    // Goes on with the parser that read the head, so body bytes already in the buffer are used
    // first. The body limit also applies here, which catches chunked bodies that declare no length
    // in advance.
    void readBody() {
        http::async_read(self().stream(), buffer_, *parser_,
                         [s = self().shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec == http::error::body_limit)
                                 return s->refuse(413, "the request body is larger than 1 MiB");
                             if (ec == beast::error::timeout || ec == http::error::end_of_stream ||
                                 ec == net::error::eof || ec == net::error::connection_reset)
                                 return s->self().close();
                             if (ec) return s->refuse(400, "malformed request body");
                             s->request_.body = std::move(s->parser_->get().body());
                             s->dispatch();
                         });
    }

    void dispatch() {
        if (gzip_) {
            std::string plain;
            // The size limit applies again to the unpacked data, so a small compressed body cannot
            // grow past what a plain one may hold.
            const auto r = BodyDecoder::gunzip(request_.body, limits().maxBodyBytes, plain);
            if (r == BodyDecoder::Result::TooLarge)
                return refuse(413, "the request body is larger than 1 MiB");
            if (r != BodyDecoder::Result::Ok) return refuse(400, "the request body is not valid gzip");
            request_.body = std::move(plain);
        }
        parser_.reset();
        // The handler's own time is not the client's: no deadline while it runs.
        lowest().expires_never();
        // The handler runs on this thread: while it waits for the store, the other threads of
        // the pool serve every other connection.
        HttpResponse r;
        try {
            // An exception from the service becomes a 500 and does not reach the event loop. The
            // connection may stay open, as the request was read completely and the next one starts
            // cleanly.
            r = server_.service.handle(request_);
        } catch (...) {
            r = refusal(500, "internal server error");
            r.close = false;
        }
        reply(std::move(r));
    }

    void refuse(int status, const char* message) { reply(refusal(status, message)); }

    // Every answer, refusals included, goes through here. The connection closes if the response
    // asks for it, if the client does not keep it alive, or when the request limit is reached:
    // with a limit of 100, the hundredth reply is the last.
    void reply(HttpResponse r) {
        ++served_;
        const bool close = r.close || !keepAlive_ || served_ >= limits().maxRequestsPerConnection;
        // A refusal while the client is still sending its body: what it sends meanwhile is read
        // and dropped for a moment after the reply, so that it gets the reply, not a reset.
        linger_ = close && parser_ && !parser_->is_done();
        auto res =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), 11);
        res->set(http::field::content_type, r.contentType);
        // set() replaces a field of the same name, so a Content-Type among the service's headers
        // wins over r.contentType.
        for (const auto& [k, v] : r.headers) res->set(k, v);
        res->keep_alive(!close);
        res->body() = std::move(r.body);
        // Sets the Content-Length from the body, so it must come after the body is in place.
        res->prepare_payload();
        status_ = r.status;
        lowest().expires_after(std::chrono::seconds(limits().requestSeconds));
        // Logged as the reply leaves: a service stopping meanwhile still has the line.
        server_.service.completed(request_, status_,
                                  std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
        // The write refers to `res` until it finishes, so the handler holds the shared pointer.
        // The next request is read only after this reply is out, which keeps replies in request
        // order.
        http::async_write(self().stream(), *res,
                          [s = self().shared_from_this(), res, close](beast::error_code ec, std::size_t) {
                              if (ec) return s->self().close();
                              if (close) return s->linger_ ? s->self().linger() : s->self().close();
                              s->readRequest();
                          });
    }

    HttpServer::Impl& server_;
    std::string address_;
    // Limited to 16 KiB at a time. It outlives single requests on purpose: bytes read past the end
    // of one belong to the next.
    beast::flat_buffer buffer_{16 << 10};
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpRequest request_;
    Clock::time_point started_ = Clock::now();
    bool keepAlive_ = true;
    bool gzip_ = false;
    bool linger_ = false;
    int served_ = 0;
    int status_ = 0;
};

// run() must be called on a session already owned by a shared_ptr, since its first step calls
// shared_from_this(). The same holds for TlsSession.
class PlainSession : public Session<PlainSession>, public std::enable_shared_from_this<PlainSession> {
public:
    PlainSession(HttpServer::Impl& server, tcp::socket socket, std::string address)
        : Session(server, std::move(address)), stream_(std::move(socket)) {}
    void run() { readRequest(); }
    beast::tcp_stream& stream() { return stream_; }
    void close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.close();
    }
    // Ends sending, then reads and drops what still arrives (at most 8 MiB, for at most 2 s).
    void linger() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.expires_after(std::chrono::seconds(2));
        // The 2 seconds are set once, before the first read, and drain() does not renew them.
        // Until it ends, the connection still counts towards the limits.
        drain(8 << 20);
    }

private:
    // Each read lowers the allowance: after 16384 bytes, 8388608 becomes 8372224. The socket
    // closes when a read uses up the rest, fails, times out or meets the end of the stream. The
    // handler keeps `sink` alive while the read writes into it.
    void drain(std::size_t left) {
        auto sink = std::make_shared<std::array<char, 16384>>();
        stream_.async_read_some(net::buffer(*sink),
                                [s = shared_from_this(), sink, left](beast::error_code ec, std::size_t n) {
                                    if (ec || n >= left) return s->stream_.close();
                                    s->drain(left - n);
                                });
    }
    friend class Session<PlainSession>;
    beast::tcp_stream stream_;
};

class TlsSession : public Session<TlsSession>, public std::enable_shared_from_this<TlsSession> {
public:
    TlsSession(HttpServer::Impl& server, tcp::socket socket, std::string address, net::ssl::context& ctx)
        : Session(server, std::move(address)), stream_(std::move(socket), ctx) {}
    void run() {
        // The handshake has its own deadline, or a client that connects and stays silent would
        // hold its place for good.
        lowest().expires_after(std::chrono::seconds(limits().requestSeconds));
        stream_.async_handshake(net::ssl::stream_base::server,
                                [s = shared_from_this()](beast::error_code ec) {
                                    if (ec) return s->lowest().close();
                                    s->readRequest();
                                });
    }
    beast::ssl_stream<beast::tcp_stream>& stream() { return stream_; }
    void linger() { close(); }
    // Sends the TLS closing message and waits at most 1 second for the client's, then closes the
    // TCP connection whatever the result.
    void close() {
        lowest().expires_after(std::chrono::seconds(1));
        stream_.async_shutdown([s = shared_from_this()](beast::error_code) { s->lowest().close(); });
    }

private:
    friend class Session<TlsSession>;
    beast::ssl_stream<beast::tcp_stream> stream_;
};

}  // namespace

// Takes one connection and then calls itself again, so a single accept is pending at a time. The
// new socket belongs to the chosen loop, while this handler runs on the first one. With three
// loops, successive accepts use loops 0, 1, 2, 0 and so on.
void HttpServer::Impl::accept() {
    net::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop, [this, &loop](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
        if (!ec) {
            beast::error_code e;
            const auto remote = socket.remote_endpoint(e);
            // Connections whose peer address cannot be read share the key "?", and so share one
            // per-address limit.
            const std::string address = e ? std::string("?") : remote.address().to_string();
            socket.set_option(tcp::no_delay(true), e);
            if (!admitConnection(address)) {
                // Over the limit: a short refusal, written without waiting, then the socket closes.
                static const char kBusy[] =
                    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\nContent-Type: application/json\r\n"
                    "Content-Length: 68\r\nConnection: close\r\n\r\n"
                    "{\"error\":\"too many connections from your address\",\"errorcode\":503}";
                // Non-blocking, because this runs on the accepting loop, where a slow client would
                // hold up new connections.
                socket.non_blocking(true, e);
                socket.write_some(net::buffer(kBusy, sizeof kBusy - 1), e);
                socket.shutdown(tcp::socket::shutdown_both, e);
                socket.close(e);
            } else if (tls) {
                auto session = std::make_shared<TlsSession>(*this, std::move(socket), address, *tls);
                // Posted rather than called, so that the session starts on its own loop's thread
                // and stays there. The captured pointer keeps it alive until then.
                net::post(loop, [session] { session->run(); });
            } else {
                auto session = std::make_shared<PlainSession>(*this, std::move(socket), address);
                net::post(loop, [session] { session->run(); });
            }
        } else if (ec == net::error::no_descriptors) {
            // Out of file descriptors: wait a little instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        accept();
    });
}

// Prepares TLS if configured, then binds and listens, so a bad certificate or a busy port throws
// here and not in start(). Connections arriving before start() wait in the system's queue.
HttpServer::HttpServer(Options options, HttpService& service)
    : impl_(std::make_unique<Impl>(std::move(options), service)) {
    auto& o = impl_->options;
    if (!o.tlsCert.empty() || !o.tlsKey.empty()) {
        if (o.tlsCert.empty() || o.tlsKey.empty())
            throw std::runtime_error("TLS needs both a certificate and a key");
        impl_->tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
        try {
            // With these older versions switched off, TLS 1.2 is the lowest one accepted.
            impl_->tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                                    net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                                    net::ssl::context::no_tlsv1_1);
            impl_->tls->use_certificate_chain_file(o.tlsCert);
            impl_->tls->use_private_key_file(o.tlsKey, net::ssl::context::pem);
        } catch (const std::exception&) {
            throw std::runtime_error("cannot load the TLS certificate or key");
        }
    }
    beast::error_code ec;
    // make_address parses numeric addresses and resolves no names, which is why "localhost" is
    // translated by hand. Any other host name ends in the error below.
    const auto address = net::ip::make_address(o.host == "localhost" ? "127.0.0.1" : o.host, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + o.host + ":" + std::to_string(o.port) +
                                 ": bad address");
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(o.port));
    auto& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only: with SO_REUSEPORT a second service could bind the same port.
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    // Each step runs only if the one before succeeded, so `ec` still holds the first failure when
    // it is reported.
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(1024, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " +
                                 ec.message());
    // Read back from the socket, because a configured port 0 lets the system choose one.
    impl_->boundPort = a.local_endpoint().port();
}

HttpServer::~HttpServer() {
    stop();
}

// Calls after the first do nothing. It must not follow stop(), which destroys the impl_ used here.
void HttpServer::start() {
    if (impl_->started.exchange(true)) return;
    impl_->accept();
    for (auto& loop : impl_->loops) {
        net::io_context* l = loop.get();
        impl_->threads.emplace_back([l] {
            // Without the guard, run() would return at once on a loop that has no connection yet.
            // Only stop() ends it.
            auto work = net::make_work_guard(*l);
            l->run();
        });
    }
}

// Waits for handlers in progress, because joining a thread lets its current one finish. It must
// not be called from a handler, which would wait for its own thread. Repeated calls, including the
// destructor's, do nothing.
void HttpServer::stop() {
    if (!impl_ || impl_->stopped.exchange(true)) return;
    beast::error_code ec;
    for (auto& loop : impl_->loops) loop->stop();
    for (auto& t : impl_->threads) t.join();
    impl_->threads.clear();
    // Handlers that were running have finished (the threads are joined); their replies are not sent.
    impl_->acceptor.close(ec);
    // Destroying the loops destroys every connection they still hold, which closes them.
    impl_.reset();
}

// Gives 0 after stop(), when impl_ is gone.
int HttpServer::port() const {
    return impl_ ? impl_->boundPort : 0;
}

bool HttpServer::running() const {
    return impl_ && impl_->started.load() && !impl_->stopped.load();
}

// Counts admitted connections whose session still exists, including idle ones and those being
// drained.
int HttpServer::connections() const {
    return impl_ ? impl_->open.load() : 0;
}

}  // namespace tourney
