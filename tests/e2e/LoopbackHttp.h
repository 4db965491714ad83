#pragma once
// The tests' own way to ask the backend's plain-HTTP services a question,
// independent of the client's HTTP stack: one form POST over a fresh
// loopback connection, every step bounded in time.

#include <optional>
#include <string>

#include <boost/json/value.hpp>

namespace E2e {

struct HttpAnswer {
    int status = 0;
    std::string body;
    // The body as JSON; null when it is not JSON.
    boost::json::value Json() const;
};

// POSTs the form `body` to `url` ("http://127.0.0.1:PORT/path") and reads
// the whole answer within `seconds`; nothing on any failure. With a session
// `token`, as "Authorization: Bearer TOKEN".
std::optional<HttpAnswer> PostForm(const std::string& url, const std::string& body, double seconds = 10,
                                   const std::string& token = {});

} // namespace E2e
