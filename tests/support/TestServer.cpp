/*
 * Runs a small HTTP or HTTPS server for client tests and makes the certificates it needs. One
 * thread accepts sockets and gives each its own thread, which reads a single request, records it,
 * asks the handler for a reply, then answers, holds or drips before closing. Accepting and reading
 * poll in short slices and check a shared stop flag, which is what lets Stop join the threads.
 * Recorded requests and the count of closed connections change under one mutex, and a condition
 * variable wakes tests waiting on either. For TLS the certificate files must be on disk before the
 * server is constructed.
 */
#include "support/TestServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HttpTest {

namespace {

// The longest a polling loop sleeps before it looks at the stop flag again, so it also sets how
// quickly Stop can finish.
constexpr int kPollMilliseconds = 20;
// 1 << 20 is 1,048,576 bytes. Reading a head ends once this much has arrived without a blank line,
// and such a request gets no answer.
constexpr size_t kMaxHead = 1 << 20;

// Folds ASCII letters only, whatever the locale: "Content-Length" becomes "content-length". Header
// lookups depend on it because map keys are compared exactly.
std::string Lower(std::string text)
{
    for (auto& c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            c = static_cast<char>(u - 'A' + 'a');
    }
    return text;
}

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Gives Serve one way to read and write, with or without TLS. It borrows the socket and the SSL
// object; Serve frees both after the last use.
class Connection {
public:
    Connection(int socket, SSL* tls, const std::atomic<bool>& stop) : fd(socket), ssl(tls), stopping(stop) {}

    // Bytes read; 0 at the end of the stream; -1 on error or when stopping.
    long Read(char* buffer, size_t size)
    {
        while (!stopping.load()) {
            // Bytes already decrypted sit inside the SSL object where poll cannot see them, so
            // polling first could wait for data that is already here.
            if (ssl == nullptr || SSL_pending(ssl) == 0) {
                pollfd p{fd, POLLIN, 0};
                int ready = ::poll(&p, 1, kPollMilliseconds);
                if (ready < 0)
                    return -1;
                if (ready == 0)
                    continue;
            }
            if (ssl == nullptr)
                return ::recv(fd, buffer, size, 0);
            int n = SSL_read(ssl, buffer, static_cast<int>(size));
            if (n > 0)
                return n;
            int error = SSL_get_error(ssl, n);
            // Readable bytes on the socket may be only part of a TLS record, so this is no
            // failure: go round again and recheck the stop flag.
            if (error == SSL_ERROR_WANT_READ)
                continue;
            return error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL ? 0 : -1;
        }
        return -1;
    }

    // Loops because one call may take only part of the data. False means the connection failed,
    // possibly after some bytes had gone out; empty data succeeds without a call.
    bool Write(const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            long n = ssl != nullptr ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                                    : ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    int fd;
    SSL* ssl;
    const std::atomic<bool>& stopping;
};

// Takes the head without its closing blank line. For "GET /a HTTP/1.1" the spaces are at 3 and 6,
// which gives the method "GET" and the target "/a". Returns false when the first line has fewer
// than two spaces.
bool ParseHead(const std::string& head, Received& request)
{
    auto lineEnd = head.find("\r\n");
    auto first = head.substr(0, lineEnd);
    auto space1 = first.find(' ');
    auto space2 = first.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    size_t at = lineEnd + 2;
    while (at < head.size()) {
        auto end = head.find("\r\n", at);
        // The last header has no line break after it, since the caller cut the head off before the
        // blank line.
        if (end == std::string::npos)
            end = head.size();
        auto line = head.substr(at, end - at);
        at = end + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        // A repeated header replaces the earlier value. Only leading spaces were stripped from the
        // value; trailing ones stay.
        request.headers[Lower(line.substr(0, colon))] = value;
    }
    return true;
}

// The length is counted from the body, so "hi" announces 2. The connection is announced as closing
// because Serve handles one request per socket. The reply's own headers are added after these two
// and do not replace them.
std::string Render(const Reply& reply)
{
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    return out + "\r\n" + reply.body;
}

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// The context tells OpenSSL which certificates to consult for values such as "hash" and
// "keyid:always", which are computed from the subject's or issuer's key.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        throw std::runtime_error("certificate extension refused");
    // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends it
    // at the end.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns the certificate unsigned, because a signature covers the extensions and callers still
// add some. A null issuer makes the certificate name itself as issuer, as a root does.
CertPtr MakeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, long serial)
{
    CertPtr cert(X509_new(), X509_free);
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until a day ahead, in seconds relative to now; the early start
    // tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* cn = reinterpret_cast<const unsigned char*>(commonName);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, cn, -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer != nullptr ? issuer : cert.get();
    // Hashes the public key, so the key must be set by now. The authority identifier below is read
    // from the issuer's own subject identifier, which is why the CA has to be built first.
    AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer != nullptr)
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    return cert;
}

// Writes whichever of the two is not null. The directory must already exist, otherwise the open
// fails and this throws.
void WritePem(const std::string& path, X509* cert, EVP_PKEY* key)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "w"), std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    if (cert != nullptr)
        PEM_write_X509(file.get(), cert);
    if (key != nullptr)
        PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
}

} // namespace

std::string Received::Header(const std::string& lowerName) const
{
    auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

TestCertificates TestCertificates::Make(const std::string& directory, const std::string& hosts)
{
    KeyPtr caKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    KeyPtr serverKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    if (!caKey || !serverKey)
        throw std::runtime_error("key generation failed");

    auto ca = MakeCertificate(caKey.get(), "Zorel Test CA", nullptr, 1);
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Sign only after the last extension; a later change would leave the signature not matching
    // the contents.
    X509_sign(ca.get(), caKey.get(), EVP_sha256());

    auto server = MakeCertificate(serverKey.get(), "zorel test server", ca.get(), 2);
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, hosts.c_str());
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    X509_sign(server.get(), caKey.get(), EVP_sha256());

    // The CA's private key is never written out. Clients need only the CA certificate, and the
    // server its own certificate and key.
    TestCertificates files{directory + "/ca.pem", directory + "/server.pem", directory + "/server.key"};
    WritePem(files.caFile, ca.get(), nullptr);
    WritePem(files.certFile, server.get(), nullptr);
    WritePem(files.keyFile, nullptr, serverKey.get());
    return files;
}

TestServer::TestServer(Handler onRequest, const TestCertificates* tls) : handler(std::move(onRequest))
{
    // SSL_write goes through write(): a client that drops the connection
    // (a refused certificate) must fail the write, not kill the test binary.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls != nullptr) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        if (context == nullptr || SSL_CTX_use_certificate_file(context, tls->certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            SSL_CTX_free(context);
            throw std::runtime_error("TLS set-up failed");
        }
        sslContext = context;
    }
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then reports it, in network byte
    // order.
    address.sin_port = 0;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t length = sizeof address;
    if (::bind(listenFd, generic, length) != 0 || ::listen(listenFd, 128) != 0 ||
        ::getsockname(listenFd, generic, &length) != 0)
        throw std::runtime_error("listen failed");
    port = ntohs(address.sin_port);
    // Started last, since the new thread immediately uses the listening socket and the TLS
    // context.
    acceptor = std::thread([this] { AcceptLoop(); });
}

TestServer::~TestServer() { Stop(); }

std::string TestServer::Url(const std::string& path) const
{
    return std::string(sslContext != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + path;
}

void TestServer::Stop()
{
    // The exchange lets only the first call do the work, so an explicit Stop followed by the
    // destructor is fine.
    if (stopping.exchange(true))
        return;
    // The acceptor goes first: once it has ended, no connection thread can be added behind the
    // swap below. The TLS context is freed last because connection threads use it until they end.
    if (acceptor.joinable())
        acceptor.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(threadsMutex);
        threads.swap(connections);
    }
    for (auto& thread : threads) {
        if (thread.joinable())
            thread.join();
    }
    if (listenFd >= 0)
        ::close(listenFd);
    SSL_CTX_free(static_cast<SSL_CTX*>(sslContext));
    sslContext = nullptr;
}

std::vector<Received> TestServer::Requests() const
{
    std::lock_guard lock(mutex);
    return received;
}

bool TestServer::WaitForRequests(size_t count, double seconds) const
{
    // The condition is tested before sleeping, so requests that arrived before the call count too.
    // On a timeout the result is whatever the condition says then.
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return received.size() >= count; });
}

bool TestServer::WaitForClosed(int count, double seconds) const
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::duration<double>(seconds),
                            [&] { return closedByClient.load() >= count; });
}

void TestServer::AcceptLoop()
{
    while (!stopping.load()) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, kPollMilliseconds) <= 0)
            continue;
        int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        // The finished threads stay in this list until Stop joins them.
        std::lock_guard lock(threadsMutex);
        connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestServer::Serve(int fd)
{
    // A blocking TLS handshake with a silent peer ends after this long.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL* ssl = nullptr;
    if (sslContext != nullptr) {
        ssl = SSL_new(static_cast<SSL_CTX*>(sslContext));
        SSL_set_fd(ssl, fd);
        // A client that fails the handshake, for example by refusing the certificate, is dropped
        // here and leaves no entry in Requests.
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            ::close(fd);
            return;
        }
    }
    Connection connection(fd, ssl, stopping);
    std::string data;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    // Searches all the data after each read, as the blank line may be split across two reads.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kMaxHead) {
        long n = connection.Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    Received request;
    if (headEnd != std::string::npos && ParseHead(data.substr(0, headEnd), request)) {
        // The last read may have run past the head, so the body starts with those bytes. With a
        // length of 5 and 2 bytes here, the loop below fetches the other 3. A missing
        // Content-Length counts as 0.
        request.body = data.substr(headEnd + 4);
        size_t length = std::strtoul(request.Header("content-length").c_str(), nullptr, 10);
        while (request.body.size() < length) {
            long n = connection.Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(mutex);
            // Recorded before the handler runs, so a test can see a request whose reply is slow or
            // held. A body cut short by the client is recorded as far as it came.
            received.push_back(request);
        }
        changed.notify_all();
        Reply reply;
        try {
            // Runs on this connection's thread, so handlers may overlap when several clients
            // connect. One that throws is answered with 500.
            reply = handler(request);
        } catch (...) {
            reply.status = 500;
        }
        if (reply.hold) {
            while (connection.Read(buffer, sizeof buffer) > 0) {}
            // Read also fails when the server stops, so only an end without the stop flag counts
            // as the client closing.
            if (!stopping.load()) {
                {
                    std::lock_guard lock(mutex);
                    ++closedByClient;
                }
                changed.notify_all();
            }
        } else {
            bool open = connection.Write(reply.raw.empty() ? Render(reply) : reply.raw);
            while (reply.drip && open && !stopping.load()) {
                pollfd p{fd, POLLIN, 0};
                // Readable here means the client closed (or sent more, which a
                // dripping server ignores): stop once the stream has ended.
                if (::poll(&p, 1, 50) > 0 && connection.Read(buffer, sizeof buffer) <= 0)
                    break;
                open = connection.Write(" ");
            }
        }
    }
    if (ssl != nullptr) {
        // Tells the client that the TLS stream ended on purpose, which needs the socket still
        // open.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace HttpTest
