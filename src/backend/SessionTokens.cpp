/*
 * Mints session tokens for sign-ins and turns an Authorization header back into a player id. Two
 * signers are held: sessions, bound to kPurpose, signs the numeric player id, and sockets signs
 * the player's userKey. Check takes the token out with BearerToken, has sessions verify it and
 * then parses the id; a refusal fills problem and leaves playerId empty.
 */
#include "backend/SessionTokens.h"

#include <algorithm>

#include "backend/Validation.h"

namespace Backend {

namespace {

constexpr std::string_view kNoSession = "Sign in to do this: the request carries no session";

// Folds only A to Z, so the result does not depend on the locale.
bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

SessionTokens::SessionTokens(const SocketCredentials& signer, int64_t sessionLifetimeSeconds_, bool mintSocket_,
                             int64_t socketLifetimeSeconds_)
    : sessions(signer.ForPurpose(kPurpose)), sockets(signer), sessionLifetimeSeconds(sessionLifetimeSeconds_),
      mintSocket(mintSocket_), socketLifetimeSeconds(socketLifetimeSeconds_)
{}

std::string SessionTokens::Mint(int64_t playerId, int64_t nowMs) const
{
    return sessions.Mint(std::to_string(playerId), nowMs, sessionLifetimeSeconds);
}

// For "bearer  abc " it answers "abc". The view points into the text behind authorization, which
// must outlive it.
std::optional<std::string_view> SessionTokens::BearerToken(std::string_view authorization)
{
    constexpr std::string_view scheme = "Bearer";
    // The length test comes first, so the character after the scheme exists when it is read.
    if (authorization.size() <= scheme.size() || !SameLetters(authorization.substr(0, scheme.size()), scheme) ||
        authorization[scheme.size()] != ' ')
        return std::nullopt;
    std::string_view token = authorization.substr(scheme.size());
    // When only spaces follow the scheme, find_first_not_of gives npos; min cuts that to the size,
    // leaving an empty token.
    token.remove_prefix(std::min(token.find_first_not_of(' '), token.size()));
    while (!token.empty() && token.back() == ' ')
        token.remove_suffix(1);
    if (token.empty())
        return std::nullopt;
    return token;
}

SessionCheck SessionTokens::Check(std::string_view authorization, int64_t nowMs) const
{
    SessionCheck check;
    if (authorization.empty()) {
        check.problem = kNoSession;
        return check;
    }
    const auto token = BearerToken(authorization);
    const CredentialVerdict verdict = token ? sessions.Verify(*token, nowMs) : CredentialVerdict{};
    switch (verdict.check) {
    case CredentialCheck::Valid: break;
    case CredentialCheck::Expired: check.problem = "Your session has expired; sign in again"; return check;
    case CredentialCheck::Malformed:
    case CredentialCheck::Forged: check.problem = "Your session is not valid here; sign in again"; return check;
    }
    // Only this server mints them, always from a decimal id; anything else
    // under a good signature would be a fault, and is refused as one.
    if (!Validation::IsDigits(verdict.userId, 1, 15) || verdict.userId.front() == '0') {
        check.problem = "Your session is not valid here; sign in again";
        return check;
    }
    // Numbers of at most 15 digits fit an int64_t, so stoll does not overflow.
    check.playerId = std::stoll(verdict.userId);
    return check;
}

void SessionTokens::AddSignInKeys(boost::json::object& identity, const Player& player, int64_t nowMs) const
{
    identity[kTokenKey] = Mint(player.id, nowMs);
    // The announced expiry is worked out here, not read from the token: nowMs 1700000500 and a
    // lifetime of 3600 give 1703600. A lifetime below 1 counts as 1 second.
    identity[kTokenExpiresKey] = nowMs / 1000 + std::max<int64_t>(sessionLifetimeSeconds, 1);
    AddSocketKeys(identity, player, nowMs);
}

void SessionTokens::AddSocketKeys(boost::json::object& identity, const Player& player, int64_t nowMs) const
{
    if (!mintSocket)
        return;
    identity[kSocketTokenKey] = sockets.Mint(player.userKey, nowMs, socketLifetimeSeconds);
    identity[kSocketTokenExpiresKey] = nowMs / 1000 + std::max<int64_t>(socketLifetimeSeconds, 1);
}

} // namespace Backend
