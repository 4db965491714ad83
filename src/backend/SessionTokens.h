#pragma once
// Player sessions of the web services and the account server. A sign-in
// (the account server's, the web services' password or guest sign-in)
// hands out a session token; every later call that acts on a player sends
// it as
//
//   Authorization: Bearer TOKEN
//   TOKEN = base64url(ID) "." T "." base64url(HMAC-SHA256(key, "zorel-session\n" ID "\n" T))
//
// ID is the web services' numeric player id in decimal, T the expiry in
// whole seconds since the Unix epoch. It is the game socket's credential
// form (SocketCredentials) with its own purpose text, signed with the same
// key: a socket credential, which travels in URLs, never passes as a
// session, nor a session as a socket credential.
//
// The sign-in answers also carry the game socket's credential for the
// player, so the lobby can launch the game as that player the way a host
// application would. Thread-safe (immutable after construction).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "backend/Player.h"
#include "backend/SocketCredentials.h"

namespace Backend {

// What an Authorization header says about its sender.
struct SessionCheck {
    // The player it names; none when the header is missing or not valid.
    std::optional<int64_t> playerId;
    // Why not, for the refusal the client shows.
    std::string problem;
};

class SessionTokens {
public:
    static constexpr const char* kPurpose = "zorel-session";
    static constexpr int64_t kDefaultLifetimeSeconds = 30LL * 24 * 60 * 60;
    // Keys of a sign-in answer's identity object.
    static constexpr const char* kTokenKey = "token";
    static constexpr const char* kTokenExpiresKey = "token_expires";
    static constexpr const char* kSocketTokenKey = "socket_token";
    static constexpr const char* kSocketTokenExpiresKey = "socket_token_expires";

    // `signer` is the game socket's; sessions sign with its key under their
    // own purpose. Socket credentials in the answers last
    // `socketLifetimeSeconds`; with `mintSocket` false the answers carry none
    // (the game socket then takes no credentials).
    SessionTokens(const SocketCredentials& signer, int64_t sessionLifetimeSeconds, bool mintSocket,
                  int64_t socketLifetimeSeconds);

    std::string Mint(int64_t playerId, int64_t nowMs) const;
    // The player of a valid "Bearer TOKEN" header value at `nowMs`.
    SessionCheck Check(std::string_view authorization, int64_t nowMs) const;

    // A sign-in's keys: the session token and its expiry, then the socket keys.
    void AddSignInKeys(boost::json::object& identity, const Player& player, int64_t nowMs) const;
    // A fresh game socket credential for the player ("socket_token", and
    // "socket_token_expires" in seconds since the Unix epoch), when minted.
    void AddSocketKeys(boost::json::object& identity, const Player& player, int64_t nowMs) const;

    // The token of a header value "Bearer TOKEN" (scheme in any case, one
    // or more spaces); none for anything else.
    static std::optional<std::string_view> BearerToken(std::string_view authorization);

private:
    SocketCredentials sessions;
    SocketCredentials sockets;
    int64_t sessionLifetimeSeconds;
    bool mintSocket;
    int64_t socketLifetimeSeconds;
};

} // namespace Backend
