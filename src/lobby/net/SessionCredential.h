#pragma once
// The signed-in player's credentials, as the sign-in answers hand them out:
// the session token that every web-services and account call carries as
// "Authorization: Bearer TOKEN", and the game socket's credential that the
// lobby's Play puts into the socket URL (query parameter "token"), so the
// game plays as this player. Both are secrets: kept in the preference store
// under keys the state dump masks (PrefKeys::IsSecret), never logged, and
// forgotten with the player at log-out. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::Http {
struct Request;
}

namespace LobbyScripts {

class SessionCredential {
public:
    // The keys of a sign-in answer's identity object that carry them.
    struct Tokens {
        std::string token;
        std::string socket_token;
        // Seconds since the Unix epoch; 0 = not said.
        int64_t socket_token_expires = 0;
    };

    // Keeps a sign-in's tokens (an empty one forgets what was kept).
    static void Keep(const Tokens& tokens);
    // Keeps a fresh socket credential (a profile answer's); an empty one is ignored.
    static void KeepSocket(const std::string& socketToken, int64_t expiresAt);
    static void Forget();

    static std::string Token();
    static std::string SocketToken();
    // True when a socket credential is kept that is still good `marginSeconds`
    // after `nowSeconds` (one whose expiry was not said counts as good).
    static bool SocketTokenUsable(int64_t nowSeconds, int64_t marginSeconds);

    // Adds the session header to `request` when a session is kept and the
    // request goes to the account server or the web services (never to
    // another host).
    static void Authorize(Engine::Http::Request& request);
    // `socketUrl` without any "token" query parameter it carries (a host's
    // credential for its own player), then with this player's socket
    // credential when one is kept.
    static std::string SocketUrl(std::string_view socketUrl);
};

} // namespace LobbyScripts
