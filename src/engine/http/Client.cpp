/*
 * Runs HTTP requests through one libcurl multi handle, driven by the caller: Begin prepares an
 * easy handle and adds it, and repeated Poll calls move the data. OnHeader and OnData check and
 * store what arrives, Finish turns libcurl's result into an outcome, and RunCallback delivers it.
 * A request that fails during setup goes through the owed list, so its callback waits for a Poll
 * too. The transfers set holds bare pointers, running maps easy handles to transfers in progress,
 * and held keeps a sent transfer alive until its callback has been dealt with.
 */
#include "engine/http/Client.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>

#include <curl/curl.h>

#include "engine/base/Log.h"
#include "engine/http/Http.h"

namespace Engine::Http {

namespace {

// libcurl may write up to CURL_ERROR_SIZE bytes into the buffer and is not told its length.
static_assert(CURL_ERROR_SIZE <= 256, "error buffer of Transfer too small");

CURL* Easy(void* handle) { return static_cast<CURL*>(handle); }
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

void InitCurlOnce()
{
    // The global setup must come before other libcurl use; the flag gives several Clients, even on
    // different threads, a single run of it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Outcome OutcomeOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return Outcome::Success;
    case CURLE_UNSUPPORTED_PROTOCOL: // includes an HTTP/0.9 answer and a redirect off http(s)
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_RANGE_ERROR: return Outcome::ProtocolError;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_ABORTED_BY_CALLBACK: return Outcome::DataProcessingError;
    default:
        // Unresolved, refused, TLS and certificate failures, time-outs,
        // resets, partial bodies: nothing usable reached us.
        return Outcome::ConnectionError;
    }
}

// A bound in libcurl's milliseconds; a setting that is not above 0 (NaN
// included) takes `fallback`, so a transfer is never unbounded.
long Milliseconds(double seconds, double fallback)
{
    if (!(seconds > 0.0))
        seconds = fallback;
    // Rounded up because 0 would switch the total time limit off: 0.0004 s is 0.4 ms and becomes
    // 1, not 0.
    const double ms = std::ceil(seconds * 1000.0);
    // Converting a double too large for long is undefined, so such values, infinity included, stop
    // at LONG_MAX.
    return ms >= static_cast<double>(LONG_MAX) ? LONG_MAX : static_cast<long>(ms);
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The line end is stripped here as well, since libcurl delivers header lines with their CR and
    // LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Setting bit 0x20 folds ASCII case: 'A' (0x41) becomes 'a' (0x61), while '-' (0x2D) already
    // has the bit and stays as it is.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (static_cast<unsigned char>(x) | 0x20) == (static_cast<unsigned char>(y) | 0x20);
           });
}

// A Content-Length is one decimal number that fits the 63 bits libcurl
// counts in. Anything else (a sign, a list, 20 digits) leaves the end of
// the answer undefined, so the answer cannot be trusted to be whole.
std::optional<uint64_t> ContentLength(std::string_view value)
{
    value = Trimmed(value);
    // Eighteen nines are still below 2^63, so the loop below cannot overflow. Leading zeros count
    // towards the 18.
    if (value.empty() || value.size() > 18)
        return std::nullopt;
    uint64_t length = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        length = length * 10 + static_cast<uint64_t>(c - '0');
    }
    return length;
}

// The name must be non-empty printable ASCII without a space or colon, as a colon would end it
// early. For the value, the explicit length 3 keeps the NUL in the search set; a NUL would cut the
// line short when it is passed on as a C string.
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

// Null means that no default is added. For a multipart body libcurl writes the type itself,
// because it chooses the boundary.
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

// Sets options on one easy handle and keeps the name of the first one that
// libcurl refused; the ones after it are skipped, since the request fails.
class EasyOptions {
public:
    explicit EasyOptions(CURL* handle) : easy(handle) {}
    template <class T>
    void Set(CURLoption option, const char* name, T value)
    {
        // Once an option has failed, the left side is true and curl_easy_setopt is not called.
        Check(failed != nullptr || curl_easy_setopt(easy, option, value) == CURLE_OK, name);
    }
    // Records `name` as refused unless `taken`.
    void Check(bool taken, const char* name)
    {
        if (failed == nullptr && !taken)
            failed = name;
    }
    // The first option refused, or null when libcurl took every one.
    const char* Failed() const { return failed; }

private:
    CURL* easy;
    // Points at string literals passed by the callers, so it needs no copy and no freeing.
    const char* failed = nullptr;
};

// The option's own name goes with it, so a refusal says which one.
#define ZOREL_CURL_SET(options, option, value) (options).Set(option, #option, value)

Client::Client()
{
    InitCurlOnce();
    multi = curl_multi_init();
}

Client::~Client()
{
    // Callers may still own these transfers, so unfinished ones get a final answer and all lose
    // their link to the client. Their callbacks are dropped without being called.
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
    // Released only after the loop, which works on bare pointers that these entries may be keeping
    // alive.
    held.clear();
    if (multi != nullptr)
        curl_multi_cleanup(Multi(multi));
}

std::shared_ptr<Transfer> Client::Start(Request request)
{
    auto transfer = std::make_shared<Transfer>(Transfer::Passkey{}, *this, std::move(request));
    // The set does not keep the transfer alive; Forget takes the pointer out again.
    transfers.insert(transfer.get());
    Begin(*transfer);
    return transfer;
}

std::shared_ptr<Transfer> Client::Send(Request request, CompletionCallback callback)
{
    auto transfer = Start(std::move(request));
    transfer->OnComplete(std::move(callback));
    // The caller may drop the returned pointer, so the client keeps its own. A request refused in
    // Begin already has its outcome while its callback is still owed, hence the second test.
    if (!transfer->IsDone() || transfer->callbackPending)
        held.emplace(transfer.get(), transfer);
    return transfer;
}

// Every option that keeps a transfer safe is set here, for every transfer.
// Each one is checked: a libcurl built without one of them (an older
// release, a protocol left out) fails the request by the option's name
// instead of running it without the protection that option gives.
void Client::Begin(Transfer& transfer)
{
    // Frees whatever setup had made so far. The callback is not run from here because Start has
    // not returned yet and Send attaches its callback only afterwards.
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
    // Stored before any option is set, so that fail() can release the handle through Detach.
    transfer.easy = easy;

    EasyOptions options(easy);
    SetTransferOptions(options, transfer);
    SetBody(options, transfer);
    // Checked before the headers, so a refused option is reported ahead of an invalid header. The
    // second check below covers the option that SetHeaders sets.
    if (options.Failed() != nullptr)
        return fail(Outcome::ConnectionError, std::string("HTTP option not taken: ") + options.Failed());
    if (auto refused = SetHeaders(options, transfer))
        return fail(Outcome::DataProcessingError, *refused);
    if (options.Failed() != nullptr)
        return fail(Outcome::ConnectionError, std::string("HTTP option not taken: ") + options.Failed());

    if (curl_multi_add_handle(Multi(multi), easy) != CURLM_OK)
        return fail(Outcome::ConnectionError, "HTTP client unavailable");
    // Entered only after libcurl accepted the handle; Poll uses this entry to get from a finished
    // handle to its transfer.
    running.emplace(easy, &transfer);
}

void Client::SetTransferOptions(EasyOptions& options, Transfer& transfer)
{
    const auto& request = transfer.request;
    ZOREL_CURL_SET(options, CURLOPT_URL, request.url.c_str());
    ZOREL_CURL_SET(options, CURLOPT_PRIVATE, &transfer);
    // Without this libcurl may use signals for name lookup time-outs, which does not suit a
    // program with several threads.
    ZOREL_CURL_SET(options, CURLOPT_NOSIGNAL, 1L);
    // libcurl speaks more protocols than HTTP, so a file: or ftp: URL would otherwise be tried.
    // The next option applies the same limit to redirect targets.
    ZOREL_CURL_SET(options, CURLOPT_PROTOCOLS_STR, "http,https");
    ZOREL_CURL_SET(options, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    ZOREL_CURL_SET(options, CURLOPT_FOLLOWLOCATION, 1L);
    ZOREL_CURL_SET(options, CURLOPT_MAXREDIRS, 32L);
    ZOREL_CURL_SET(options, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    ZOREL_CURL_SET(options, CURLOPT_SSL_VERIFYHOST, 2L);
    ZOREL_CURL_SET(options, CURLOPT_ACCEPT_ENCODING, "");
    ZOREL_CURL_SET(options, CURLOPT_WRITEFUNCTION, &Client::OnData);
    // libcurl keeps the bare pointers to the transfer and its error buffer, so both must stay at
    // one address until Detach has freed the handle.
    ZOREL_CURL_SET(options, CURLOPT_WRITEDATA, &transfer);
    ZOREL_CURL_SET(options, CURLOPT_ERRORBUFFER, transfer.errorBuffer.data());

    auto bundle = TrustedCaBundle();
    if (!bundle.empty()) {
        // CURL_BLOB_COPY makes libcurl take its own copy, so neither the blob nor the bundle has
        // to outlive this block. With an empty bundle libcurl's default certificates stay in use.
        curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
        ZOREL_CURL_SET(options, CURLOPT_CAINFO_BLOB, &blob);
    }
    ZOREL_CURL_SET(options, CURLOPT_CONNECTTIMEOUT_MS,
                   Milliseconds(request.connectTimeoutSeconds, Request::kDefaultConnectSeconds));
    // This limit covers the whole transfer, connecting and redirects included.
    ZOREL_CURL_SET(options, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeoutSeconds, Request::kDefaultTotalSeconds));
    ZOREL_CURL_SET(options, CURLOPT_HEADERFUNCTION, &Client::OnHeader);
    ZOREL_CURL_SET(options, CURLOPT_HEADERDATA, &transfer);
}

void Client::SetBody(EasyOptions& options, Transfer& transfer)
{
    const auto& request = transfer.request;
    switch (request.method) {
    // Returns before the body code, so a body set on a GET request is not sent.
    case Method::Get: ZOREL_CURL_SET(options, CURLOPT_HTTPGET, 1L); return;
    case Method::Post: ZOREL_CURL_SET(options, CURLOPT_POST, 1L); break;
    case Method::Put:
        ZOREL_CURL_SET(options, CURLOPT_POST, 1L);
        // POST makes libcurl send the body from memory; this replaces only the method word in the
        // request line.
        ZOREL_CURL_SET(options, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
    }
    if (request.bodyKind != BodyKind::Multipart) {
        // libcurl does not copy these bytes, so request.body must stay unchanged while the handle
        // exists. The size is given separately so that a body containing NUL bytes is sent whole.
        ZOREL_CURL_SET(options, CURLOPT_POSTFIELDS, request.body.c_str());
        ZOREL_CURL_SET(options, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        return;
    }
    curl_mime* mime = curl_mime_init(Easy(transfer.easy));
    // Stored at once so that Detach frees the parts even when one of them fails below.
    transfer.mime = mime;
    for (const auto& part : request.multipart.Parts()) {
        curl_mimepart* field = curl_mime_addpart(mime);
        // If curl_mime_init failed, the part is null as well, so that failure is reported under
        // this name too.
        options.Check(field != nullptr && curl_mime_name(field, part.name.c_str()) == CURLE_OK, "curl_mime_name");
        if (field == nullptr)
            return;
        options.Check(curl_mime_data(field, part.data.data(), part.data.size()) == CURLE_OK, "curl_mime_data");
        if (!part.fileName.empty())
            options.Check(curl_mime_filename(field, part.fileName.c_str()) == CURLE_OK, "curl_mime_filename");
        if (!part.contentType.empty())
            options.Check(curl_mime_type(field, part.contentType.c_str()) == CURLE_OK, "curl_mime_type");
    }
    ZOREL_CURL_SET(options, CURLOPT_MIMEPOST, mime);
}

// Returns the error text for a refused header, otherwise nullopt; a refused option is recorded in
// options instead.
std::optional<std::string> Client::SetHeaders(EasyOptions& options, Transfer& transfer)
{
    const auto& request = transfer.request;
    curl_slist* headers = nullptr;
    bool ownContentType = false;
    for (const auto& [name, value] : request.headers) {
        if (!HeaderIsSafe(name, value))
            return "invalid header " + name;
        ownContentType = ownContentType || SameName(name, "Content-Type");
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
        // Updated on each round, so the lines already built are freed by Detach if a later header
        // is refused.
        transfer.headerList = headers;
    }
    const char* contentType = DefaultContentType(request.bodyKind);
    if (contentType != nullptr && !ownContentType && request.method != Method::Get)
        headers = curl_slist_append(headers, (std::string("Content-Type: ") + contentType).c_str());
    // No "Expect: 100-continue" round trip before large bodies.
    headers = curl_slist_append(headers, "Expect:");
    transfer.headerList = headers;
    // libcurl uses the list without copying it, so it has to live as long as the handle.
    ZOREL_CURL_SET(options, CURLOPT_HTTPHEADER, headers);
    return std::nullopt;
}

void Client::Finish(Transfer& transfer, int code)
{
    auto result = static_cast<CURLcode>(code);
    long status = 0;
    // Must be read before Detach frees the handle. It stays 0 when no answer arrived.
    curl_easy_getinfo(Easy(transfer.easy), CURLINFO_RESPONSE_CODE, &status);
    auto& response = transfer.response;
    response.status = status;
    // An answer with status 404 or 500 still counts as Success here: the outcome tells whether an
    // answer arrived, and the status what it says.
    response.outcome = OutcomeOf(result);
    response.code = static_cast<int>(result);
    if (result != CURLE_OK) {
        response.error = curl_easy_strerror(result);
        if (transfer.errorBuffer[0] != '\0')
            response.error += std::string(": ") + transfer.errorBuffer.data();
        // When OnHeader or OnData stops a transfer, libcurl reports just a write error; these
        // flags carry the actual reason and replace the outcome and text set above.
        if (transfer.bodyTooLarge) {
            response.outcome = Outcome::DataProcessingError;
            response.error = "response body too large";
        }
        if (!transfer.framingError.empty()) {
            response.outcome = Outcome::ProtocolError;
            response.error = transfer.framingError;
        }
    }
    Detach(transfer);
    transfer.callbackPending = true;
}

void Client::Detach(Transfer& transfer)
{
    // Each pointer is cleared after its release, so a second call does nothing. The handle leaves
    // the multi handle before its cleanup, as libcurl requires.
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

size_t Client::OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    // The line is not NUL-terminated, so its length comes from here. Returning this count
    // continues the transfer; returning 0 aborts it.
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // Each answer (a redirect, a 100 Continue, the final one) starts with
    // its status line and is framed on its own.
    if (line.starts_with("HTTP/")) {
        transfer->declaredLength.reset();
        return bytes;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !SameName(Trimmed(line.substr(0, colon)), "Content-Length"))
        return bytes;
    // For "Content-Length: 12" the colon is at index 14, and the rest is trimmed and read as 12.
    const auto length = ContentLength(line.substr(colon + 1));
    // A repeated header passes if it agrees: 5 and 5 is accepted, 5 and 6 is refused.
    if (!length || (transfer->declaredLength && *transfer->declaredLength != *length)) {
        transfer->framingError = "invalid Content-Length: " + std::string(Trimmed(line.substr(colon + 1)));
        return 0;
    }
    // Stops an oversized answer before its body is read. A length equal to the limit is still
    // accepted.
    if (*length > transfer->request.maxResponseBytes) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    transfer->declaredLength = length;
    return bytes;
}

size_t Client::OnData(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    auto& body = transfer->response.body;
    size_t limit = transfer->request.maxResponseBytes;
    // Needed besides the header check because an answer may declare no length. The first test
    // keeps the subtraction from wrapping: with limit 10 and 8 bytes stored, 2 more fit and 3 are
    // refused.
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

// This may drop the last owner and destroy the transfer, so RunCallback works through a shared
// pointer of its own.
void Client::Release(Transfer& transfer) { held.erase(&transfer); }

void Client::Forget(Transfer& transfer) { transfers.erase(&transfer); }

// Held weakly: a transfer that its owner drops before the next Poll is skipped there.
void Client::Owe(Transfer& transfer) { owed.push_back(transfer.weak_from_this()); }

void Client::Poll()
{
    // A callback that calls Poll again returns here instead of re-entering libcurl and the loops
    // below.
    if (polling || multi == nullptr)
        return;
    polling = true;
    int active = 0;
    curl_multi_perform(Multi(multi), &active);
    // Callbacks wait until all messages are read, since they may start or cancel transfers and so
    // change running. The shared pointers keep the transfers alive until then.
    std::vector<std::shared_ptr<Transfer>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        auto found = running.find(message->easy_handle);
        if (found == running.end())
            continue;
        Transfer& transfer = *found->second;
        // The result is read before the call because Finish removes the handle, after which the
        // message is no longer valid.
        Finish(transfer, message->data.result);
        ended.push_back(transfer.shared_from_this());
    }
    // The list is swapped out first, so a request that fails inside a callback is reported by the
    // next Poll, not this one.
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
    // Moved out before the call so that it runs at most once and its captures are freed
    // afterwards.
    if (auto callback = std::exchange(transfer->callback, nullptr)) {
        transfer->callbackPending = false;
        // An exception leaving here would skip the reset of polling in Poll, and later polls would
        // return without doing anything.
        try {
            callback(transfer->response);
        } catch (const std::exception& e) {
            Log::Line(std::string("Exception in HTTP callback: ") + e.what());
        } catch (...) {
            Log::Line("Exception in HTTP callback");
        }
    }
    // Tested again because the callback may have cut the transfer's link to this client.
    if (transfer->client == this)
        Release(*transfer);
}

void Client::WaitForActivity(int milliseconds)
{
    // With a callback owed there is work for Poll already, so sleeping would only delay it. With
    // nothing running, curl_multi_poll would sleep out the full time for no reason.
    if (multi == nullptr || running.empty() || !owed.empty())
        return;
    // Negative times become 0, which checks for activity without waiting.
    curl_multi_poll(Multi(multi), nullptr, 0, std::max(0, milliseconds), nullptr);
}

#undef ZOREL_CURL_SET

} // namespace Engine::Http
