#pragma once
// Blocking HTTP(S) calls for tests, through libcurl: TLS is verified against
// the CA file given, every call has a time-out. Any thread.

#include <optional>
#include <string>

namespace BackendTest {

struct HttpResult {
    // 0 when no answer arrived.
    long status = 0;
    std::string body;
    std::string contentType;
    std::string error;
};

struct HttpCall {
    std::string method = "GET";
    std::string url;
    std::string contentType;
    std::string body;
    // Trusted CA for https.
    std::string caFile;
    // A multipart body: one text field and one file part, instead of `body`,
    // and a second text field when `extraName` is set.
    struct Multipart {
        std::string textName, textValue;
        std::string fileName, fileField, fileType, fileBytes;
        std::string extraName = {}, extraValue = {};
    };
    std::optional<Multipart> multipart;
    // A session token, sent as "Authorization: Bearer TOKEN" when set.
    std::string token = {};

    // `fromAddress` is the local address to call from ("127.0.0.2": another
    // client on loopback); the system's choice when empty.
    HttpResult Run(const std::string& fromAddress = {}) const;
};

// POST of a form body ("a=1&b=2") or of JSON text, with the session
// `token` when given.
HttpResult PostForm(const std::string& url, const std::string& form, const std::string& token = {});
HttpResult PostJson(const std::string& url, const std::string& json, const std::string& caFile,
                    const std::string& token = {});
HttpResult Get(const std::string& url, const std::string& caFile = {});

// "a=1&b=x%20y" from alternating names and values, each escaped.
std::string Form(std::initializer_list<std::pair<std::string, std::string>> fields);

} // namespace BackendTest
