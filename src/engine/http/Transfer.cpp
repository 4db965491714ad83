/*
 * Ties a transfer's end to its client: destroying or cancelling a running transfer detaches it
 * first, and a callback set after the end is owed to a later Poll.
 */
#include "engine/http/Transfer.h"

#include "engine/http/Client.h"

namespace Engine::Http {

Transfer::Transfer(Passkey, Client& owner, Request what) : client(&owner), request(std::move(what)) {}

Transfer::~Transfer()
{
    if (client == nullptr)
        return;
    if (!IsDone())
        client->Detach(*this);
    client->Forget(*this);
}

void Transfer::OnComplete(CompletionCallback completion)
{
    callback = std::move(completion);
    if (IsDone() && callbackPending && callback && client != nullptr)
        client->Owe(*this);
}

void Transfer::Cancel()
{
    // Releasing a Send's hold may drop the last reference to this object.
    auto self = weak_from_this().lock();
    // Cleared before the IsDone check, so cancelling an ended transfer also drops a callback still
    // owed.
    callback = nullptr;
    callbackPending = false;
    if (client == nullptr)
        return;
    if (!IsDone()) {
        client->Detach(*this);
        response.outcome = Outcome::ConnectionError;
        response.error = "cancelled";
    }
    client->Release(*this);
}

} // namespace Engine::Http
