/*
 * Drives libcurl's multi interface from one thread and turns each transfer into a Task. `send`
 * builds a heap entry holding the request, the growing reply, the curl handle and the completion
 * source, and puts it in `queued`. `pump` moves entries from there to `pending` as slots free up,
 * lets curl work, then takes ended entries out and completes their tasks last. Both containers are
 * shared by these steps without locks, so calls belong on the pumping thread. `downloadPicture` is
 * a coroutine built on `send`.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/TextureSource.h"

namespace engine {

const char* TransportErrorKindName(TransportErrorKind kind) {
    switch (kind) {
        case TransportErrorKind::ConnectionRefused:
            return "connection refused";
        case TransportErrorKind::NameResolution:
            return "name resolution failed";
        case TransportErrorKind::TimedOut:
            return "time-out";
        case TransportErrorKind::Tls:
            return "TLS failure";
        case TransportErrorKind::Cancelled:
            return "cancelled";
        case TransportErrorKind::Other:
            return "transport failure";
    }
    // Reached only by a value outside the enumerators. With no `default` above, compilers can warn
    // when a new kind lacks a name.
    return "transport failure";
}

namespace {

// The size test must come first, because `std::equal` gets no end for `b` and would read past a
// shorter one. The casts matter because `std::tolower` is undefined for negative `char` values.
bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool hasHeader(const HttpHeaders& h, const char* name) {
    return std::any_of(h.begin(), h.end(), [name](const auto& kv) { return equalsNoCase(kv.first, name); });
}

TransportErrorKind kindOf(CURLcode code) {
    switch (code) {
        // curl reports this for any failed connect, so an unreachable host ends up under the same
        // kind as a refused one.
        case CURLE_COULDNT_CONNECT:
            return TransportErrorKind::ConnectionRefused;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return TransportErrorKind::NameResolution;
        case CURLE_OPERATION_TIMEDOUT:
            return TransportErrorKind::TimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
            return TransportErrorKind::Tls;
        // `pump` also files cancelled requests under this code itself, so that they take the same
        // path as curl's own failures.
        case CURLE_ABORTED_BY_CALLBACK:
            return TransportErrorKind::Cancelled;
        default:
            return TransportErrorKind::Other;
    }
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// The function-local static runs curl's global setup once, at the first client, and its cleanup at
// program exit.
void ensureCurlGlobal() {
    static CurlGlobal global;
}

}  // namespace

// Scans in the order received and stops at the first match, so a second Set-Cookie, for example,
// can be read only through `headers`.
std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (equalsNoCase(k, name)) return v;
    return {};
}

struct HttpClient::Impl {
    // One request from `send` to completion. curl keeps raw pointers into it (callback data, error
    // buffer, body bytes), so it lives on the heap and only its `unique_ptr` moves between
    // containers.
    struct Pending {
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        HttpRequest request;
        HttpResponse response;
        TaskCompletionSource<HttpResponse> done;
        // Starts zeroed, so an empty first byte tells `pump` that curl wrote no detail.
        char error[CURL_ERROR_SIZE] = {};
        long effectiveTimeoutMs = 0;
        bool clientTimeoutRules = false;  // the client's time-out was the shorter one
        bool tooLarge = false;            // the body passed request.maxBodyBytes

        // The body runs before the members are destroyed, so the handle goes while the buffers and
        // the header list it points to still exist. The handle must already be out of `multi`. If
        // `done` was never completed, its destruction then abandons the waiters.
        ~Pending() {
            if (easy) curl_easy_cleanup(easy);
            if (headerList) curl_slist_free_all(headerList);
        }
    };

    CURLM* multi = nullptr;
    // Keyed by the curl handle, since that is what a completion message carries to identify its
    // request.
    std::unordered_map<CURL*, std::unique_ptr<Pending>> pending;  // handed to curl
    std::deque<std::unique_ptr<Pending>> queued;                  // waiting for a slot
    bool pumping = false;

    static size_t onBody(char* data, size_t size, size_t n, void* user) {
        auto* p = static_cast<Pending*>(user);
        const size_t max = p->request.maxBodyBytes;
        // The body may reach the cap exactly: with a cap of 100 and 90 bytes held, a chunk of 10
        // is kept and one of 11 is refused. Returning fewer bytes than offered makes curl fail the
        // transfer, and `tooLarge` tells `pump` the real reason.
        if (max > 0 && p->response.body.size() + size * n > max) {
            p->tooLarge = true;
            return 0;  // ends the transfer
        }
        p->response.body.append(data, size * n);
        return size * n;
    }
    // curl calls this once per header line, line ending included and without a closing zero byte.
    // Returning anything but the full length would abort the transfer, so lines that are not
    // stored still return `len`.
    static size_t onHeader(char* data, size_t size, size_t n, void* user) {
        auto* p = static_cast<Pending*>(user);
        const size_t len = size * n;
        std::string line(data, len);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            p->response.headers.clear();  // a new reply (after 100 Continue or the like)
            return len;
        }
        // Only the first colon splits: "X-Time: 10:20" gives "X-Time" and "10:20". The blank line
        // that ends the headers has no colon and is skipped.
        const auto colon = line.find(':');
        if (colon == std::string::npos) return len;
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? std::string() : value.substr(first);
        p->response.headers.emplace_back(line.substr(0, colon), std::move(value));
        return len;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    ensureCurlGlobal();
    impl_->multi = curl_multi_init();
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, maxConnections_);
    if (Engine* e = Engine::current()) {
        engine_ = e;
        // The callback captures `this`, so the client must stay at its address until the
        // destructor removes the pump. Without an engine nothing is registered and the owner has
        // to call `pump` itself.
        pumpId_ = e->addNetworkPump([this] { pump(); });
    }
}

HttpClient::~HttpClient() {
    // `engine_` is a plain pointer, so it is used only while that engine is still the current one.
    if (engine_ && Engine::current() == engine_) engine_->removeNetworkPump(pumpId_);
    // Abort everything in flight. The completion sources go with their entries, which abandons
    // the tasks waiting on them: nothing is resumed during shutdown.
    auto pending = std::move(impl_->pending);
    // Destroying the entries can destroy waiting coroutines and run the destructors of their
    // locals. Emptying the members first means such code finds no half-destroyed entries if it
    // asks this client anything.
    impl_->pending.clear();
    auto queued = std::move(impl_->queued);
    impl_->queued.clear();
    // Handles leave `multi` before their entries clean them up, and `multi` itself goes last.
    // Queued handles were never added, so they need no removal.
    for (auto& [easy, p] : pending) curl_multi_remove_handle(impl_->multi, easy);
    pending.clear();
    queued.clear();
    curl_multi_cleanup(impl_->multi);
}

HttpClient& HttpClient::Default() {
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("HttpClient::Default needs a running engine");
    return e->service<HttpClient>();
}

// The new limit reaches both curl and, at the next `admitQueued`, the number of slots. Lowering it
// lets requests already admitted run on.
void HttpClient::setMaxConnections(long n) {
    maxConnections_ = n;
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, n);
}

// Entries that `pump` has moved to its `finished` list no longer count, even while their
// continuations are still to run.
size_t HttpClient::inFlight() const {
    return impl_->pending.size() + impl_->queued.size();
}

namespace {
// A header name is an HTTP token; a value may hold no line break or zero byte, so no value
// (an id from a reply, a user's text) can add a header or end the request early.
bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}
std::string invalidHeader(const std::vector<std::pair<std::string, std::string>>& headers) {
    for (const auto& [name, value] : headers) {
        if (name.empty() || !std::all_of(name.begin(), name.end(),
                                         [](char c) { return isTokenChar(static_cast<unsigned char>(c)); }))
            return "invalid header name '" + name + "'";
        // The explicit length 3 keeps the zero byte in the search set; built from the literal
        // alone, the string would end before it.
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return "the value of header '" + name + "' holds a line break or a zero byte";
    }
    return {};
}
}  // namespace

// Bad headers or a failed handle complete the task before it is returned, so awaiting it throws at
// once without suspending. Otherwise the entry is only prepared and queued here, and curl first
// sees it in `admitQueued`.
Task<HttpResponse> HttpClient::send(HttpRequest request) {
    auto p = std::make_unique<Impl::Pending>();
    Task<HttpResponse> task = p->done.task();
    p->request = std::move(request);
    const HttpRequest& r = p->request;
    if (const std::string why = invalidHeader(r.headers); !why.empty()) {
        p->done.SetException(
            std::make_exception_ptr(TransportError(TransportErrorKind::Other, why + "; not sent")));
        return task;
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
        p->done.SetException(
            std::make_exception_ptr(TransportError(TransportErrorKind::Other, "cannot create a request")));
        return task;
    }
    p->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    // Redirects are not followed, since curl does that only when told to: a 302 reaches the caller
    // as an ordinary response.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, p.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, p->error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, p.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, p.get());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
    if (r.decompress) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    // `onBody` covers what a declared length cannot: replies that state none, and bodies that grow
    // past the cap when decompressed.
    if (r.maxBodyBytes > 0)  // a declared length over the cap ends the request before the body
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));

    // A GET that carries a body falls through to the last branch, which sends the bytes and puts
    // the method name back.
    if (r.method == "GET" && !r.body) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // POST-style transfer of exactly the given bytes (none: an empty body).
        const std::string& bytes = r.body ? *r.body : std::string();
        static const char kEmpty[] = "";
        // The explicit size lets the body hold zero bytes. curl does not copy the data given
        // below, so it must stay in `p->request` until the transfer ends; a null pointer there
        // would make curl ask a read callback instead, hence the static empty string.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(r.body ? bytes.size() : 0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body ? r.body->data() : kEmpty);
        if (r.method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }

    for (const auto& [name, value] : r.headers) {
        // "Name;" is curl's way to send a header with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        p->headerList = curl_slist_append(p->headerList, line.c_str());
    }
    // A name with a colon and no value removes the header curl would add by itself. This is done
    // only where the caller gave none, so the caller's own header stays.
    if (!hasHeader(r.headers, "Accept")) p->headerList = curl_slist_append(p->headerList, "Accept:");
    if (!hasHeader(r.headers, "Expect")) p->headerList = curl_slist_append(p->headerList, "Expect:");
    if (!hasHeader(r.headers, "Content-Type"))
        p->headerList = curl_slist_append(p->headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, p->headerList);

    const long requestMs = static_cast<long>(r.timeoutSeconds * 1000.0);
    const long clientMs = static_cast<long>(timeoutSeconds_ * 1000.0);
    long ms = requestMs;
    // The shorter positive limit wins. With 30 s on the request and 10 s on the client, `ms`
    // becomes 10000 and the client is named in the error; with 0 on the client, the request's
    // 30000 stays. On a tie the request is named.
    if (clientMs > 0 && (ms <= 0 || clientMs < ms)) {
        ms = clientMs;
        p->clientTimeoutRules = true;
    }
    p->effectiveTimeoutMs = ms;
    if (ms > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);

    impl_->queued.push_back(std::move(p));
    return task;
}

void HttpClient::admitQueued() {
    // curl sets up every handle it holds on each perform, so it gets only as many as it may
    // run at once; the rest wait here. This keeps a network step short under a burst.
    const size_t slots = static_cast<size_t>(std::max(1L, maxConnections_));
    while (impl_->pending.size() < slots && !impl_->queued.empty()) {
        std::unique_ptr<Impl::Pending> p = std::move(impl_->queued.front());
        impl_->queued.pop_front();
        if (curl_multi_add_handle(impl_->multi, p->easy) != CURLM_OK) {
            // This runs the waiters right here. The entry has already left the queue and the loop
            // rereads both sizes, so a continuation may call `send`.
            p->done.SetException(std::make_exception_ptr(
                TransportError(TransportErrorKind::Other, "cannot start the request")));
            continue;
        }
        // Copied out first, because the order in which `emplace`'s arguments are evaluated is not
        // fixed and `p` may be moved from.
        CURL* easy = p->easy;
        impl_->pending.emplace(easy, std::move(p));
    }
}

void HttpClient::pump() {
    // A continuation that calls `pump` from inside a pump returns here instead of entering curl
    // again.
    if (impl_->pumping) return;
    impl_->pumping = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{impl_->pumping};

    // Cancelled requests leave first.
    std::vector<std::unique_ptr<Impl::Pending>> finished;
    // Parallel to `finished`: each entry pushed there needs its code pushed here, as the
    // completion loop pairs them by index.
    std::vector<CURLcode> codes;
    for (auto it = impl_->pending.begin(); it != impl_->pending.end();) {
        if (it->second->request.cancel && it->second->request.cancel->IsCancellationRequested()) {
            curl_multi_remove_handle(impl_->multi, it->first);
            finished.push_back(std::move(it->second));
            codes.push_back(CURLE_ABORTED_BY_CALLBACK);
            it = impl_->pending.erase(it);
        } else {
            ++it;
        }
    }
    // These were never handed to curl, so unlike the loop above there is no handle to remove.
    for (auto it = impl_->queued.begin(); it != impl_->queued.end();) {
        if ((*it)->request.cancel && (*it)->request.cancel->IsCancellationRequested()) {
            finished.push_back(std::move(*it));
            codes.push_back(CURLE_ABORTED_BY_CALLBACK);
            it = impl_->queued.erase(it);
        } else {
            ++it;
        }
    }
    // Slots freed by cancellation are filled now, so the new requests take part in the perform
    // below.
    admitQueued();

    if (!impl_->pending.empty()) {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            // Removing the handle invalidates `msg`, which is why the handle and the result were
            // copied out before.
            curl_multi_remove_handle(impl_->multi, easy);
            auto it = impl_->pending.find(easy);
            if (it == impl_->pending.end()) continue;
            finished.push_back(std::move(it->second));
            codes.push_back(code);
            impl_->pending.erase(it);
        }
    }

    admitQueued();  // set up at the next perform

    // Complete outside curl's loop: continuations may start new requests.
    for (size_t i = 0; i < finished.size(); ++i) {
        Impl::Pending& p = *finished[i];
        const CURLcode code = codes[i];
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(p.easy, CURLINFO_RESPONSE_CODE, &status);
            p.response.status = static_cast<int>(status);
            // Waiters run inside this call. `finished` keeps the entry alive until `pump` returns,
            // and exceptions from waiters are caught in the task layer, so the remaining entries
            // still complete.
            p.done.SetResult(std::move(p.response));
            continue;
        }
        // An oversized reply shows up in two ways: `onBody` stopped it, or curl refused it by its
        // size.
        const bool tooLarge = p.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
        const TransportErrorKind kind = tooLarge ? TransportErrorKind::Other : kindOf(code);
        std::string message;
        if (tooLarge) {
            message = "the reply is longer than " + std::to_string(p.request.maxBodyBytes) + " bytes";
        } else if (kind == TransportErrorKind::TimedOut) {
            message = std::string(p.clientTimeoutRules ? "client time-out" : "request time-out") + " of " +
                      std::to_string(p.effectiveTimeoutMs) + " ms elapsed";
        } else if (kind == TransportErrorKind::Cancelled) {
            message = "request cancelled";
        } else {
            message = p.error[0] ? std::string(p.error) : std::string(curl_easy_strerror(code));
        }
        p.done.SetException(std::make_exception_ptr(
            TransportError(kind, message + " (" + p.request.method + " " + p.request.url + ")")));
    }
}

void HttpClient::waitForActivity(int ms) {
    // Polling with no transfers would just sleep for `ms`. Queued requests do not count, because
    // only `pump` admits them, so call `pump` before waiting.
    if (impl_->pending.empty()) return;
    curl_multi_poll(impl_->multi, nullptr, 0, ms, nullptr);
}

namespace {
// A cheap look at the leading bytes before the full decode. `starts` checks the size first, so
// short bodies are never read past their end; WEBP needs 12 bytes, as its mark sits at offset 8
// after "RIFF" and a length.
bool looksLikePicture(const std::string& b) {
    auto starts = [&b](const char* magic, size_t n, size_t at = 0) {
        return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
    };
    return starts("\x89PNG\r\n\x1a\n", 8) || starts("\xff\xd8\xff", 3) || starts("GIF87a", 6) ||
           starts("GIF89a", 6) || starts("BM", 2) || (starts("RIFF", 4) && starts("WEBP", 4, 8));
}
}  // namespace

// `url` is taken by value so that it lives in the coroutine frame across the `co_await`.
// Everything thrown here ends up in the returned task, not at the call.
Task<std::string> HttpClient::downloadPicture(std::string url, double timeoutSeconds, size_t maxBytes) {
    auto schemeIs = [&url](const char* scheme) {
        const size_t n = std::strlen(scheme);
        return url.size() > n && equalsNoCase(url.substr(0, n), scheme);
    };
    if (!schemeIs("http://") && !schemeIs("https://"))
        throw PictureDownloadError(0,
                                   "picture download from \"" + url + "\" refused: not an http(s) address");
    HttpRequest req;
    req.method = "GET";
    req.url = url;
    req.timeoutSeconds = timeoutSeconds;
    req.maxBodyBytes = maxBytes;
    // A TransportError from `send` is rethrown here and passes unchanged into this task.
    HttpResponse reply = co_await send(std::move(req));
    if (reply.status < 200 || reply.status > 299)
        throw PictureDownloadError(
            reply.status, "picture download from " + url + " got HTTP " + std::to_string(reply.status));
    // The decoded image is only tested; the caller gets the bytes as received.
    if (!looksLikePicture(reply.body) || !DecodeImage(reply.body))
        throw PictureDownloadError(reply.status,
                                   "picture download from " + url + " got bytes that are no picture");
    co_return std::move(reply.body);
}

}  // namespace engine
