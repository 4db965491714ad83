#pragma once
// One player as stored: the game's text user id (`userKey`) and the web
// services' numeric id (`id`) name the same row. An account (e-mail and
// password) is a player with `email` set.

#include <cstdint>
#include <string>

namespace Backend {

struct Player {
    int64_t id = 0;
    // The game's user id: the decimal id for accounts and guests, or the
    // text given for a demo player.
    std::string userKey;
    std::string name;
    std::string email;
    std::string phone;
    // Argon2id (libsodium's encoded form); empty for players without login.
    std::string passwordHash;
    int64_t balance = 0;
    int64_t safeBalance = 0;
    int profileId = 0;
    // Picture path under the picture host ("avatar/3.png", "upload/….png").
    std::string picture;
    std::string referId;
    bool isCoinSeller = false;
    std::string storeId;
    std::string gameId;
    int64_t createdAt = 0;
    // Diamonds bought with coins.
    int64_t diamondBalance = 0;
};

} // namespace Backend
