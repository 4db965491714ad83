#pragma once
// A small HTTP/1.1 server for the HTTP client's tests: plain POSIX sockets on
// 127.0.0.1, a port the system picks, one thread per connection, optional
// TLS with certificates made on the spot. Every wait inside is bounded and
// Stop (or the destructor) ends every thread.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace HttpTest {

struct Received {
    std::string method;
    std::string target;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
    std::string Header(const std::string& lowerName) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent instead of a proper answer when not empty.
    std::string raw;
    // Never answer; wait for the client to close (or the server to stop).
    bool hold = false;
    // After the answer, keep sending one byte every 50 ms until the client
    // closes (or the server stops): a server that drips its body.
    bool drip = false;
};

// PEM files of a test CA and of a server certificate it signed.
struct TestCertificates {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    // `hosts` is a subjectAltName list such as "IP:127.0.0.1,DNS:localhost".
    static TestCertificates Make(const std::string& directory, const std::string& hosts);
};

class TestServer {
public:
    using Handler = std::function<Reply(const Received&)>;

    // Starts listening. With certificates, speaks TLS.
    explicit TestServer(Handler handler, const TestCertificates* tls = nullptr);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port; }
    std::string Url(const std::string& path) const;
    std::vector<Received> Requests() const;
    // Held connections the client closed.
    int ClosedByClient() const { return closedByClient.load(); }
    // Waits up to `seconds` for `count` requests; true when they arrived.
    bool WaitForRequests(size_t count, double seconds) const;
    bool WaitForClosed(int count, double seconds) const;
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler handler;
    void* sslContext = nullptr;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> closedByClient{0};
    std::thread acceptor;
    std::mutex threadsMutex;
    std::vector<std::thread> connections;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Received> received;
};

} // namespace HttpTest
