#pragma once
// One HTTP transfer in flight, owned by whoever holds it. Main thread only.
//
// Lifetime: the transfer runs while someone holds it. Dropping the last
// holder before it ends cancels it cleanly (the connection is closed, no
// callback runs). Client::Send holds it until it ends, for fire-and-forget
// use; Client::Start leaves holding to the caller.
//
// A routine waits for it with `co_await Engine::WaitFor(transfer)` (it has
// IsDone); others give a completion callback.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/Request.h"
#include "engine/http/Response.h"

namespace Engine::Http {

class Client;

using CompletionCallback = std::function<void(const Response&)>;

class Transfer : public std::enable_shared_from_this<Transfer> {
    struct Passkey {};

public:
    Transfer(Passkey, Client& client, Request request);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // True once the transfer has ended, in any outcome, cancelled included.
    bool IsDone() const { return response.outcome != Outcome::InProgress; }
    // The answer; complete once IsDone. Valid while the transfer lives.
    const Response& GetResponse() const { return response; }
    const Request& GetRequest() const { return request; }

    // Replaces the callback. It runs once, on the main thread, inside
    // Client::Poll when the transfer ends (at the next Poll when it has ended
    // already); never after Cancel. An exception from it is logged and dropped.
    void OnComplete(CompletionCallback callback);

    // Ends the transfer now with ConnectionError "cancelled"; no callback.
    // A Send's own hold is released. No effect once done.
    void Cancel();

private:
    friend class Client;

    Client* client = nullptr;
    Request request;
    Response response;
    CompletionCallback callback;
    // libcurl's handles for this transfer, owned by the client's code.
    void* easy = nullptr;
    void* headerList = nullptr;
    void* mime = nullptr;
    std::array<char, 256> errorBuffer{};
    bool bodyTooLarge = false;
    // The Content-Length of the answer being read, and why its framing was
    // refused (empty while it is sound).
    std::optional<uint64_t> declaredLength;
    std::string framingError;
    // Set when the transfer ends by itself; cleared once the callback ran.
    bool callbackPending = false;
};

} // namespace Engine::Http
