#pragma once
// The web services (HTTPS): JSON calls under "/dralo_game/WebServices/" and
// "/dralo_game_new/WebServices/" answered in the {"response":{status,
// message, data}} envelope (ranks, safe locker, coin credit, diamonds,
// profile, the older sign-ins), the coin purchase page with its pay button,
// the coin-seller directory and the hosted pictures. A body that is not
// JSON, lacks a field or has one of the wrong type is answered with HTTP
// 400 and changes nothing. Any server thread.

#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "backend/Clocks.h"
#include "backend/Database.h"
#include "backend/HttpMessage.h"
#include "backend/LoginThrottle.h"
#include "backend/PlayerStore.h"
#include "backend/SessionTokens.h"
#include "backend/ShopStore.h"

namespace Backend {

class RequestFields;

struct WebServiceOptions {
    // The hosted pictures: "<folder>/avatar/3.png" and the like.
    std::string pictureFolder;
    // Prefix of picture addresses ("https://127.0.0.1:P/pictures/").
    std::string pictureBase;
    // Coins of a guest's first visit.
    int64_t startingBalance = 10000;
    // The largest coin order the payment page takes.
    int64_t maxOrder = 1'000'000;
    // With sessions, every JSON call but the two sign-ins needs the
    // caller's session and acts only on its player; the sign-ins hand them
    // out. None (development): a call acts on the player its body names.
    const SessionTokens* sessions = nullptr;
};

class WebService {
public:
    WebService(Database& database, WebServiceOptions options, WallClock wall = {});

    // Answers one request; never throws out (the server answers 500 then).
    HttpResponse Handle(const HttpRequest& request);
    // Every request of these services is small.
    static size_t BodyLimit(std::string_view method, std::string_view path);

private:
    // Who sends a call: the player of its session; none when sessions are off.
    struct Caller {
        std::optional<int64_t> playerId;
    };
    using JsonHandler = HttpResponse (WebService::*)(RequestFields&, const Caller&);
    HttpResponse Json(const HttpRequest& request, JsonHandler handler, bool needsSession);

    HttpResponse Rank(RequestFields& fields, const Caller& caller);
    HttpResponse Safe(RequestFields& fields, const Caller& caller);
    HttpResponse AddChips(RequestFields& fields, const Caller& caller);
    HttpResponse DiamondRequest(RequestFields& fields, const Caller& caller);
    HttpResponse DiamondOfferCheck(RequestFields& fields, const Caller& caller);
    HttpResponse DiamondOffers(RequestFields& fields, const Caller& caller);
    // Spends coins on a diamond pack, once per purchase id.
    HttpResponse BuyDiamond(RequestFields& fields, const Caller& caller);
    HttpResponse UpdateProfile(RequestFields& fields, const Caller& caller);
    HttpResponse LoginPassword(const HttpRequest& request);
    HttpResponse GuestLogin(RequestFields& fields, const Caller& caller);
    // The player's details as a sign-in gives them, for a client that
    // comes back with a stored identity, with a fresh socket credential.
    HttpResponse Profile(RequestFields& fields, const Caller& caller);

    HttpResponse PaymentPage(const HttpRequest& request);
    HttpResponse Pay(const HttpRequest& request);
    HttpResponse CoinSellers(const HttpRequest& request);
    HttpResponse Picture(const HttpRequest& request);

    // The player named by `user_id` (decimal text); none for an unknown id.
    std::optional<Player> PlayerOf(const std::optional<int64_t>& userId);
    // The player a call acts on: the caller's, when the body names no other
    // (`named`); without sessions the one the body names. None, and
    // `refusal` set, otherwise.
    std::optional<Player> PlayerFor(const std::optional<int64_t>& named, const Caller& caller, HttpResponse& refusal);
    // The same once the body's fields are read: a field's problem is the
    // refusal then.
    std::optional<Player> PlayerFor(const RequestFields& fields, const std::optional<int64_t>& named,
                                    const Caller& caller, HttpResponse& refusal);
    boost::json::object SellerEntry(const Player& seller) const;
    // The keys a sign-in answer carries beyond the catalogue's: the game's
    // user id, the safe and the picture address.
    void AddPlayerExtras(boost::json::object& data, const Player& player) const;
    // What sign-in and the profile answer of a player.
    boost::json::object PlayerData(const Player& player) const;

    PlayerStore players;
    ShopStore shop;
    WebServiceOptions options;
    WallClock wall;
    LoginThrottle throttle;
};

} // namespace Backend
