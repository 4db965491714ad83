/*
 * Turns the configured hosts into base URLs, filling in a default port where none is given. The
 * balance and game socket addresses fall back to the account host when their own setting is empty.
 * URLs are built anew on each call, so a changed field shows in the next one.
 */
#include "state/HostSettings.h"

#include "engine/base/Values.h"

std::string HostSettings::WithPort(std::string_view host, int defaultPort)
{
    // A bracketed IPv6 literal carries colons of its own.
    auto closing = host.rfind(']');
    // Only a colon after the last bracket starts a port: "[::1]" becomes "[::1]:5000" with default
    // 5000, while "[::1]:80" stays as it is.
    auto colon = host.rfind(':');
    bool hasPort = colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing);
    if (hasPort)
        return std::string(host);
    return std::string(host) + ":" + std::to_string(defaultPort);
}

bool HostSettings::IsValidHost(std::string_view host)
{
    if (host.empty())
        return false;
    for (char c : host) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and get refused as
        // control characters.
        auto u = static_cast<unsigned char>(c);
        // Nothing that could end the authority part of a URL.
        if (u <= ' ' || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\')
            return false;
    }
    auto closing = host.rfind(']');
    auto colon = host.rfind(':');
    if (colon == std::string_view::npos || (closing != std::string_view::npos && colon < closing))
        return true;
    auto port = Engine::ParseInt32(host.substr(colon + 1));
    // A colon at position 0 means there is no host name, and signs or spaces are refused whatever
    // the number parser allows.
    return colon > 0 && port && *port >= 1 && *port <= 65535 &&
           host.substr(colon + 1).find_first_of("+- ") == std::string_view::npos;
}

std::string HostSettings::AccountBase() const { return "http://" + WithPort(accountHost, 5000); }

namespace {

// The host part of "HOST[:PORT]".
std::string WithoutPort(std::string host)
{
    auto closing = host.rfind(']');
    auto colon = host.rfind(':');
    if (colon != std::string::npos && (closing == std::string::npos || colon > closing))
        host.resize(colon);
    return host;
}

} // namespace

std::string HostSettings::BalanceBase() const
{
    if (!balanceHost.empty())
        return "http://" + WithPort(balanceHost, 4000);
    // The balance service runs on the account server's host, on its own port.
    return "http://" + WithoutPort(accountHost) + ":4000";
}

std::string HostSettings::GameSocketUrl() const
{
    // A configured URL is returned untouched, so it must already carry its path and query.
    if (!gameSocketUrl.empty())
        return gameSocketUrl;
    return "ws://" + WithoutPort(accountHost) + ":3000/socket.io/?EIO=3&transport=websocket";
}

std::string HostSettings::WebBase() const { return "https://" + WithPort(webHost, 443); }
std::string HostSettings::SellerBase() const { return "https://" + WithPort(sellerHost, 443); }

HostSettings& HostSettings::Current()
{
    // Built with the defaults on the first call; callers share this one object by reference.
    static HostSettings settings;
    return settings;
}
