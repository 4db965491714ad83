#include "engine/http/MainClient.h"

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"

namespace Engine::Http {

namespace {

// The frame service owns the client, so the client dies with its runtime;
// this weak pointer only finds it, and expires with it (a later runtime at
// the same address gets a client of its own).
struct Binding {
    Runtime* runtime = nullptr;
    std::weak_ptr<Client> client;
};

Binding& CurrentBinding()
{
    static Binding binding;
    return binding;
}

std::shared_ptr<Transfer> Refused(Request request)
{
    Log::Line("HTTP request without a runtime: " + request.url);
    static Client offline;
    auto transfer = offline.Start(std::move(request));
    transfer->Cancel();
    return transfer;
}

} // namespace

Client* MainClient()
{
    AssertMainThread();
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr)
        return nullptr;
    auto& binding = CurrentBinding();
    auto client = binding.client.lock();
    if (!client || binding.runtime != runtime) {
        client = std::make_shared<Client>();
        runtime->AddFrameService([owned = client] { owned->Poll(); });
        binding = {runtime, client};
    }
    return client.get();
}

std::shared_ptr<Transfer> Start(Request request)
{
    Client* client = MainClient();
    return client != nullptr ? client->Start(std::move(request)) : Refused(std::move(request));
}

std::shared_ptr<Transfer> Send(Request request, CompletionCallback callback)
{
    Client* client = MainClient();
    return client != nullptr ? client->Send(std::move(request), std::move(callback)) : Refused(std::move(request));
}

} // namespace Engine::Http
