/*
 * Builds the form POST from its two arguments without sending anything itself.
 */
#include "state/BalanceRequest.h"

#include <utility>

Engine::Http::Request BalanceRequest(std::string url, std::string userId)
{
    Engine::Http::Form form;
    form.Add("userId", std::move(userId));
    return Engine::Http::Request::Post(std::move(url), form);
}
