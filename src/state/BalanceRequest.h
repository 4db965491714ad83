#pragma once
// The balance service's request for a player's coins: the form "userId"
// posted to `<balance base>/auth/login`. The launch screen asks it before
// the game opens, the table when it refreshes its coins; both read the same
// answer.

#include <string>

#include "engine/http/Request.h"

// The request, ready for Engine::Http::Start. `url` is the whole address.
Engine::Http::Request BalanceRequest(std::string url, std::string userId);
