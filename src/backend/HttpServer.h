#pragma once
// A small HTTP/1.1 server (keep-alive, optional TLS), on 127.0.0.1 unless
// told otherwise, with its own threads, answering every request through one handler. Bodies are
// bounded per path before they are read; slow or silent peers time out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/HttpMessage.h"
#include "backend/TlsCertificates.h"
#include "engine/base/Result.h"

namespace Backend {

struct HttpServerOptions {
    // Log name ("balance", "account", "web").
    std::string name;
    // 0 = any free port.
    uint16_t port = 0;
    // HTTPS with these files when given.
    std::optional<TlsFiles> tls;
    int threads = 2;
    // The address to bind (an IPv4 or IPv6 literal).
    std::string address = "127.0.0.1";
};

class HttpServer {
public:
    // Binds the port. Nothing is served before Start(). Fails, naming the
    // server, its port and why, when the port cannot be bound or the TLS
    // files cannot be loaded.
    static Engine::Result<std::unique_ptr<HttpServer>> Listen(const HttpServerOptions& options, HttpHandler handler,
                                                              HttpBodyLimit bodyLimit);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const;
    // Starts accepting on the server's threads. Once.
    void Start();
    // Closes the port and every connection and joins the threads; idempotent.
    void Stop();

private:
    struct Impl;
    explicit HttpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace Backend
