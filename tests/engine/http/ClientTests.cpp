/*
 * Runs the HTTP client against a local TestServer and checks the bytes sent, how endings are
 * classified, when callbacks run, time limits and certificate checks. A transfer moves on while
 * the test polls its Client, so the usual path is Start or Send, then PollUntil or Finish, then a
 * look at the Response and at the requests the server kept. A transfer from Start lives as long as
 * its caller holds it, while one from Send is also held by the client until it ends.
 */
#include "engine/http/Client.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/http/Http.h"
#include "engine/http/TestServer.h"

namespace {

using namespace Engine::Http;
using HttpTest::Received;
using HttpTest::Reply;
using HttpTest::TestServer;

// Well above the sub-second limits set in the time-out test, so there the transfer's own limit
// ends the wait first.
constexpr double kTimeoutSeconds = 10.0;

// Polls like frames do, until `done` holds or the time-out passes.
bool PollUntil(Client& client, const std::function<bool()>& done, double seconds = kTimeoutSeconds)
{
    // The steady clock does not jump when the system time is changed, so the deadline holds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        if (done())
            return true;
        // Sleeps until something happens on a connection instead of spinning. The short bound lets
        // `done` be asked again even when nothing arrives, which matters for conditions about the
        // server.
        client.WaitForActivity(10);
    }
    // The condition may have come true during the last wait, so it is asked once more.
    return done();
}

// Polls until the transfer is over. The reference belongs to the transfer, so the caller must hold
// its pointer while reading. Running out of time marks the test as failed but still returns, and
// the checks after it run too.
const Response& Finish(Client& client, const std::shared_ptr<Transfer>& transfer)
{
    EXPECT_TRUE(PollUntil(client, [&] { return transfer->IsDone(); }));
    return transfer->GetResponse();
}

// The fields of Reply, as used in these tests, are status, body, headers, raw bytes sent in place
// of a built answer, and a flag that holds the connection open without answering. A sixth flag
// makes the server drip its answer. For a GET of /once the body here is "GET /once".
Reply Echo(const Received& request) { return Reply{200, request.method + " " + request.target, {}, {}, false}; }

TEST(HttpClient, SendsExactlyTheRequestItWasGiven)
{
    struct Case {
        const char* name;
        Request request;
        std::string method, target, contentType, body;
    };
    // A space must become %20 and not a plus sign, é becomes its two UTF-8 bytes %C3%A9, and an
    // empty value keeps its name and equals sign.
    Form form;
    form.Add("userId", "a b&c=d/é").Add("second", "");
    Form page;
    page.Add("page", "1");
    TestServer server(Echo);
    const Case cases[] = {
        {"form post", Request::Post(server.Url("/auth/login"), form), "POST", "/auth/login",
         "application/x-www-form-urlencoded", "userId=a%20b%26c%3Dd%2F%C3%A9&second="},
        {"form put with its own content type",
         Request::Put(server.Url("/api/v1/coin-seller-list"), page)
             .SetHeader("Content-Type", "application/x-www-form-urlencoded"),
         "PUT", "/api/v1/coin-seller-list", "application/x-www-form-urlencoded", "page=1"},
        {"json post", Request::PostJson(server.Url("/WebServices/myRank"), R"({"user_id":"7"})"), "POST",
         "/WebServices/myRank", "application/json", R"({"user_id":"7"})"},
        {"get with query", Request::Get(server.Url("/pic.png?a=1&b=%20")), "GET", "/pic.png?a=1&b=%20", "", ""},
    };
    // Counts requests over the whole table, because the server is shared while each case has its
    // own client. Waiting for that count makes sure that back() below is the request of this case.
    size_t sent = 0;
    for (const auto& c : cases) {
        Client client;
        auto transfer = client.Start(c.request);
        const auto& response = Finish(client, transfer);
        ASSERT_EQ(response.outcome, Outcome::Success) << c.name << ": " << response.error;
        EXPECT_EQ(response.status, 200);
        ASSERT_TRUE(server.WaitForRequests(++sent, kTimeoutSeconds));
        auto got = server.Requests().back();
        EXPECT_EQ(got.method, c.method) << c.name;
        // The query has to arrive as written: %20 is neither decoded nor escaped a second time.
        EXPECT_EQ(got.target, c.target) << c.name;
        EXPECT_EQ(got.Header("content-type"), c.contentType) << c.name;
        EXPECT_EQ(got.body, c.body) << c.name;
        // libcurl can add "Expect: 100-continue" to a request with a body and then wait for the
        // server's go-ahead. The client must not send that header.
        EXPECT_EQ(got.Header("expect"), "") << c.name;
    }
    auto requests = server.Requests();
    // A Content-Type given by the caller replaces the body's own, never doubles it.
    EXPECT_EQ(requests[1].Header("content-type").find(','), std::string::npos);
}

TEST(HttpClient, MultipartCarriesFieldsAndFiles)
{
    TestServer server(Echo);
    // The zero byte and the line break inside the data show that a file is carried by its length:
    // code that treated it as a C string would stop after "PNG".
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0, 1, 2, '\r', '\n'};
    Multipart parts;
    parts.AddField("username", "Quenlo").AddFile("avatar", "image.png", "image/png", png);
    Client client;
    auto transfer = client.Start(Request::PostMultipart(server.Url("/uploadImage"), parts));
    ASSERT_EQ(Finish(client, transfer).outcome, Outcome::Success);
    ASSERT_TRUE(server.WaitForRequests(1, kTimeoutSeconds));
    auto got = server.Requests()[0];
    EXPECT_EQ(got.method, "POST");
    auto type = got.Header("content-type");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    // In the body a part starts with two dashes and then the boundary announced in the header.
    auto boundary = "--" + type.substr(prefix.size());
    std::string file(png.begin(), png.end());
    // A part is its headers, an empty line, the content and a line break. A plain field has no
    // Content-Type line, while the file below has one.
    auto expectedField = boundary + "\r\nContent-Disposition: form-data; name=\"username\"\r\n\r\nQuenlo\r\n";
    auto expectedFile = boundary +
                        "\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"image.png\"\r\n"
                        "Content-Type: image/png\r\n\r\n" +
                        file + "\r\n";
    EXPECT_NE(got.body.find(expectedField), std::string::npos) << got.body;
    EXPECT_NE(got.body.find(expectedFile), std::string::npos) << got.body;
    EXPECT_LT(got.body.find(expectedField), got.body.find(expectedFile));
    // Two more dashes after the boundary mark the end of the body; without them a server cannot
    // tell that the last part was complete.
    EXPECT_NE(got.body.find(boundary + "--"), std::string::npos);
}

TEST(HttpClient, AnyHttpStatusIsACompletedTransfer)
{
    TestServer server([](const Received& request) {
        // The path carries the wanted status: "/404" without its slash becomes 404.
        int status = std::stoi(request.target.substr(1));
        return Reply{status, "{\"status\":" + std::to_string(status) + "}", {}, {}, false};
    });
    for (int status : {200, 400, 404, 500}) {
        Client client;
        auto transfer = client.Start(Request::Get(server.Url("/" + std::to_string(status))));
        const auto& response = Finish(client, transfer);
        EXPECT_EQ(response.outcome, Outcome::Success) << status;
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, "{\"status\":" + std::to_string(status) + "}");
        // A 404 is still Outcome::Success, since the exchange itself worked. Callers that care
        // about the status must ask IsHttpError, which starts at 400 inclusive.
        EXPECT_EQ(response.IsHttpError(), status >= 400);
        EXPECT_EQ(response.ErrorText(), status >= 400 ? "HTTP error " + std::to_string(status) : "");
    }
}

// A port bound but not listening refuses connections, and stays ours.
struct RefusingPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    RefusingPort()
    {
        sockaddr_in address{};
        // The port is left at zero, so the kernel picks a free one and getsockname reads it back.
        // If either call fails, `port` stays 0, which the test asserts against.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (::bind(fd, generic, length) == 0 && ::getsockname(fd, generic, &length) == 0)
            port = ntohs(address.sin_port);
    }
    // Owns the descriptor, so a copy of this struct would close it twice.
    ~RefusingPort() { ::close(fd); }
};

TEST(HttpClient, FailuresAreClassified)
{
    RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    TestServer server([](const Received& request) {
        if (request.target == "/garbage")
            return Reply{200, {}, {}, "HELLO THERE\r\n\r\n", false};
        if (request.target == "/gzip")
            return Reply{200, "not gzip at all", {{"Content-Encoding", "gzip"}}, {}, false};
        // The scheme rule has to hold for the target of a redirect as well as for the first URL.
        if (request.target == "/to-file")
            return Reply{302, {}, {{"Location", "file:///etc/passwd"}}, {}, false};
        return Reply{200, std::string(5000, 'x'), {}, {}, false};
    });
    struct Case {
        const char* name;
        Request request;
        Outcome outcome;
    };
    auto small = Request::Get(server.Url("/big"));
    // Paths the handler does not know are answered with 5000 bytes, five times this bound, so the
    // transfer must end as an error and not with a shortened body.
    small.maxResponseBytes = 1000;
    const Case cases[] = {
        {"refused", Request::Get("http://127.0.0.1:" + std::to_string(refusing.port) + "/"), Outcome::ConnectionError},
        {"not a URL", Request::Get("::nonsense"), Outcome::ConnectionError},
        {"scheme other than http", Request::Get("file:///etc/passwd"), Outcome::ProtocolError},
        {"redirect to a file", Request::Get(server.Url("/to-file")), Outcome::ProtocolError},
        {"not HTTP", Request::Get(server.Url("/garbage")), Outcome::ProtocolError},
        {"bad content encoding", Request::Get(server.Url("/gzip")), Outcome::DataProcessingError},
        {"answer over its bound", small, Outcome::DataProcessingError},
        {"header with a line break", Request::Get(server.Url("/h")).SetHeader("X-A", "1\r\nX-Evil: 2"),
         Outcome::DataProcessingError},
    };
    for (const auto& c : cases) {
        Client client;
        auto transfer = client.Start(c.request);
        const auto& response = Finish(client, transfer);
        EXPECT_EQ(response.outcome, c.outcome)
            << c.name << ": " << OutcomeName(response.outcome) << " " << response.error;
        EXPECT_FALSE(response.error.empty()) << c.name;
        // The text "root:" would show that the content of /etc/passwd came back through one of the
        // file cases.
        EXPECT_EQ(response.body.find("root:"), std::string::npos) << c.name;
    }
    // The header with a line break must be refused before anything is sent. Sent as it is, its
    // second line would reach the server as a header of its own.
    for (const auto& got : server.Requests())
        EXPECT_NE(got.target, "/h");
}

TEST(HttpClient, DroppingOrCancellingATransferClosesItsConnection)
{
    // The server holds its answers back, so both transfers are still running when they are dropped
    // or cancelled.
    TestServer server([](const Received&) { return Reply{200, {}, {}, {}, true}; });
    Client client;
    auto dropped = client.Start(Request::Get(server.Url("/hold1")));
    bool called = false;
    auto cancelled = client.Send(Request::Get(server.Url("/hold2")), [&](const Response&) { called = true; });
    // Waits until the server has seen both requests, so that there are two real connections to
    // close.
    ASSERT_TRUE(PollUntil(client, [&] { return server.Requests().size() == 2; }));
    EXPECT_EQ(client.ActiveCount(), 2u);

    // Nobody else holds a transfer from Start, so letting go of the pointer ends it. The one from
    // Send is also held by the client and needs Cancel.
    dropped.reset();
    cancelled->Cancel();
    // Cancel takes effect at once: outcome and error text are there before another Poll.
    EXPECT_TRUE(cancelled->IsDone());
    EXPECT_EQ(cancelled->GetResponse().outcome, Outcome::ConnectionError);
    EXPECT_EQ(cancelled->GetResponse().error, "cancelled");
    EXPECT_EQ(client.ActiveCount(), 0u);
    EXPECT_TRUE(server.WaitForClosed(2, kTimeoutSeconds));
    // Gives the client an occasion to run the callback, which a cancelled transfer must not get.
    client.Poll();
    EXPECT_FALSE(called);
    // The client let go of the cancelled Send: this is the last holder.
    EXPECT_EQ(cancelled.use_count(), 1);
}

TEST(HttpClient, SendRunsItsCallbackOnceAndLetsGo)
{
    TestServer server(Echo);
    Client client;
    int calls = 0;
    std::string body;
    // Keeps only a weak pointer, so the transfer can finish only because the client holds it.
    std::weak_ptr<Transfer> watch = client.Send(Request::Get(server.Url("/once")), [&](const Response& response) {
        ++calls;
        body = response.body;
    });
    ASSERT_TRUE(PollUntil(client, [&] { return calls > 0; }));
    // One more poll after the callback, to show that it does not run again and that the client has
    // released the transfer.
    client.Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(body, "GET /once");
    EXPECT_TRUE(watch.expired());
}

TEST(HttpClient, CallbackGivenAfterTheEndRunsAtTheNextPoll)
{
    TestServer server(Echo);
    Client client;
    auto transfer = client.Start(Request::Get(server.Url("/late")));
    Finish(client, transfer);
    int calls = 0;
    // The transfer is already over, yet OnComplete must not call back from inside itself; the
    // callback waits for Poll. The second poll shows that it runs only once.
    transfer->OnComplete([&](const Response&) { ++calls; });
    EXPECT_EQ(calls, 0);
    client.Poll();
    client.Poll();
    EXPECT_EQ(calls, 1);
}

TEST(HttpClient, AThrowingCallbackIsLoggedAndOthersStillRun)
{
    TestServer server(Echo);
    Engine::LogCapture log;
    Client client;
    int calls = 0;
    // The returned pointer is thrown away here, and the transfer still runs to its end.
    client.Send(Request::Get(server.Url("/a")), [](const Response&) { throw std::runtime_error("boom"); });
    client.Send(Request::Get(server.Url("/b")), [&](const Response&) { ++calls; });
    // The two may finish in either order. Waiting for calls == 1 alone could stop before the
    // throwing callback has run and written its log line.
    ASSERT_TRUE(PollUntil(client, [&] { return calls == 1 && client.ActiveCount() == 0; }));
    EXPECT_TRUE(log.Contains("Exception in HTTP callback: boom"));
}

TEST(HttpClient, ManyConcurrentTransfersAllComplete)
{
    TestServer server(Echo);
    Client client;
    constexpr int kCount = 40;
    std::vector<std::shared_ptr<Transfer>> transfers;
    for (int i = 0; i < kCount; ++i)
        transfers.push_back(client.Start(Request::Get(server.Url("/n" + std::to_string(i)))));
    // Counted before the first poll: a transfer is active from Start on, and 40 at once are taken
    // without refusal.
    EXPECT_EQ(client.ActiveCount(), static_cast<size_t>(kCount));
    ASSERT_TRUE(PollUntil(client, [&] { return client.ActiveCount() == 0; }));
    for (int i = 0; i < kCount; ++i) {
        const auto& response = transfers[static_cast<size_t>(i)]->GetResponse();
        EXPECT_EQ(response.outcome, Outcome::Success) << i << response.error;
        // Each answer names its own path, so answers handed to the wrong transfer would show.
        EXPECT_EQ(response.body, "GET /n" + std::to_string(i));
    }
}

// A listener whose accept queue is full: the kernel drops further SYNs, so
// a connect to it neither completes nor fails until its time limit.
struct UnansweredPort {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    std::vector<int> fillers;
    int port = 0;
    UnansweredPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        // A failure in setting up leaves `port` at 0, which the test checks before it uses the
        // port.
        if (::bind(listener, generic, length) != 0 || ::listen(listener, 0) != 0 ||
            ::getsockname(listener, generic, &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // A backlog of 0 still queues one connection; a few more make sure.
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, because a connect to a full queue would otherwise hang the constructor
            // itself.
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, generic, length);
            // The connections stay open for the life of the struct, so they keep their places in
            // the queue.
            fillers.push_back(fd);
        }
    }
    ~UnansweredPort()
    {
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
    }
};

TEST(HttpClient, EveryTransferIsBoundedInTime)
{
    // The bounds every request starts with: none is unbounded.
    const Request plain = Request::Get("http://127.0.0.1/");
    EXPECT_EQ(plain.connectTimeoutSeconds, Request::kDefaultConnectSeconds);
    EXPECT_EQ(plain.timeoutSeconds, Request::kDefaultTotalSeconds);
    // An upload starts with a total bound of its own, kept apart from the one for plain requests.
    EXPECT_EQ(Request::PostMultipart("http://127.0.0.1/", {}).timeoutSeconds, Request::kDefaultUploadSeconds);

    TestServer server([](const Received& request) {
        // Promises 100000 bytes and lets them trickle, so the connection keeps showing progress. A
        // limit on silence alone would never end it; the total time has to.
        if (request.target == "/drip")
            return Reply{200, {}, {}, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", false, true};
        return Reply{200, {}, {}, {}, true};
    });
    UnansweredPort unanswered;
    ASSERT_NE(unanswered.port, 0);
    struct Case {
        const char* name;
        Request request;
    };
    const Case cases[] = {
        {"a server that never answers", Request::Get(server.Url("/silent")).SetTimeout(0.3)},
        {"a server that drips its answer", Request::Get(server.Url("/drip")).SetTimeout(0.5)},
        // Only the connect bound is short: the total one would take a minute.
        {"a server that is never reached", Request::Get("http://127.0.0.1:" + std::to_string(unanswered.port) + "/")
                                               .SetConnectTimeout(0.3)
                                               .SetTimeout(60)},
    };
    for (const auto& c : cases) {
        Client client;
        auto transfer = client.Start(c.request);
        const auto& response = Finish(client, transfer);
        EXPECT_EQ(response.outcome, Outcome::ConnectionError) << c.name << ": " << response.error;
        // Leaves out the first letter so that both "Timeout" and "timeout" match.
        EXPECT_NE(response.error.find("imeout"), std::string::npos) << c.name << ": " << response.error;
        EXPECT_NE(response.code, 0) << c.name;
    }
}

TEST(HttpClient, AnAnswerWhoseFramingCannotBeTrustedIsAFailedTransfer)
{
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        Outcome outcome;
    };
    // A bad length is a ProtocolError, while 9000000000000 is a sound number that is merely too
    // large for the client, hence DataProcessingError. Ten bytes promised and two delivered count
    // as a lost connection. Blanks around the number and the case of the name do not matter. The
    // same length in two headers is accepted, but the list "2, 2" in one header is not.
    const Case cases[] = {
        {"a length past 64 bits", "Content-Length: 99999999999999999999", "{}", Outcome::ProtocolError},
        {"a negative length", "Content-Length: -1", "{}", Outcome::ProtocolError},
        {"a length that is not a number", "Content-Length: 1e3", "{}", Outcome::ProtocolError},
        {"an empty length", "Content-Length: ", "{}", Outcome::ProtocolError},
        {"two lengths", "Content-Length: 2\r\nContent-Length: 3", "{}", Outcome::ProtocolError},
        {"a list of lengths", "Content-Length: 2, 2", "{}", Outcome::ProtocolError},
        {"a length past the answer's bound", "Content-Length: 9000000000000", "{}", Outcome::DataProcessingError},
        {"a body shorter than its length", "Content-Length: 10", "{}", Outcome::ConnectionError},
        {"a sound length", "content-length:  2 ", "{}", Outcome::Success},
        {"the same length twice", "Content-Length: 2\r\nContent-Length: 2", "{}", Outcome::Success},
    };
    for (const auto& c : cases) {
        // Holds `c` by reference, which works because the server ends with the same turn of the
        // loop. The head is sent raw, so a malformed length reaches the client unchanged, and
        // "Connection: close" announces that the connection ends after the body.
        TestServer server([&c](const Received&) {
            return Reply{200, {}, {}, "HTTP/1.1 200 OK\r\n" + c.head + "\r\nConnection: close\r\n\r\n" + c.body, false};
        });
        Client client;
        auto transfer = client.Start(Request::Get(server.Url("/balance")));
        const auto& response = Finish(client, transfer);
        EXPECT_EQ(response.outcome, c.outcome)
            << c.name << ": " << OutcomeName(response.outcome) << " " << response.error;
        EXPECT_EQ(response.Succeeded(), c.outcome == Outcome::Success) << c.name;
        // The message has to name the header, so that a refused length can be told from other
        // protocol errors.
        if (c.outcome == Outcome::ProtocolError) {
            EXPECT_NE(response.error.find("Content-Length"), std::string::npos) << c.name << ": " << response.error;
        }
        if (c.outcome == Outcome::Success) {
            EXPECT_EQ(response.body, "{}") << c.name;
        }
    }
}

TEST(HttpClient, AnOptionLibcurlRefusesFailsTheRequestByName)
{
    // libcurl refuses strings past its input limit (8 MB): the request must
    // fail naming the option, never run without it.
    Client client;
    // The option is refused while the request is being set up, so no server has to listen on this
    // address.
    auto transfer = client.Start(Request::Get("http://127.0.0.1/" + std::string(9 * 1024 * 1024, 'a')));
    const auto& response = Finish(client, transfer);
    EXPECT_EQ(response.outcome, Outcome::ConnectionError);
    EXPECT_NE(response.error.find("CURLOPT_URL"), std::string::npos) << response.error;
}

TEST(HttpClient, ClosingTheClientEndsItsTransfers)
{
    TestServer server([](const Received&) { return Reply{200, {}, {}, {}, true}; });
    std::shared_ptr<Transfer> transfer;
    {
        // The inner scope destroys the client while the transfer is still waiting and the test
        // still holds its pointer.
        Client client;
        transfer = client.Start(Request::Get(server.Url("/hold")));
        ASSERT_TRUE(PollUntil(client, [&] { return server.Requests().size() == 1; }));
    }
    EXPECT_TRUE(transfer->IsDone());
    EXPECT_EQ(transfer->GetResponse().outcome, Outcome::ConnectionError);
    // The transfer has outlived its client, so neither call may reach back to it.
    transfer->OnComplete([](const Response&) {});
    transfer->Cancel();
    EXPECT_TRUE(server.WaitForClosed(1, kTimeoutSeconds));
}

// Makes a set of certificates in a directory of its own for each test and offers a one-line
// request that reports only the outcome.
class HttpsClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = std::filesystem::path(::testing::TempDir()) / "zorel-https";
        std::filesystem::create_directories(directory);
        certificates = HttpTest::TestCertificates::Make(directory.string(), "IP:127.0.0.1");
    }
    void TearDown() override
    {
        // The extra CA applies to clients across the process, so it is cleared here, or later
        // tests would go on trusting it.
        SetExtraCaFile("");
        std::filesystem::remove_all(directory);
    }
    // Uses a new client per call, so no open connection from an earlier request can hide a change
    // of the CA. The outcome is returned by value, as the transfer ends with this function.
    Outcome Get(const std::string& url)
    {
        Client client;
        auto transfer = client.Start(Request::Get(url));
        return Finish(client, transfer).outcome;
    }
    std::filesystem::path directory;
    HttpTest::TestCertificates certificates;
};

TEST_F(HttpsClient, VerifiesAgainstTheExtraCaAndNothingLess)
{
    TestServer server(Echo, &certificates);
    // The certificate comes from a CA that nobody has added yet, so the connection must fail.
    EXPECT_EQ(Get(server.Url("/")), Outcome::ConnectionError);

    std::string error;
    ASSERT_TRUE(SetExtraCaFile(certificates.caFile, &error)) << error;
    EXPECT_NE(TrustedCaBundle().find("-----BEGIN CERTIFICATE-----"), std::string::npos);
    EXPECT_EQ(Get(server.Url("/")), Outcome::Success);
    // Trusted CA, wrong name: the host check stays on.
    EXPECT_EQ(Get("https://localhost:" + std::to_string(server.Port()) + "/"), Outcome::ConnectionError);

    // A file that cannot be read must report an error and leave the earlier CA in force, which the
    // next successful request shows.
    EXPECT_FALSE(SetExtraCaFile((directory / "missing.pem").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Get(server.Url("/")), Outcome::Success);
    ASSERT_TRUE(SetExtraCaFile(""));
    // With the extra CA gone, the same server is refused again.
    EXPECT_EQ(Get(server.Url("/")), Outcome::ConnectionError);
}

TEST(HttpEscape, EncodesAllButUnreservedCharacters)
{
    struct Case {
        std::string text, expected;
    };
    // Escaping works on bytes: é gives two escapes, and a percent sign in the input is itself
    // escaped to %25. The row with the zero byte passes a length, because a plain literal would
    // end at that byte and test an empty string.
    const Case cases[] = {
        {"abcXYZ019-_.~", "abcXYZ019-_.~"},
        {"a b", "a%20b"},
        {"a+b&c=d?e/f#g%", "a%2Bb%26c%3Dd%3Fe%2Ff%23g%25"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\n", 2), "%00%0A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Escape(c.text), c.expected) << c.text;
}

} // namespace
