#pragma once
// The balance service (plain HTTP): POST "/auth/login" with the form field
// `userId` answers the player's balance and ids, or status 400 with a
// message for a player it does not know. Any server thread.

#include <string_view>

#include "backend/Database.h"
#include "backend/HttpMessage.h"
#include "backend/PlayerStore.h"

namespace Backend {

class BalanceService {
public:
    explicit BalanceService(Database& database) : players(database) {}

    // Answers one request; never throws.
    HttpResponse Handle(const HttpRequest& request);
    // The largest body taken: the form holds one short field.
    static size_t BodyLimit(std::string_view method, std::string_view path);

private:
    PlayerStore players;
};

} // namespace Backend
