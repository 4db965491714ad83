/*
 * Answers the game's web requests: JSON services, an HTML payment page, a seller list and
 * pictures. Handle picks the route; table routes go through Json, which settles the session and
 * parses the body before the handler runs. Handlers read their fields first, test fields.Ok(), and
 * only then dereference the values, while PlayerFor decides whose account is meant. Buying coins
 * spans three requests: PaymentPage opens an order, Pay marks it paid, and AddChips credits it.
 * Both stores work on the one database given to the constructor, and times come from the wall
 * clock held there.
 */
#include "backend/WebService.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <string>

#include <boost/json/array.hpp>

#include "backend/Credentials.h"
#include "backend/FormData.h"
#include "backend/HttpAnswers.h"
#include "backend/Pictures.h"
#include "backend/RequestFields.h"
#include "backend/SecureFile.h"
#include "backend/Validation.h"

namespace Backend {

namespace {

constexpr size_t kBodyLimit = 16 * 1024;
// Upper bound for ids read from requests; being below 2^53, such an id also survives a JSON reader
// that keeps numbers as doubles.
constexpr int64_t kMaxId = 999'999'999'999'999;
constexpr int kRankRows = 20;
constexpr int kSellersPerPage = 20;

// The price is text because DiamondOffers sends it as it stands; BuyDiamond turns it into a number
// when coins are taken.
struct DiamondPack {
    int id;
    const char* price;
    int quantity;
};
// Price in lobby coins and diamonds per pack.
constexpr std::array<DiamondPack, Pictures::kDiamondCount> kPacks = {{
    {1, "99", 10},
    {2, "499", 55},
    {3, "999", 115},
    {4, "4999", 600},
}};

// For requests that are malformed in themselves, answered with status 400. Refusals of a
// well-formed request go through No instead.
HttpResponse Invalid(const std::string& problem)
{
    return HttpAnswers::Envelope(false, problem, boost::json::object(), 400);
}

// A call without a valid session: nothing was read or changed.
HttpResponse NoSession(const std::string& message)
{
    HttpResponse response = HttpAnswers::Envelope(false, message, boost::json::object(), 401);
    // HTTP requires a 401 answer to name the scheme the client should authenticate with.
    response.headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

// A refusal under the game's rules: the envelope says false, but the HTTP status stays at
// Envelope's default. The data often still carries current balances, so the client can correct
// what it shows.
HttpResponse No(const std::string& message, boost::json::value data = boost::json::object())
{
    return HttpAnswers::Envelope(false, message, std::move(data));
}

HttpResponse Yes(const std::string& message, boost::json::value data = boost::json::object())
{
    return HttpAnswers::Envelope(true, message, std::move(data));
}

// Formats milliseconds since 1970 as UTC with three decimals. Adding 1000 and dropping the first
// digit keeps leading zeros: 1007 gives second 1 and "1007", hence "1970-01-01T00:00:01.007Z".
std::string IsoTime(int64_t unixMs)
{
    const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text, length) + "." + std::to_string(1000 + unixMs % 1000).substr(1) + "Z";
}

// The title is escaped here but the body is inserted as it is, so callers must escape any outside
// text they put into the body.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           Validation::EscapeHtml(title) +
           "</title><style>body{font-family:sans-serif;margin:2em;background:#fff8e7;color:#5a3a22;text-align:center}"
           "button{font-size:1.4em;padding:.7em 2em;border-radius:.7em;border:0;background:#22c55e;color:#fff}"
           ".amount{font-size:2em;font-weight:bold}</style></head><body><h1>" +
           Validation::EscapeHtml(title) + "</h1>" + body + "</body></html>";
}

boost::json::object SafeData(int64_t balance, int64_t safe)
{
    boost::json::object data;
    data["chip_balance"] = balance;
    data["safe_balance"] = safe;
    return data;
}

} // namespace

// An empty wall_ selects the real clock; passing one lets the caller control every time this class
// uses.
WebService::WebService(Database& database, WebServiceOptions options_, WallClock wall_)
    : players(database), shop(database), options(std::move(options_)),
      wall(wall_ ? std::move(wall_) : WallClock(RealWallMs))
{}

// One limit applies whatever the two arguments are, since both are ignored.
size_t WebService::BodyLimit(std::string_view, std::string_view) { return kBodyLimit; }

// The path is matched before the method, so a known path with the wrong method gets an answer
// naming the allowed one, and only an unknown path gets NotFound. Table paths must match in full;
// pictures are matched by prefix.
HttpResponse WebService::Handle(const HttpRequest& request)
{
    struct Route {
        std::string_view path;
        JsonHandler handler;
        // Defaults to true, so a new row demands a session unless it opts out. GuestLogin does,
        // because it is one of the ways to obtain sign-in keys.
        bool needsSession = true;
    };
    // Two paths end in AddDiamond and differ only in the folder, yet they lead to different
    // handlers. The array size has to grow with the rows; a row too many does not compile, and a
    // row too few would leave an entry with an empty path and a null handler.
    static const std::array<Route, 10> routes = {{
        {"/dralo_game/WebServices/myRank", &WebService::Rank},
        {"/dralo_game/WebServices/safeLocker", &WebService::Safe},
        {"/dralo_game/WebServices/AddChips", &WebService::AddChips},
        {"/dralo_game/WebServices/AddDiamond", &WebService::DiamondRequest},
        {"/dralo_game_new/WebServices/AddDiamond", &WebService::DiamondOfferCheck},
        {"/dralo_game_new/WebServices/DiamondOfferDatails", &WebService::DiamondOffers},
        {"/dralo_game_new/WebServices/BuyDiamond", &WebService::BuyDiamond},
        {"/dralo_game/WebServices/updateProfile", &WebService::UpdateProfile},
        {"/dralo_game/WebServices/Guestlogin", &WebService::GuestLogin, false},
        {"/dralo_game/WebServices/profile", &WebService::Profile},
    }};
    for (const auto& route : routes) {
        if (route.path == request.path)
            return request.method == "POST" ? Json(request, route.handler, route.needsSession)
                                            : HttpAnswers::MethodNotAllowed("POST");
    }
    // Wrong passwords also count by the client's address.
    if (request.path == "/dralo_game/WebServices/loginPassword")
        return request.method == "POST" ? LoginPassword(request) : HttpAnswers::MethodNotAllowed("POST");
    if (request.path == "/dralo_game/Home/addMoney")
        return request.method == "GET" ? PaymentPage(request) : HttpAnswers::MethodNotAllowed("GET");
    if (request.path == "/dralo_game/Home/pay")
        return request.method == "POST" ? Pay(request) : HttpAnswers::MethodNotAllowed("POST");
    if (request.path == "/api/v1/coin-seller-list")
        return request.method == "PUT" ? CoinSellers(request) : HttpAnswers::MethodNotAllowed("PUT");
    if (request.path.starts_with("/pictures/"))
        return request.method == "GET" ? Picture(request) : HttpAnswers::MethodNotAllowed("GET");
    return HttpAnswers::NotFound();
}

// Common entry for the table routes: session, then body, then handler. A caller without a valid
// session therefore gets 401 even when the body is broken too.
HttpResponse WebService::Json(const HttpRequest& request, JsonHandler handler, bool needsSession)
{
    Caller caller;
    // When no session service is configured, caller.playerId stays empty and PlayerFor falls back
    // to the id named in the body.
    if (needsSession && options.sessions) {
        // Checked before the body is read: without a session nothing of it counts.
        SessionCheck check = options.sessions->Check(request.authorization, wall());
        if (!check.playerId)
            return NoSession(check.problem);
        caller.playerId = check.playerId;
    }
    std::string problem;
    auto body = RequestFields::ParseObject(request.body, &problem);
    if (!body)
        return Invalid(problem);
    // The handler receives fields by reference, so both fields and the parsed body live here until
    // it has returned.
    RequestFields fields(*body);
    return (this->*handler)(fields, caller);
}

// Returns the player the request acts for, or none with refusal filled in; on success refusal is
// left alone. With a session the session's id decides, and the body may only repeat it: session 42
// with user_id 42 or none named goes on, with user_id 43 it ends in 403.
std::optional<Player> WebService::PlayerFor(const std::optional<int64_t>& named, const Caller& caller,
                                            HttpResponse& refusal)
{
    if (!caller.playerId) {
        auto player = PlayerOf(named);
        if (!player)
            refusal = No("Unknown player");
        return player;
    }
    // A body that names someone else is a client fault or an attempt:
    // refused rather than quietly redirected, so nothing moves either way.
    if (named && *named != *caller.playerId) {
        refusal = HttpAnswers::Envelope(false, "This request names another player than the one signed in",
                                        boost::json::object(), 403);
        return std::nullopt;
    }
    // A session can outlast its player's record, and 401 tells the client to sign in again.
    auto player = players.ById(*caller.playerId);
    if (!player)
        refusal = NoSession("Your player is not known here any more; sign in again");
    return player;
}

// Variant for handlers that have no further field checks of their own. Bad fields are reported
// first, so a malformed request gets 400 before any player is looked up.
std::optional<Player> WebService::PlayerFor(const RequestFields& fields, const std::optional<int64_t>& named,
                                            const Caller& caller, HttpResponse& refusal)
{
    if (!fields.Ok()) {
        refusal = Invalid(fields.Problem());
        return std::nullopt;
    }
    return PlayerFor(named, caller, refusal);
}

// The field readers accept 0 as an id, but it never names a player, so it is treated like a
// missing id without asking the database.
std::optional<Player> WebService::PlayerOf(const std::optional<int64_t>& userId)
{
    if (!userId || *userId <= 0)
        return std::nullopt;
    return players.ById(*userId);
}

// Fields that PlayerData and GuestLogin have in common. Here userId carries the player's userKey,
// while user_id elsewhere in the same object is the numeric id.
void WebService::AddPlayerExtras(boost::json::object& data, const Player& player) const
{
    data["userId"] = player.userKey;
    data["safe_balance"] = player.safeBalance;
    // Without a picture the field is an empty string, not the bare base address, which would lead
    // to no image.
    data["profile_pic"] = player.picture.empty() ? std::string() : options.pictureBase + player.picture;
}

// Used for password sign-in and the profile. GuestLogin builds its own object because it sends id
// as text and leaves out the phone number.
boost::json::object WebService::PlayerData(const Player& player) const
{
    boost::json::object data;
    data["id"] = player.id;
    data["user_id"] = player.id;
    data["name"] = player.name;
    data["chip_balance"] = player.balance;
    data["profile_id"] = player.profileId;
    data["refer_id"] = player.referId;
    data["mobile_number"] = player.phone;
    AddPlayerExtras(data, player);
    return data;
}

// ---- JSON services ---------------------------------------------------------------

HttpResponse WebService::Rank(RequestFields& fields, const Caller& /*caller*/)
{
    // The id is only checked for form; the ranking is the same for whoever asks.
    fields.WholeText("user_id", 0, kMaxId);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    boost::json::array rows;
    int rank = 0;
    for (const auto& player : players.Richest(kRankRows)) {
        boost::json::object row;
        // Ranks are plain positions from 1, so players with equal balances still get different
        // numbers. The balance goes out as text here, unlike in the profile data.
        row["rank"] = ++rank;
        row["username"] = player.name;
        row["chip_balance"] = std::to_string(player.balance);
        rows.push_back(std::move(row));
    }
    return Yes("Ranking", std::move(rows));
}

// Moves coins between the playing balance and the safe. An amount of 0 is accepted and reported as
// a balance query instead of a move.
HttpResponse WebService::Safe(RequestFields& fields, const Caller& caller)
{
    auto userId = fields.WholeText("user_id", 0, kMaxId);
    auto action = fields.Text("action", 16);
    auto amount = fields.WholeText("amount", 0, 1'000'000'000'000);
    // This test has to come before the dereferences below, which rely on every field having been
    // read.
    if (!fields.Ok())
        return Invalid(fields.Problem());
    // These spellings, DEPOSITE included, are what clients send, so changing them here would turn
    // their requests away.
    if (*action != "DEPOSITE" && *action != "TAKE")
        return Invalid("action must be DEPOSITE or TAKE");
    HttpResponse unknown;
    auto player = PlayerFor(userId, caller, unknown);
    if (!player)
        return unknown;
    std::string refusal;
    auto moved =
        players.MoveSafe(player->id, *action == "TAKE" ? SafeAction::Take : SafeAction::Deposit, *amount, &refusal);
    // The refusal sends the balances read before the attempt; success sends those returned by
    // MoveSafe.
    if (!moved)
        return No(refusal, SafeData(player->balance, player->safeBalance));
    return Yes(*amount == 0 ? "Safe balances" : "Coins moved", SafeData(moved->balance, moved->safeBalance));
}

HttpResponse WebService::AddChips(RequestFields& fields, const Caller& caller)
{
    auto userId = fields.WholeText("user_id", 0, kMaxId);
    // chip_amount must be present in a valid form, but its value is dropped.
    fields.WholeText("chip_amount", 0, options.maxOrder);
    HttpResponse refusal;
    auto player = PlayerFor(fields, userId, caller, refusal);
    if (!player)
        return refusal;
    // The coins come from the orders paid on the payment page, never from
    // the amount the shop sends.
    auto credit = shop.CreditPaidOrders(player->id, wall());
    // A failed credit is a server error, kept apart from the ordinary case of having no paid
    // orders, which is handled below.
    if (!credit)
        return HttpAnswers::Envelope(false, "The coins could not be credited", boost::json::object(), 500);
    boost::json::object data;
    data["user_id"] = player->id;
    data["total_chip_balance"] = credit->balance;
    // Even with nothing to credit the answer holds the balance, so the client can refresh its
    // display.
    if (credit->orders == 0)
        return No("No paid order to credit", std::move(data));
    return Yes(std::to_string(credit->coins) + " coins credited", std::move(data));
}

// Only records that the player asked for a pack; no coins or diamonds change hands here. The
// player is not looked up either, since user_id may be free text such as a phone number.
HttpResponse WebService::DiamondRequest(RequestFields& fields, const Caller& caller)
{
    auto userRef = fields.Text("user_id", 128);
    auto diamondId = fields.Text("diamond_id", 16);
    auto freeFireId = fields.Text("free_fire_id", 32);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    if (userRef->empty())
        return Invalid("user_id is empty");
    // The older screen names the player by phone or device: with a session
    // the request is the session's player's, whatever that text says.
    const std::string requester = caller.playerId ? std::to_string(*caller.playerId) : *userRef;
    if (!shop.RecordDiamondRequest(requester, *diamondId, *freeFireId, wall()))
        return HttpAnswers::Envelope(false, "The request could not be stored", boost::json::object(), 500);
    return Yes("Diamond request received");
}

// Records the request like DiamondRequest, but insists on a known player first and files it under
// the numeric id.
HttpResponse WebService::DiamondOfferCheck(RequestFields& fields, const Caller& caller)
{
    auto userId = fields.WholeText("user_id", 0, kMaxId);
    auto diamondId = fields.Text("diamond_id", 16);
    auto freeFireId = fields.Text("free_fire_id", 32);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    HttpResponse refusal;
    // Without a session PlayerOf is called directly so that a missing player leads to the sign-in
    // message below rather than PlayerFor's "Unknown player".
    auto player = caller.playerId ? PlayerFor(userId, caller, refusal) : PlayerOf(userId);
    if (!player)
        return caller.playerId ? refusal : No("Sign in to see the diamond offers");
    if (!shop.RecordDiamondRequest(std::to_string(player->id), *diamondId, *freeFireId, wall()))
        return HttpAnswers::Envelope(false, "The request could not be stored", boost::json::object(), 500);
    return Yes("The diamond offer is open");
}

HttpResponse WebService::DiamondOffers(RequestFields& fields, const Caller& /*caller*/)
{
    fields.WholeText("user_id", 0, kMaxId);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    boost::json::array packs;
    for (size_t i = 0; i < kPacks.size(); ++i) {
        boost::json::object pack;
        pack["diamond_id"] = kPacks[i].id;
        pack["buy_amt"] = kPacks[i].price;
        pack["qty"] = kPacks[i].quantity;
        // Pictures are numbered by table position from 0 while pack ids start at 1, so pack 1
        // shows diamond/0.png. Reordering the table would therefore move the pictures to other
        // packs.
        pack["image"] = options.pictureBase + "diamond/" + std::to_string(i) + ".png";
        packs.push_back(std::move(pack));
    }
    return Yes("Diamond packs", std::move(packs));
}

// Trades lobby coins for diamonds. Price and quantity come from kPacks, never from the request,
// and purchase_id is passed to the shop so that a repeated purchase can be told from a new one.
HttpResponse WebService::BuyDiamond(RequestFields& fields, const Caller& caller)
{
    auto userId = fields.WholeText("user_id", 0, kMaxId);
    auto diamondId = fields.WholeText("diamond_id", 0, 1000);
    auto purchaseId = fields.Text("purchase_id", 64);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    // Text bounds the length only; IsToken also refuses an empty id and characters outside
    // letters, digits, underscore and hyphen.
    if (!Validation::IsToken(*purchaseId))
        return Invalid("purchase_id is not valid");
    const auto pack =
        std::find_if(kPacks.begin(), kPacks.end(), [&](const DiamondPack& p) { return p.id == *diamondId; });
    if (pack == kPacks.end())
        return No("There is no such diamond pack");
    HttpResponse refusal;
    auto player = PlayerFor(userId, caller, refusal);
    if (!player)
        return refusal;
    int64_t price = 0;
    // Parses the table's price text, so "4999" becomes 4999. The result is not tested because the
    // table holds only plain digits; a new price must keep to that, or price would stay 0 or be
    // cut short.
    std::from_chars(pack->price, pack->price + std::char_traits<char>::length(pack->price), price);
    const auto bought = shop.BuyDiamonds(player->id, *purchaseId, pack->id, price, pack->quantity, wall());
    boost::json::object data;
    data["chip_balance"] = bought.balance;
    data["diamond_balance"] = bought.diamonds;
    // AlreadyBought gets the same answer as Bought, so a client repeating a purchase whose reply
    // was lost sees success. Failed leaves the switch for the 500 answer, which carries no
    // balances.
    switch (bought.outcome) {
    case DiamondOutcome::Bought:
    case DiamondOutcome::AlreadyBought: return Yes(std::to_string(pack->quantity) + " diamonds added", std::move(data));
    case DiamondOutcome::NotEnoughCoins: return No("Insufficient Balance", std::move(data));
    case DiamondOutcome::Refused: return No("This purchase id is already used", std::move(data));
    case DiamondOutcome::Failed: break;
    }
    return HttpAnswers::Envelope(false, "The purchase could not be stored", boost::json::object(), 500);
}

HttpResponse WebService::UpdateProfile(RequestFields& fields, const Caller& caller)
{
    auto userId = fields.WholeText("user_id", 0, kMaxId);
    auto name = fields.Text("name", 256, true);
    // Read so that a malformed value is reported; the language itself is not used.
    fields.Text("language", 16, true);
    auto profileId = fields.Whole("profile_id", 0, Pictures::kAvatarCount - 1);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    // An empty name is allowed and means that the present name stays: it is passed on as an empty
    // optional below.
    if (!name->empty() && !Validation::IsDisplayText(*name, 32))
        return Invalid("name must be up to 32 characters");
    HttpResponse refusal;
    auto player = PlayerFor(userId, caller, refusal);
    if (!player)
        return refusal;
    const int avatar = static_cast<int>(*profileId);
    // A new avatar becomes the picture others see; a name change keeps the
    // picture the player has (an uploaded one included).
    const std::string picture = avatar != player->profileId || player->picture.empty()
                                    ? "avatar/" + std::to_string(avatar) + ".png"
                                    : player->picture;
    auto updated = players.UpdateProfile(player->id, name->empty() ? std::nullopt : std::optional<std::string>(*name),
                                         avatar, picture);
    if (!updated)
        return HttpAnswers::Envelope(false, "The profile could not be stored", boost::json::object(), 500);
    boost::json::object data;
    data["name"] = updated->name;
    data["profile_id"] = updated->profileId;
    data["profile_pic"] = options.pictureBase + updated->picture;
    return Yes("Profile updated", std::move(data));
}

// Takes the whole request instead of going through Json because the throttle needs the peer
// address, and because no session exists yet at this point.
HttpResponse WebService::LoginPassword(const HttpRequest& request)
{
    std::string problem;
    auto body = RequestFields::ParseObject(request.body, &problem);
    if (!body)
        return Invalid(problem);
    RequestFields fields(*body);
    auto mobile = fields.Text("mobile_number", 32);
    auto password = fields.Text("password", 128);
    fields.Text("language", 16, true);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    // Failures are counted under the number as typed, whether or not it belongs to a player.
    const std::string key = "mobile:" + *mobile;
    const int64_t now = wall();
    // Asked before the lookup and the password check, so an attempt made during the wait costs no
    // hashing and is not recorded as another failure.
    if (const int64_t wait = throttle.WaitMs(key, request.peerAddress, now); wait > 0)
        return No(LoginThrottle::RefusalText(wait));
    // Text that is not 6 to 15 digits is never looked up, but it still ends in the failure branch
    // below and counts there.
    auto player = Validation::IsDigits(*mobile, 6, 15) ? players.ByPhone(*mobile) : std::nullopt;
    if (!player || !Credentials::VerifyPassword(player->passwordHash, *password)) {
        throttle.Failed(key, request.peerAddress, now);
        // An unknown number and a wrong password get the same text, so the answer does not tell
        // which numbers have accounts.
        return No("Wrong mobile number or password");
    }
    throttle.Succeeded(key, request.peerAddress);
    boost::json::object data = PlayerData(*player);
    if (options.sessions)
        options.sessions->AddSignInKeys(data, *player, now);
    return Yes("Signed in", std::move(data));
}

// Returns the player's data afresh, together with socket keys where LoginPassword and GuestLogin
// add sign-in keys.
HttpResponse WebService::Profile(RequestFields& fields, const Caller& caller)
{
    auto userId = fields.WholeText("user_id", 0, kMaxId);
    HttpResponse refusal;
    auto player = PlayerFor(fields, userId, caller, refusal);
    if (!player)
        return refusal;
    boost::json::object data = PlayerData(*player);
    if (options.sessions)
        options.sessions->AddSocketKeys(data, *player, wall());
    return Yes("Profile", std::move(data));
}

HttpResponse WebService::GuestLogin(RequestFields& fields, const Caller& /*caller*/)
{
    auto device = fields.Text("device_id", 128);
    fields.Text("language", 16, true);
    if (!fields.Ok())
        return Invalid(fields.Problem());
    // Besides empty text this refuses invalid UTF-8, control characters and text made only of
    // spaces.
    if (!Validation::IsDisplayText(*device, 128))
        return Invalid("device_id is empty");
    // The device id is all that identifies a guest; the starting balance is handed over for the
    // store to use.
    auto guest = players.GuestFor(*device, options.startingBalance, wall());
    if (!guest)
        return HttpAnswers::Envelope(false, "The guest could not be stored", boost::json::object(), 500);
    boost::json::object data;
    // Sent as text here, while user_id on the next line is the same id as a number.
    data["id"] = std::to_string(guest->id);
    data["user_id"] = guest->id;
    data["name"] = guest->name;
    data["chip_balance"] = guest->balance;
    data["profile_id"] = guest->profileId;
    data["refer_id"] = guest->referId;
    AddPlayerExtras(data, *guest);
    if (options.sessions)
        options.sessions->AddSignInKeys(data, *guest, wall());
    return Yes("Welcome", std::move(data));
}

// ---- Payment page --------------------------------------------------------------

HttpResponse WebService::PaymentPage(const HttpRequest& request)
{
    // The shop opens this page by link, so the player, amount and order id all come from the query
    // string. Errors are answered as HTML pages, since a browser shows them.
    auto query = FormData::ParseUrlEncoded(request.query);
    if (!query)
        return HttpAnswers::Html(400, Page("This payment link is not valid", ""));
    RequestFields fields(*query);
    // The lower bound is 1 here, so an id of 0 is already a field error and does not get as far as
    // the player lookup.
    auto userId = fields.WholeText("user_id", 1, kMaxId);
    auto amount = fields.WholeText("amount", 1, options.maxOrder);
    auto orderId = fields.Text("order_id", 64);
    // Ok() is tested first because orderId may only be dereferenced once every field was read. The
    // message below uses the same test to tell a bad field from an order id with unsuitable
    // characters.
    if (!fields.Ok() || !Validation::IsToken(*orderId))
        return HttpAnswers::Html(
            400,
            Page("This payment link is not valid",
                 "<p>" + Validation::EscapeHtml(fields.Ok() ? "order_id is not valid" : fields.Problem()) + "</p>"));
    auto player = PlayerOf(userId);
    if (!player)
        return HttpAnswers::Html(404, Page("Unknown player", "<p>Sign in again and reopen the shop.</p>"));
    std::string refusal;
    // Runs on each load of the page, so reloading presents the same order id again; the state
    // tested below then decides whether a button is shown.
    auto order = shop.OpenOrder(*orderId, player->id, *amount, wall(), &refusal);
    if (!order)
        return HttpAnswers::Html(409,
                                 Page("This order cannot be paid", "<p>" + Validation::EscapeHtml(refusal) + "</p>"));
    // Page inserts its body unescaped, so the order id and the player's name are escaped here.
    const std::string coins = "<p class=\"amount\">" + std::to_string(order->amount) + " coins</p><p>Order " +
                              Validation::EscapeHtml(order->orderId) + " for " + Validation::EscapeHtml(player->name) +
                              "</p>";
    // A paid order is shown without the form, so there is nothing left to press.
    if (order->state != OrderState::Open)
        return HttpAnswers::Html(200, Page("This order is paid", coins + "<p>Close this page to get your coins.</p>"));
    // The hidden fields bring the order id and its token back to Pay, which needs both to mark the
    // order paid.
    const std::string form =
        "<form method=\"post\" action=\"/dralo_game/Home/pay\">"
        "<input type=\"hidden\" name=\"order_id\" value=\"" +
        Validation::EscapeHtml(order->orderId) + "\"><input type=\"hidden\" name=\"token\" value=\"" +
        Validation::EscapeHtml(order->token) + "\"><button type=\"submit\" id=\"pay\">Pay</button></form>";
    return HttpAnswers::Html(200, Page("Buy coins", coins + form));
}

// Marks an order paid on the strength of its id and token. The player gets the coins afterwards,
// when the shop calls AddChips, which is why the pages ask to close the window.
HttpResponse WebService::Pay(const HttpRequest& request)
{
    auto form = FormData::Parse(request.contentType, request.body);
    if (!form)
        return HttpAnswers::Html(400, Page("This payment is not valid", ""));
    RequestFields fields(*form);
    auto orderId = fields.Text("order_id", 64);
    auto token = fields.Text("token", 64);
    if (!fields.Ok())
        return HttpAnswers::Html(
            400, Page("This payment is not valid", "<p>" + Validation::EscapeHtml(fields.Problem()) + "</p>"));
    // A second press of the button ends in AlreadyPaid and is answered with 200 like the first.
    // Refused leaves the switch for a general message that does not say what was wrong.
    switch (shop.MarkPaid(*orderId, *token, wall())) {
    case PayOutcome::Paid:
        return HttpAnswers::Html(200, Page("Payment received", "<p>Close this page to get your coins.</p>"));
    case PayOutcome::AlreadyPaid:
        return HttpAnswers::Html(200, Page("This order is paid", "<p>Close this page to get your coins.</p>"));
    case PayOutcome::Refused: break;
    }
    return HttpAnswers::Html(400, Page("This payment is not valid", "<p>Reopen the shop and try again.</p>"));
}

// ---- Coin sellers and pictures ---------------------------------------------------

boost::json::object WebService::SellerEntry(const Player& seller) const
{
    // The objects are built from the inside out, profile into user into entry, and moved into
    // place, so each must be complete before it is handed on.
    boost::json::object profile;
    profile["currentBalance"] = seller.balance;
    boost::json::object user;
    // The user object carries three ids: _id is the numeric id as text, id the userKey, and uId
    // the number itself.
    user["_id"] = std::to_string(seller.id);
    user["name"] = seller.name;
    user["profile_pic"] = seller.picture.empty() ? std::string() : options.pictureBase + seller.picture;
    user["id"] = seller.userKey;
    user["mobile"] = seller.phone;
    user["uId"] = seller.id;
    user["profileId"] = std::move(profile);
    // No identity documents are kept: the fields are sent masked.
    boost::json::object entry;
    entry["_id"] = "seller-" + std::to_string(seller.id);
    entry["adharNo"] = "XXXXXXXXXXXX";
    entry["penNo"] = "XXXXXXXXXX";
    entry["drivingNo"] = "XXXXXXXXXXXXXXX";
    entry["createdAt"] = IsoTime(seller.createdAt);
    // Repeats the creation time, so it does not show later changes to the seller.
    entry["updatedAt"] = IsoTime(seller.createdAt);
    entry["userId"] = std::move(user);
    entry["coinGet"] = 0;
    entry["coinSell"] = 0;
    entry["__v"] = 0;
    entry["isActive"] = true;
    return entry;
}

// Lists sellers one page at a time from a form body. Its answers use HttpAnswers::Account, a
// different shape from the envelope of the JSON services.
HttpResponse WebService::CoinSellers(const HttpRequest& request)
{
    std::string problem;
    auto form = FormData::Parse(request.contentType, request.body, &problem);
    if (!form)
        return HttpAnswers::Account(400, "The request is not a form: " + problem, {}, 400);
    RequestFields fields(*form);
    auto page = fields.WholeText("page", 1, 10000);
    if (!fields.Ok())
        return HttpAnswers::Account(400, fields.Problem(), {}, 400);
    boost::json::array sellers;
    // Pages count from 1 and the store takes an offset: page 3 starts at 2 * 20 = 40. The limit of
    // 10000 pages keeps the offset at 199980 or less, well within int.
    for (const auto& seller : players.CoinSellers(static_cast<int>((*page - 1) * kSellersPerPage), kSellersPerPage))
        sellers.push_back(SellerEntry(seller));
    // The client finds the list under result.data, hence the two nested objects.
    boost::json::object result;
    result["data"] = std::move(sellers);
    boost::json::object extra;
    extra["result"] = std::move(result);
    return HttpAnswers::Account(200, "Coin sellers", std::move(extra));
}

HttpResponse WebService::Picture(const HttpRequest& request)
{
    // "/pictures/<kind>/<name>.png" with a fixed set of kinds and plain
    // names, so no request can reach outside the picture folder.
    const std::string_view rest = std::string_view(request.path).substr(std::string_view("/pictures/").size());
    // Splits at the first slash: "avatar/3.png" gives the kind avatar and the file 3.png. Any
    // further slash stays in the file part, where IsToken refuses it.
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return HttpAnswers::NotFound();
    const std::string_view kind = rest.substr(0, slash);
    const std::string_view file = rest.substr(slash + 1);
    const bool knownKind = kind == "avatar" || kind == "seller" || kind == "diamond" || kind == "upload";
    // The ending is tested before the subtraction, so size() - 4 cannot wrap. A file named just
    // ".png" leaves an empty name, which IsToken refuses, and a dot inside the name fails there as
    // well.
    if (!knownKind || !file.ends_with(".png") || !Validation::IsToken(file.substr(0, file.size() - 4), 64))
        return HttpAnswers::NotFound();
    // kMaxUploadBytes is the size limit given to the read. A picture that cannot be read is
    // answered like one that does not exist.
    auto bytes = SecureFile::Read(options.pictureFolder + "/" + std::string(kind) + "/" + std::string(file),
                                  Pictures::kMaxUploadBytes);
    if (!bytes)
        return HttpAnswers::NotFound();
    return HttpAnswers::Png(std::move(*bytes));
}

} // namespace Backend
