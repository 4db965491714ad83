/*
 * Turns one HttpCall description into a libcurl transfer on a fresh easy handle and gathers the
 * answer into an HttpResult. PostForm, PostJson and Get fill in an HttpCall and run it at once,
 * while Form builds the escaped text that PostForm sends. Failures are reported through the
 * result's `error`, which concerns the transfer alone: a 404 that arrives whole leaves it empty
 * and shows in `status`.
 */
#include "backend/support/HttpCall.h"

#include <memory>

#include <curl/curl.h>

namespace BackendTest {

namespace {

// libcurl may call this several times for one body, so each piece is appended. Returning any other
// count than the one received would make libcurl abort the transfer with a write error.
size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

HttpResult HttpCall::Run(const std::string& fromAddress) const
{
    HttpResult result;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = "no curl handle";
        return result;
    }
    CURL* easy = curl.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 15000L);
    // Keeps libcurl from using signals for its time-outs, which would be unsafe with calls on
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &result.body);
    if (!caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // The "host!" prefix makes libcurl read the rest as an address or host name, never as the name
    // of a network interface.
    const std::string from = "host!" + fromAddress;
    if (!fromAddress.empty())
        curl_easy_setopt(easy, CURLOPT_INTERFACE, from.c_str());
    curl_slist* headers = nullptr;
    if (!contentType.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    if (!token.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    // An empty value removes the header, so libcurl does not announce a larger body with "Expect:
    // 100-continue" and wait for the go-ahead.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_mime* mime = nullptr;
    if (multipart) {
        mime = curl_mime_init(easy);
        curl_mimepart* text = curl_mime_addpart(mime);
        curl_mime_name(text, multipart->textName.c_str());
        curl_mime_data(text, multipart->textValue.data(), multipart->textValue.size());
        if (!multipart->extraName.empty()) {
            curl_mimepart* extra = curl_mime_addpart(mime);
            curl_mime_name(extra, multipart->extraName.c_str());
            curl_mime_data(extra, multipart->extraValue.data(), multipart->extraValue.size());
        }
        curl_mimepart* file = curl_mime_addpart(mime);
        curl_mime_name(file, multipart->fileField.c_str());
        curl_mime_filename(file, multipart->fileName.c_str());
        curl_mime_type(file, multipart->fileType.c_str());
        curl_mime_data(file, multipart->fileBytes.data(), multipart->fileBytes.size());
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    } else if (method != "GET") {
        // libcurl keeps this pointer without copying, so `body` must stay unchanged until the
        // transfer ends. The explicit size lets the body hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    const CURLcode code = curl_easy_perform(easy);
    if (code != CURLE_OK)
        result.error = curl_easy_strerror(code);
    // Read even after a failure: a time-out in the middle of a body can leave both a status and an
    // `error`.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    // The string belongs to the handle, so it is copied into the result before the handle goes.
    char* type = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    // The part tree and header list are still in use during the transfer, so they are freed only
    // after it.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    return result;
}

HttpResult PostForm(const std::string& url, const std::string& form, const std::string& token)
{
    // The values are matched to HttpCall's fields by position. Swapping two string fields in the
    // struct would still compile but send the wrong request.
    return HttpCall{"POST", url, "application/x-www-form-urlencoded", form, {}, std::nullopt, token}.Run();
}

HttpResult PostJson(const std::string& url, const std::string& json, const std::string& caFile,
                    const std::string& token)
{
    return HttpCall{"POST", url, "application/json", json, caFile, std::nullopt, token}.Run();
}

HttpResult Get(const std::string& url, const std::string& caFile)
{
    return HttpCall{"GET", url, {}, {}, caFile, std::nullopt}.Run();
}

// Escaping keeps separators inside a value apart from the real ones: {"q", "a&b"} becomes
// "q=a%26b".
std::string Form(std::initializer_list<std::pair<std::string, std::string>> fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        char* n = curl_easy_escape(nullptr, name.c_str(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
        out += std::string(n) + "=" + v;
        curl_free(n);
        curl_free(v);
    }
    return out;
}

} // namespace BackendTest
