#pragma once
// Self-signed certificates made on the fly for TLS tests, so that no key
// material lives in the repository.

#include <string>

namespace Engine::Testing {

struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A self-signed P-256 certificate valid for one day, usable as its own CA,
// with `subjectAltNames` in OpenSSL's form ("IP:127.0.0.1,DNS:localhost").
// Returns empty texts when OpenSSL fails.
TestCertificate MakeSelfSignedCertificate(const std::string& subjectAltNames);

} // namespace Engine::Testing
