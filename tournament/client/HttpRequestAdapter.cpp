/*
 * Sends one HTTP request as a coroutine and turns the reply into either its text or an exception.
 * SendAsync builds the request, limits its time, optionally gzips the body, awaits the transport
 * and then judges the reply by status code and by the JSON inside it. The JSON helpers reduce
 * loosely typed error fields to an int and a string for TolvynException. Settings come from the
 * adapter's AdapterHttpClient and are read at each send, so a change made through httpClient()
 * affects later requests only.
 */
#include "tournament/client/HttpRequestAdapter.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "tournament/client/Debug.h"
#include "tournament/client/GZipContent.h"
#include "tournament/client/SecretMask.h"
#include "tournament/client/TolvynException.h"
#include "tournament/client/WireBinding.h"

namespace Tolvyn::Server {

using Tolvyn::Common::Debug;

// Must run once per request, since a second call would compress the compressed bytes and add the
// header again. A request without a body stays untouched, while a body that is present but empty
// still becomes a gzip stream. The header is added after Compress succeeds.
void GZipHttpClientHandler::Apply(engine::HttpRequest& request) {
    if (!request.body) return;
    request.body = GZipContent::Compress(*request.body);
    request.headers.emplace_back("Content-Encoding", GZipContent::ContentEncoding);
}

// Starting with the shared NullLogger means Logger() returns a usable object until a caller sets
// another one.
HttpRequestAdapter::HttpRequestAdapter(AdapterHttpClient client)
    : logger_(NullLogger::Instance()), _httpClient(client) {}

// The first flag concerns replies, the second request bodies. The transport stays null, so
// SendAsync falls back to the engine's default client.
std::shared_ptr<HttpRequestAdapter> HttpRequestAdapter::WithGzip(bool decompression, bool compression) {
    AdapterHttpClient client;
    client.AutomaticDecompression = decompression;
    client.Compression = compression;
    client.Timeout = 20;
    return std::make_shared<HttpRequestAdapter>(client);
}

// Serves the log line for received replies; success is decided on the number itself. Some names
// differ from the usual reason phrases, for example 302 gives "Redirect". A code outside the table
// comes back as digits, so 418 gives "418".
std::string HttpRequestAdapter::StatusName(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "SwitchingProtocols";
        case 102:
            return "Processing";
        case 103:
            return "EarlyHints";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "NonAuthoritativeInformation";
        case 204:
            return "NoContent";
        case 205:
            return "ResetContent";
        case 206:
            return "PartialContent";
        case 207:
            return "MultiStatus";
        case 208:
            return "AlreadyReported";
        case 226:
            return "IMUsed";
        case 300:
            return "Ambiguous";
        case 301:
            return "Moved";
        case 302:
            return "Redirect";
        case 303:
            return "RedirectMethod";
        case 304:
            return "NotModified";
        case 305:
            return "UseProxy";
        case 306:
            return "Unused";
        case 307:
            return "RedirectKeepVerb";
        case 308:
            return "PermanentRedirect";
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 402:
            return "PaymentRequired";
        case 403:
            return "Forbidden";
        case 404:
            return "NotFound";
        case 405:
            return "MethodNotAllowed";
        case 406:
            return "NotAcceptable";
        case 407:
            return "ProxyAuthenticationRequired";
        case 408:
            return "RequestTimeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "LengthRequired";
        case 412:
            return "PreconditionFailed";
        case 413:
            return "RequestEntityTooLarge";
        case 414:
            return "RequestUriTooLong";
        case 415:
            return "UnsupportedMediaType";
        case 416:
            return "RequestedRangeNotSatisfiable";
        case 417:
            return "ExpectationFailed";
        case 421:
            return "MisdirectedRequest";
        case 422:
            return "UnprocessableEntity";
        case 423:
            return "Locked";
        case 424:
            return "FailedDependency";
        case 426:
            return "UpgradeRequired";
        case 428:
            return "PreconditionRequired";
        case 429:
            return "TooManyRequests";
        case 431:
            return "RequestHeaderFieldsTooLarge";
        case 451:
            return "UnavailableForLegalReasons";
        case 500:
            return "InternalServerError";
        case 501:
            return "NotImplemented";
        case 502:
            return "BadGateway";
        case 503:
            return "ServiceUnavailable";
        case 504:
            return "GatewayTimeout";
        case 505:
            return "HttpVersionNotSupported";
        case 506:
            return "VariantAlsoNegotiates";
        case 507:
            return "InsufficientStorage";
        case 508:
            return "LoopDetected";
        case 510:
            return "NotExtended";
        case 511:
            return "NetworkAuthenticationRequired";
        default:
            return std::to_string(status);
    }
}

namespace {

// "errorcode" as an integer: a JSON integer, or text holding one; anything else gives -1.
int errorCodeOf(const nlohmann::json& obj) {
    auto it = obj.find("errorcode");
    if (it == obj.end()) return -1;
    if (it->is_number_integer()) {
        // Read as 64 bits first so that a value too large for int is seen and becomes -1 instead
        // of being narrowed: 3000000000 gives -1.
        const auto v = it->get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
        return -1;
    }
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        try {
            size_t used = 0;
            const long v = std::stol(s, &used);
            // The whole text must be consumed: "12" gives 12, but "12a" stops after two of three
            // characters and falls through to -1. stol throws for text without digits or beyond
            // the range of long, and the empty catch leads to the same -1.
            if (used == s.size() && v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
        } catch (...) {
        }
    }
    return -1;
}

// Strings come back without JSON quotes, null becomes empty text, and other values keep their JSON
// form, so {"a":1} is returned as exactly that text.
std::string textOf(const nlohmann::json& v) {
    if (v.is_null()) return {};
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

// The parameters are taken by value so that they live in the coroutine frame; uri is still needed
// for log and error texts after the request has been sent.
engine::Task<std::string> HttpRequestAdapter::SendAsync(std::string method, std::string uri,
                                                        HeaderMap headers, std::optional<std::string> body,
                                                        int timeoutSec, bool) {
    Debug::Log("SendAsync Of Httprequest Hit >>> Uri : " + uri);

    engine::HttpRequest request;
    request.method = method;
    request.url = uri;
    request.headers.reserve(headers.size() + 1);
    request.headers.emplace_back("Accept", "application/json");
    for (auto& h : headers) request.headers.push_back(std::move(h));
    const bool hasBody = body.has_value();
    request.body = std::move(body);
    // The per-request cancellation after timeoutSec; the client-wide limit as a backstop.
    request.timeoutSeconds = timeoutSec > 0 ? static_cast<double>(timeoutSec) : 0.0;
    // The smaller positive limit wins. With a client limit of 20, a timeoutSec of 60 becomes 20, 5
    // stays 5, and 0 or less becomes 20. If neither is positive, timeoutSeconds remains 0.
    if (_httpClient.Timeout > 0 &&
        (request.timeoutSeconds <= 0 || _httpClient.Timeout < request.timeoutSeconds))
        request.timeoutSeconds = _httpClient.Timeout;
    request.decompress = _httpClient.AutomaticDecompression;
    if (_httpClient.Compression) GZipHttpClientHandler::Apply(request);

    // The body appears only as a "<content>" marker, so its text does not reach this log line.
    Debug::Log("Send: method : " + method + " uri : " + uri + "  body :   " + (hasBody ? "<content>" : "") +
               "   timeout : " + std::to_string(timeoutSec));

    engine::HttpClient& http = _httpClient.transport ? *_httpClient.transport : engine::HttpClient::Default();
    engine::HttpResponse reply = co_await http.send(std::move(request));
    std::string text = std::move(reply.body);

    // Checking the switch first avoids masking and copying a whole reply when debug lines are off.
    if (Debug::DebugEnabled())
        Debug::Log("Received: status : " + StatusName(reply.status) + " from : " + uri +
                   "\nContents : " + Common::MaskSecrets(text));

    if (reply.status >= 200 && reply.status <= 299) {
        // With exceptions turned off, parse returns a discarded value for bad JSON, which the next
        // check turns into WireFormatError. An empty reply body, as with status 204, ends there
        // too.
        nlohmann::json obj = nlohmann::json::parse(text, nullptr, false);
        if (obj.is_discarded() || !obj.is_object())
            throw Wire::WireFormatError("success reply from " + uri + " is not a JSON object");
        // A 2xx status alone is not success: the mere presence of "error" makes the reply a
        // failure, even when its value is null. Callers get the original text, not a re-serialised
        // object.
        auto err = obj.find("error");
        if (err == obj.end()) {
            Debug::Log("SendAsync Of Httprequest Hit >>> 222 Success hit : ");
            co_return text;
        }
        throw TolvynException(errorCodeOf(obj), textOf(*err));
    }

    Debug::Log("Else case of packet Parsing Hit >>>>>");
    // These defaults hold when a failure reply is not a JSON object, such as an HTML error page:
    // the exception then carries -1 and the default message. The HTTP status is not passed on in
    // the exception.
    int code = -1;
    std::string message;
    nlohmann::json obj = nlohmann::json::parse(text, nullptr, false);
    if (!obj.is_discarded() && obj.is_object() && !obj.empty()) {
        if (obj.contains("errorcode")) code = errorCodeOf(obj);
        if (auto err = obj.find("error"); err != obj.end()) message = textOf(*err);
    }
    // Also covers an "error" field that is null or an empty string, since textOf gives empty text
    // for both.
    if (message.empty()) message = TolvynException::DefaultMessage;
    Debug::LogError("SendAsync Of Httprequest Hit >>> exception : " + message);
    throw TolvynException(code, message);
}

}  // namespace Tolvyn::Server
