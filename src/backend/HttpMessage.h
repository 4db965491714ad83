#pragma once
// One HTTP request as the services see it, and their answer; the transport
// (Beast, TLS) stays in HttpServer.cpp.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Backend {

struct HttpRequest {
    std::string method;
    // The path without its query ("/auth/login"), percent escapes kept.
    std::string path;
    // The text after '?', or empty.
    std::string query;
    std::string contentType;
    // The Authorization header's value, or empty: the session of the web
    // services and the account server ("Bearer TOKEN", SessionTokens).
    std::string authorization;
    std::string body;
    // The address of the peer that sent it ("127.0.0.1"); empty when unknown.
    std::string peerAddress;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Answers one request. Runs on a server thread; must not throw (the server
// answers 500 if it does).
using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// The largest body accepted for a request to `path`; larger ones are
// refused with 400 before they are read.
using HttpBodyLimit = std::function<size_t(std::string_view method, std::string_view path)>;

} // namespace Backend
