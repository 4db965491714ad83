#pragma once
// The HTTP client: libcurl's multi interface, driven from the main thread
// by Poll once per frame (the runtime's frame service). Nothing blocks and
// no thread is started. Main thread only.
//
// Every transfer verifies TLS peers and host names against the system store
// plus the extra CA of SetExtraCaFile; follows up to 32 redirects over http
// and https only; is bounded by its request's connect and total time
// limits; and fails as a ProtocolError when the answer's framing is invalid
// (a Content-Length that is not one number in range), instead of handing on
// a body whose end nobody knows.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/http/Transfer.h"

namespace Engine::Http {

class EasyOptions;

class Client {
public:
    Client();
    // Cancels every transfer still running (no callbacks).
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts a transfer; it runs while the caller holds the result.
    std::shared_ptr<Transfer> Start(Request request);
    // Starts a transfer the client holds until it ends and `callback` has
    // run; the result may be dropped or kept to Cancel.
    std::shared_ptr<Transfer> Send(Request request, CompletionCallback callback);

    // Moves every transfer on without blocking and runs the callbacks of
    // those that ended. Calls from inside a callback return at once.
    void Poll();
    // Blocks up to `milliseconds` until some transfer has work (for loops
    // with no frame pacing of their own, and tests). Then call Poll.
    void WaitForActivity(int milliseconds);
    // Transfers started and not yet ended.
    size_t ActiveCount() const { return running.size(); }

private:
    friend class Transfer;

    void Begin(Transfer& transfer);
    // Begin's steps; each records a refused option in `options`.
    void SetTransferOptions(EasyOptions& options, Transfer& transfer);
    void SetBody(EasyOptions& options, Transfer& transfer);
    // A reason the request's headers cannot be sent, or nothing.
    std::optional<std::string> SetHeaders(EasyOptions& options, Transfer& transfer);
    void Finish(Transfer& transfer, int code);
    void Detach(Transfer& transfer);
    void Release(Transfer& transfer);
    void Forget(Transfer& transfer);
    void Owe(Transfer& transfer);
    void RunCallback(const std::shared_ptr<Transfer>& transfer);
    // libcurl's write callback: appends to the body up to its bound.
    static size_t OnData(char* data, size_t size, size_t count, void* user);
    // libcurl's header callback: checks the answer's framing.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user);

    void* multi = nullptr;
    // Every live transfer of this client, so that the client can cut them
    // loose when it goes first. Non-owning: a transfer forgets itself.
    std::unordered_set<Transfer*> transfers;
    // Transfers in libcurl's hands, by easy handle.
    std::unordered_map<void*, Transfer*> running;
    // Transfers of Send, held until their callback ran.
    std::unordered_map<Transfer*, std::shared_ptr<Transfer>> held;
    // Transfers whose callback is owed at the next Poll.
    std::vector<std::weak_ptr<Transfer>> owed;
    bool polling = false;
};

} // namespace Engine::Http
