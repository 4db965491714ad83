/*
 * Keeps the player's session token and socket credential in PlayerPrefs and applies them to
 * outgoing traffic. Keep and KeepSocket write the keys, Forget removes them, and Authorize and
 * SocketUrl read them afresh on each use, so a new sign-in takes effect with the next call. An
 * absent value is represented by a deleted key, and the expiry is stored as decimal text beside
 * the socket token it belongs to.
 */
#include "lobby/net/SessionCredential.h"

#include "engine/base/Values.h"
#include "engine/http/Request.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/HostSettings.h"
#include "state/PrefKeys.h"

namespace LobbyScripts {

using Engine::PlayerPrefs;

namespace {

void SetOrDelete(std::string_view key, const std::string& value)
{
    if (value.empty())
        PlayerPrefs::DeleteKey(key);
    else
        PlayerPrefs::SetString(key, value);
}

// The URL names the server at `base` ("scheme://host:port") itself, not a
// host whose name merely starts the same.
bool IsOn(std::string_view url, const std::string& base)
{
    // With a base ending in ":5000", a URL that goes on with "/auth/login" passes, while one on
    // port 50001 fails because the next character is "1". The length test comes first so that the
    // index stays in range.
    if (!url.starts_with(base))
        return false;
    return url.size() == base.size() || url[base.size()] == '/' || url[base.size()] == '?';
}

} // namespace

void SessionCredential::Keep(const Tokens& tokens)
{
    SetOrDelete(PrefKeys::SessionToken, tokens.token);
    SetOrDelete(PrefKeys::SocketToken, tokens.socket_token);
    // An expiry is kept only together with a socket token and only when positive; otherwise the
    // old one is deleted, so it can never be applied to a different token.
    SetOrDelete(PrefKeys::SocketTokenExpires, tokens.socket_token.empty() || tokens.socket_token_expires <= 0
                                                  ? std::string()
                                                  : std::to_string(tokens.socket_token_expires));
}

void SessionCredential::KeepSocket(const std::string& socketToken, int64_t expiresAt)
{
    if (socketToken.empty())
        return;
    PlayerPrefs::SetString(PrefKeys::SocketToken, socketToken);
    // The session token is left alone here. An unsaid expiry removes the previous one, which
    // belonged to the replaced token.
    SetOrDelete(PrefKeys::SocketTokenExpires, expiresAt > 0 ? std::to_string(expiresAt) : std::string());
}

void SessionCredential::Forget()
{
    PlayerPrefs::DeleteKey(PrefKeys::SessionToken);
    PlayerPrefs::DeleteKey(PrefKeys::SocketToken);
    PlayerPrefs::DeleteKey(PrefKeys::SocketTokenExpires);
}

std::string SessionCredential::Token() { return PlayerPrefs::GetString(PrefKeys::SessionToken); }

std::string SessionCredential::SocketToken() { return PlayerPrefs::GetString(PrefKeys::SocketToken); }

bool SessionCredential::SocketTokenUsable(int64_t nowSeconds, int64_t marginSeconds)
{
    if (SocketToken().empty())
        return false;
    const auto expires = Engine::ParseInt64(PlayerPrefs::GetString(PrefKeys::SocketTokenExpires));
    // With an expiry of 1000 and a margin of 60, the token is usable at 939 but no longer at 940.
    // Stored text that does not parse as a number counts as no expiry.
    return !expires || *expires - marginSeconds > nowSeconds;
}

void SessionCredential::Authorize(Engine::Http::Request& request)
{
    const std::string token = Token();
    if (token.empty())
        return;
    const HostSettings& hosts = HostSettings::Current();
    if (IsOn(request.url, hosts.AccountBase()) || IsOn(request.url, hosts.WebBase()))
        request.SetHeader("Authorization", "Bearer " + token);
}

std::string SessionCredential::SocketUrl(std::string_view socketUrl)
{
    // The query without its "token" parameters; the rest as it was.
    std::string_view fragment;
    // The fragment is cut off first, so a "?" or "&" inside it is not taken for query text and the
    // token lands before the "#". With a kept token T, "play?token=a&x=1&&y=2#f" becomes
    // "play?x=1&y=2&token=T#f".
    if (const size_t hash = socketUrl.find('#'); hash != std::string_view::npos) {
        fragment = socketUrl.substr(hash);
        socketUrl = socketUrl.substr(0, hash);
    }
    std::string url;
    const size_t question = socketUrl.find('?');
    url.append(socketUrl.substr(0, question));
    std::string query;
    if (question != std::string_view::npos) {
        std::string_view rest = socketUrl.substr(question + 1);
        while (!rest.empty()) {
            const size_t amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            // The last pair leaves the rest empty, which ends the loop. Empty pairs are dropped,
            // and a key such as "tokens" is kept because only the exact name matches.
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
            if (pair.empty() || pair == "token" || pair.starts_with("token="))
                continue;
            query.append(query.empty() ? "" : "&").append(pair);
        }
    }
    // Base64url without padding: nothing in it needs escaping in a URL.
    const std::string token = SocketToken();
    if (!token.empty())
        query.append(query.empty() ? "" : "&").append("token=").append(token);
    // The "?" is written only when something follows it: "play?token=a" with no kept credential
    // becomes "play".
    if (!query.empty())
        url.append("?").append(query);
    url.append(fragment);
    return url;
}

} // namespace LobbyScripts
