/*
 * Sends one form POST to a loopback port over a raw POSIX socket and returns the status and body
 * of the answer. PostForm turns the URL into a port and path, fixes one deadline, and passes it
 * through connect, send and receive, so the steps share a single time budget. The request asks the
 * peer to close the connection, because the receive loop takes that close as the end of the
 * answer. A failure at any step comes back as an empty optional.
 */
#include "e2e/LoopbackHttp.h"

#include <cerrno>
#include <charconv>
#include <chrono>

#include <arpa/inet.h>
#include <boost/json/parse.hpp>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace E2e {

namespace {

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point deadline)
{
    // Clamped at zero because poll treats a negative timeout as wait forever; with 0 it only
    // checks and returns.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

struct Target {
    uint16_t port = 0;
    std::string path;
};

// Only loopback URLs of the form http://127.0.0.1:PORT/path are taken.
std::optional<Target> ParseUrl(const std::string& url)
{
    const std::string prefix = "http://127.0.0.1:";
    if (url.rfind(prefix, 0) != 0)
        return std::nullopt;
    const char* begin = url.data() + prefix.size();
    const char* end = url.data() + url.size();
    unsigned port = 0;
    auto [rest, ec] = std::from_chars(begin, end, port);
    if (ec != std::errc() || rest == begin || port == 0 || port > 65535)
        return std::nullopt;
    Target target;
    target.port = static_cast<uint16_t>(port);
    // A URL ending at the port gets "/"; "8080x" leaves "x", which the next check refuses.
    target.path = rest == end ? "/" : std::string(rest, end);
    if (target.path.front() != '/')
        return std::nullopt;
    return target;
}

class Socket {
public:
    // Non-blocking, so that waiting happens in poll, where the deadline applies.
    Socket() : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool Connect(uint16_t port, Clock::time_point deadline)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        // A connect still in progress makes the socket writable once it ends, whether it succeeded
        // or not; SO_ERROR below tells which.
        if (errno != EINPROGRESS || !Ready(POLLOUT, deadline))
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }

    bool Send(const std::string& data, Clock::time_point deadline)
    {
        size_t done = 0;
        while (done < data.size()) {
            if (!Ready(POLLOUT, deadline))
                return false;
            // May take only part of the data, hence the offset. Without MSG_NOSIGNAL, a peer that
            // has closed would raise SIGPIPE and by default end the process.
            ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Everything until the peer closes; nothing when time runs out first.
    std::optional<std::string> ReceiveAll(Clock::time_point deadline)
    {
        std::string data;
        for (;;) {
            // On a timeout the bytes received so far are dropped.
            if (!Ready(POLLIN, deadline))
                return std::nullopt;
            char chunk[8192];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return data;
            data.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    bool Ready(short events, Clock::time_point deadline)
    {
        for (;;) {
            pollfd p{fd, events, 0};
            // The time left is computed anew after an interrupting signal, so signals cannot
            // stretch the deadline.
            int ready = ::poll(&p, 1, MillisLeft(deadline));
            if (ready < 0 && errno == EINTR)
                continue;
            // Also true on an error or hang-up; the socket call that follows then reports it.
            return ready > 0;
        }
    }

    int fd = -1;
};

// Status and body of a whole HTTP/1.1 answer read up to the close; the
// length header, when present, bounds the body.
std::optional<HttpAnswer> ParseAnswer(const std::string& raw)
{
    const size_t headEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos || raw.size() < 12)
        return std::nullopt;
    HttpAnswer answer;
    // In "HTTP/1.1 200 OK" the status fills offsets 9 to 11; stopping before offset 12 means it
    // was not a full three-character number.
    auto [ptr, ec] = std::from_chars(raw.data() + 9, raw.data() + 12, answer.status);
    if (ec != std::errc() || ptr != raw.data() + 12)
        return std::nullopt;
    answer.body = raw.substr(headEnd + 4);
    return answer;
}

} // namespace

boost::json::value HttpAnswer::Json() const
{
    boost::system::error_code ec;
    auto value = boost::json::parse(body, ec);
    return ec ? boost::json::value() : value;
}

std::optional<HttpAnswer> PostForm(const std::string& url, const std::string& body, double seconds,
                                   const std::string& token)
{
    auto target = ParseUrl(url);
    if (!target)
        return std::nullopt;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Socket socket;
    if (!socket.Connect(target->port, deadline))
        return std::nullopt;
    // Content-Length counts the bytes of body, which goes out unchanged: callers must form-encode
    // their values.
    const std::string request =
        "POST " + target->path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(target->port) +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
        (token.empty() ? std::string() : "\r\nAuthorization: Bearer " + token) + "\r\nConnection: close\r\n\r\n" + body;
    if (!socket.Send(request, deadline))
        return std::nullopt;
    auto raw = socket.ReceiveAll(deadline);
    if (!raw)
        return std::nullopt;
    return ParseAnswer(*raw);
}

} // namespace E2e
