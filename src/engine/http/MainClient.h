#pragma once
// The runtime's HTTP client. Created on first use, polled once per frame as
// the current runtime's frame service (step 5, just before routines resume,
// so a routine waiting on a transfer that ended resumes in that frame), and
// destroyed with that runtime. Main thread only.
//
//   auto transfer = Engine::Http::Start(Engine::Http::Request::Post(url, form));
//   co_await Engine::WaitFor(transfer);
//   if (!transfer->GetResponse().Succeeded()) co_return;

#include <memory>

#include "engine/http/Client.h"

namespace Engine::Http {

// The current runtime's client; nullptr when there is no runtime.
Client* MainClient();

// Start / Send on the current runtime's client (see Client). Without a
// runtime the transfer has already ended with ConnectionError and a log line.
std::shared_ptr<Transfer> Start(Request request);
std::shared_ptr<Transfer> Send(Request request, CompletionCallback callback);

} // namespace Engine::Http
