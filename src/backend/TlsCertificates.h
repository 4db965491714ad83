#pragma once
// The web services' TLS identity, made by the backend itself: at first start
// it creates a CA and a server certificate for 127.0.0.1 and localhost
// signed by it, and reports the CA file so that clients can trust it (and
// verify the server as usual). The CA's private key is thrown away once the
// server certificate is signed, so nothing else can ever be issued under
// it. Later starts reuse the files while they are valid for another week.

#include <optional>
#include <string>
#include <vector>

namespace Backend {

struct TlsFiles {
    std::string caFile;
    std::string certificateFile;
    std::string keyFile;
};

class TlsCertificates {
public:
    // Reuses or creates ca.pem, server.pem and server.key (mode 0600) in
    // `folder`; the server certificate also names `extraIps` (IP literals
    // the backend listens on), and is made again, with a new CA, when the
    // stored one does not. None (and `error` set) when it cannot.
    static std::optional<TlsFiles> Ensure(const std::string& folder, std::string* error = nullptr,
                                          const std::vector<std::string>& extraIps = {});
};

} // namespace Backend
