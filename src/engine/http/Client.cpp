#include "engine/http/Client.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>

#include <curl/curl.h>

#include "engine/base/Log.h"
#include "engine/http/Http.h"

namespace Engine::Http {

namespace {

static_assert(CURL_ERROR_SIZE <= 256, "error buffer of Transfer too small");

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Outcome OutcomeOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return Outcome::Success;
    case CURLE_UNSUPPORTED_PROTOCOL: // includes an HTTP/0.9 answer and a redirect off http(s)
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_RANGE_ERROR:
        return Outcome::ProtocolError;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_ABORTED_BY_CALLBACK:
        return Outcome::DataProcessingError;
    default:
        // Unresolved, refused, TLS and certificate failures, time-outs,
        // resets, partial bodies: nothing usable reached us.
        return Outcome::ConnectionError;
    }
}

bool HeaderIsSafe(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == ':' || u >= 0x7F)
            return false;
    }
    // A line break in a value would start a header of the sender's choosing.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

bool SameName(const std::string& a, const char* b)
{
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b),
                      [](char x, char y) { return (static_cast<unsigned char>(x) | 0x20) == (static_cast<unsigned char>(y) | 0x20); });
}

const char* DefaultContentType(BodyKind kind)
{
    switch (kind) {
    case BodyKind::Form: return "application/x-www-form-urlencoded";
    case BodyKind::Json: return "application/json";
    case BodyKind::None:
    case BodyKind::Multipart: return nullptr;
    }
    return nullptr;
}

} // namespace

Client::Client()
{
    InitCurlOnce();
    multi = curl_multi_init();
}

Client::~Client()
{
    for (auto* transfer : transfers) {
        if (!transfer->IsDone()) {
            Detach(*transfer);
            transfer->response.outcome = Outcome::ConnectionError;
            transfer->response.error = "HTTP client closed";
        }
        transfer->client = nullptr;
        transfer->callback = nullptr;
    }
    transfers.clear();
    held.clear();
    if (multi != nullptr)
        curl_multi_cleanup(Multi(multi));
}

std::shared_ptr<Transfer> Client::Start(Request request)
{
    auto transfer = std::make_shared<Transfer>(Transfer::Passkey{}, *this, std::move(request));
    transfers.insert(transfer.get());
    Begin(*transfer);
    return transfer;
}

std::shared_ptr<Transfer> Client::Send(Request request, CompletionCallback callback)
{
    auto transfer = Start(std::move(request));
    transfer->OnComplete(std::move(callback));
    if (!transfer->IsDone() || transfer->callbackPending)
        held.emplace(transfer.get(), transfer);
    return transfer;
}

// Every option that keeps a transfer safe is set here, for every transfer.
void Client::Begin(Transfer& transfer)
{
    const auto& request = transfer.request;
    auto fail = [&](Outcome outcome, std::string error) {
        Detach(transfer);
        transfer.response.outcome = outcome;
        transfer.response.error = std::move(error);
        transfer.callbackPending = true;
        // The callback is owed even though nothing reached libcurl.
        Owe(transfer);
    };
    CURL* easy = multi != nullptr ? curl_easy_init() : nullptr;
    if (easy == nullptr)
        return fail(Outcome::ConnectionError, "HTTP client unavailable");
    transfer.easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Client::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer.data());

    auto bundle = TrustedCaBundle();
    if (!bundle.empty()) {
        curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (request.timeoutSeconds && *request.timeoutSeconds > 0) {
        double ms = std::ceil(*request.timeoutSeconds * 1000.0);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms >= double(LONG_MAX) ? LONG_MAX : static_cast<long>(ms));
    }

    switch (request.method) {
    case Method::Get: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
    case Method::Post: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
    case Method::Put:
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    }
    if (request.method != Method::Get) {
        if (request.bodyKind == BodyKind::Multipart) {
            curl_mime* mime = curl_mime_init(easy);
            transfer.mime = mime;
            for (const auto& part : request.multipart.Parts()) {
                curl_mimepart* field = curl_mime_addpart(mime);
                curl_mime_name(field, part.name.c_str());
                curl_mime_data(field, part.data.data(), part.data.size());
                if (!part.fileName.empty())
                    curl_mime_filename(field, part.fileName.c_str());
                if (!part.contentType.empty())
                    curl_mime_type(field, part.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        } else {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
    }

    curl_slist* headers = nullptr;
    bool ownContentType = false;
    for (const auto& [name, value] : request.headers) {
        if (!HeaderIsSafe(name, value))
            return fail(Outcome::DataProcessingError, "invalid header " + name);
        ownContentType = ownContentType || SameName(name, "Content-Type");
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
        transfer.headerList = headers;
    }
    const char* contentType = DefaultContentType(request.bodyKind);
    if (contentType != nullptr && !ownContentType && request.method != Method::Get)
        headers = curl_slist_append(headers, (std::string("Content-Type: ") + contentType).c_str());
    // No "Expect: 100-continue" round trip before large bodies.
    headers = curl_slist_append(headers, "Expect:");
    transfer.headerList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(Multi(multi), easy) != CURLM_OK)
        return fail(Outcome::ConnectionError, "HTTP client unavailable");
    running.emplace(easy, &transfer);
}

void Client::Finish(Transfer& transfer, int code)
{
    auto result = static_cast<CURLcode>(code);
    long status = 0;
    curl_easy_getinfo(Easy(transfer.easy), CURLINFO_RESPONSE_CODE, &status);
    auto& response = transfer.response;
    response.status = status;
    response.outcome = OutcomeOf(result);
    if (result != CURLE_OK) {
        response.error = curl_easy_strerror(result);
        if (transfer.errorBuffer[0] != '\0')
            response.error += std::string(": ") + transfer.errorBuffer.data();
        if (transfer.bodyTooLarge) {
            response.outcome = Outcome::DataProcessingError;
            response.error = "response body too large";
        }
    }
    Detach(transfer);
    transfer.callbackPending = true;
}

void Client::Detach(Transfer& transfer)
{
    if (transfer.easy != nullptr) {
        running.erase(transfer.easy);
        if (multi != nullptr)
            curl_multi_remove_handle(Multi(multi), Easy(transfer.easy));
        curl_easy_cleanup(Easy(transfer.easy));
        transfer.easy = nullptr;
    }
    // The body parts and header lines may be freed only after the handle.
    curl_mime_free(static_cast<curl_mime*>(transfer.mime));
    transfer.mime = nullptr;
    curl_slist_free_all(static_cast<curl_slist*>(transfer.headerList));
    transfer.headerList = nullptr;
}

size_t Client::OnData(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    auto& body = transfer->response.body;
    size_t limit = transfer->request.maxResponseBytes;
    if (body.size() > limit || bytes > limit - body.size()) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    // libcurl is C: an exception must not unwind through it.
    try {
        body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    return bytes;
}

void Client::Release(Transfer& transfer) { held.erase(&transfer); }

void Client::Forget(Transfer& transfer) { transfers.erase(&transfer); }

void Client::Owe(Transfer& transfer) { owed.push_back(transfer.weak_from_this()); }

void Client::Poll()
{
    if (polling || multi == nullptr)
        return;
    polling = true;
    int active = 0;
    curl_multi_perform(Multi(multi), &active);
    std::vector<std::shared_ptr<Transfer>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        auto found = running.find(message->easy_handle);
        if (found == running.end())
            continue;
        Transfer& transfer = *found->second;
        Finish(transfer, message->data.result);
        ended.push_back(transfer.shared_from_this());
    }
    for (auto& weak : std::exchange(owed, {})) {
        if (auto transfer = weak.lock())
            ended.push_back(std::move(transfer));
    }
    for (const auto& transfer : ended)
        RunCallback(transfer);
    polling = false;
}

void Client::RunCallback(const std::shared_ptr<Transfer>& transfer)
{
    // Cancelled by an earlier callback of this same poll, or run already.
    if (!transfer->callbackPending || transfer->client != this) {
        Release(*transfer);
        return;
    }
    if (auto callback = std::exchange(transfer->callback, nullptr)) {
        transfer->callbackPending = false;
        try {
            callback(transfer->response);
        } catch (const std::exception& e) {
            Log::Line(std::string("Exception in HTTP callback: ") + e.what());
        } catch (...) {
            Log::Line("Exception in HTTP callback");
        }
    }
    if (transfer->client == this)
        Release(*transfer);
}

void Client::WaitForActivity(int milliseconds)
{
    if (multi == nullptr || running.empty() || !owed.empty())
        return;
    curl_multi_poll(Multi(multi), nullptr, 0, std::max(0, milliseconds), nullptr);
}

} // namespace Engine::Http
