#pragma once
// Where the client's servers are and the other values that are settings of
// the build rather than launch parameters. Filled once from the command line
// before the first frame; read from the main thread afterwards.

#include <string>
#include <string_view>

struct HostSettings {
    // Each host is "HOST" or "HOST:PORT"; without a port the scheme's port of
    // the endpoint catalogue applies.
    std::string accountHost = "localhost"; // http, 5000
    std::string balanceHost;               // http, 4000; empty = the account host
    std::string webHost = "localhost";     // https, 443
    std::string sellerHost = "localhost";  // https, 443
    std::string caFile;                    // extra trusted CA for https and wss
    // The game socket the lobby's Play launches with when the launch intent
    // names none; empty = the account host on port 3000.
    std::string gameSocketUrl;

    std::string guestEmail = "guest@zorel.invalid";
    std::string supportNumber = "+910000000000";
    std::string downloadLink = "https://localhost/zorel";
    std::string keepaliveUrl; // empty = no keep-alive socket
    std::string coinSellerPackage = "com.zorel.host";

    // "scheme://host:port" of each server, without a trailing slash.
    std::string AccountBase() const;
    std::string BalanceBase() const;
    std::string WebBase() const;
    std::string SellerBase() const;
    // The complete WebSocket URL of the game server (query included).
    std::string GameSocketUrl() const;

    // The settings in use. Main thread.
    static HostSettings& Current();

    // "HOST[:PORT]" with the default port filled in when absent.
    static std::string WithPort(std::string_view host, int defaultPort);
    // True when `host` is HOST or HOST:PORT with a port in 1..65535.
    static bool IsValidHost(std::string_view host);
};
