#pragma once
// Payload records of the game socket, one struct per JSON shape. Keys are the
// field names, written in declaration order by Engine::Json::Write; the
// comments name the reader mode each one is read with (Engine::Json::ReadMode).
//
// Sections: sent by the client · round snapshot and result · bet reply ·
// winners and boards.
//
// Records that belong inside a component (Zorel_UiHandler::bet_data,
// Zorel_ServerResponse::RootWin, ...) are declared here at namespace scope
// as <Component>_<record>, so that they can be described and used before
// the component exists; the component aliases them:
//
//     class Zorel_UiHandler : public Engine::Component {
//     public:
//         using bet_data = Zorel_UiHandler_bet_data;
//         using bet_recieve_data = Zorel_UiHandler_bet_recieve_data;
//         using DataB = Zorel_UiHandler_DataB;
//         using Result = Zorel_UiHandler_Result;
//     };

#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

namespace Shared {

// ---- Sent by the client -------------------------------------------------------

// Payload of "RegisterPlayer".
struct Player {
    std::string playerId;
    std::string balance;
    std::string gameId;
    std::string userId;
};
BOOST_DESCRIBE_STRUCT(Player, (), (playerId, balance, gameId, userId))

} // namespace Shared

namespace Zorel::UI {

// Payload of "OnBetsPlaced": the round's totals in coins. The key order is
// the server's, not the order of Spots.
struct Zorel_UiHandler_bet_data {
    std::string userId;
    std::string gameID;
    std::string storeId;
    int carrot_total_bets = 0;
    int papaya_total_bets = 0;
    int cabbage_total_bets = 0;
    int chicken_total_bets = 0;
    int pizza_total_bets = 0;
    int roll_total_bets = 0;
    int hotdog_total_bets = 0;
    int tomato_total_bets = 0;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_bet_data, (),
                      (userId, gameID, storeId, carrot_total_bets, papaya_total_bets, cabbage_total_bets,
                       chicken_total_bets, pizza_total_bets, roll_total_bets, hotdog_total_bets, tomato_total_bets))

// ---- Round snapshot and result ----------------------------------------------------

// "OnCurrentTimer", plain reader.
struct CurrentTimer {
    int RoundCount = 0;
    int gametimer = 0;
};
BOOST_DESCRIBE_STRUCT(CurrentTimer, (), (RoundCount, gametimer))

} // namespace Zorel::UI

namespace Zorel::Gameplay {

// Payload of "winnerList".
struct Playernewdata {
    std::string userId;
};
BOOST_DESCRIBE_STRUCT(Playernewdata, (), (userId))

struct BotsBetsDetail {
    std::string name;
    int left = 0;
    int middle = 0;
    int right = 0;
    double balance = 0;
    int win = 0;
    int avatarNumber = 0;
};
BOOST_DESCRIBE_STRUCT(BotsBetsDetail, (), (name, left, middle, right, balance, win, avatarNumber))

// "OnCurrentTimer", settings reader.
struct InitialData {
    // Win numbers of earlier rounds, oldest first, as Spots values.
    std::vector<int> previousWins;
    std::vector<BotsBetsDetail> botsBetsDetails;
    std::string balance;
    int gametimer = 0;
    int userDailyWin = 0;
    double currentWin = 0;
};
BOOST_DESCRIBE_STRUCT(InitialData, (), (previousWins, botsBetsDetails, balance, gametimer, userDailyWin, currentWin))

struct User {
    std::string name;
    double uId = 0;
    // Any JSON value; the plain reader leaves it null.
    boost::json::value id;
    std::string profile_pic;
};
BOOST_DESCRIBE_STRUCT(User, (), (name, uId, id, profile_pic))

// One player of a round's winner list.
struct UserId {
    std::string userId;
    int bat = 0;
    double win = 0;
    // The balance after the round as decimal text.
    std::string balance;
    User user;
};
BOOST_DESCRIBE_STRUCT(UserId, (), (userId, bat, win, balance, user))

struct Data {
    bool status = false;
    std::string message;
};
BOOST_DESCRIBE_STRUCT(Data, (), (status, message))

// "OnWinNo" and "OnWinNoJungle", plain reader. An empty userIds is valid.
struct Root {
    int RoundCount = 0;
    std::string playerId;
    std::vector<UserId> userIds;
    // A Spots value 0 to 9; check it with ToSpots before using it as an index.
    int winNo = 0;
    std::vector<int> previousWin_single;
    int winPoint = 0;
    Data data;
};
BOOST_DESCRIBE_STRUCT(Root, (), (RoundCount, playerId, userIds, winNo, previousWin_single, winPoint, data))

} // namespace Zorel::Gameplay

namespace Zorel::UI {

// ---- Bet reply ------------------------------------------------------------------

struct Zorel_UiHandler_Result {
    float currentBalance = 0;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_Result, (), (currentBalance))

struct Zorel_UiHandler_DataB {
    // 200 accepted, 400 refused.
    int status = 0;
    std::string message;
    Zorel_UiHandler_Result result;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_DataB, (), (status, message, result))

// The server's answer to "OnBetsPlaced", general reader: an answer without
// `data` (or with a null one) does not read, so nothing changes.
struct Zorel_UiHandler_bet_recieve_data {
    int status = 0;
    std::string message;
    Zorel_UiHandler_DataB data;
};
BOOST_DESCRIBE_STRUCT(Zorel_UiHandler_bet_recieve_data, (), (status, message, data))

} // namespace Zorel::UI

namespace Zorel::ServerStuff {

// "userWinAmount", plain reader; aliased as Zorel_ServerResponse::RootWin.
struct Zorel_ServerResponse_RootWin {
    double amount = 0;
};
BOOST_DESCRIBE_STRUCT(Zorel_ServerResponse_RootWin, (), (amount))

} // namespace Zorel::ServerStuff

// ---- Winners and boards -----------------------------------------------------------

// The top-winner bar ("topWinner", "topWinnerJungle"), plain reader. These
// three have no namespace.
struct Weekly {
    int amount = 0;
    std::string userId;
    std::string profile_pic;
    // Shown as "Winner" when empty.
    std::string name;
    std::string uId;
};
BOOST_DESCRIBE_STRUCT(Weekly, (), (amount, userId, profile_pic, name, uId))

struct Daily {
    int amount = 0;
    std::string userId;
    std::string profile_pic;
    std::string name;
    std::string uId;
};
BOOST_DESCRIBE_STRUCT(Daily, (), (amount, userId, profile_pic, name, uId))

struct Root {
    Weekly weekly;
    Daily daily;
};
BOOST_DESCRIBE_STRUCT(Root, (), (weekly, daily))

namespace Zorel::Gameplay {

struct WeeklyTopUsers {
    int amount = 0;
    std::string userId;
    std::string profile_pic;
    std::string name;
    std::string uId;
};
BOOST_DESCRIBE_STRUCT(WeeklyTopUsers, (), (amount, userId, profile_pic, name, uId))

struct DailyTopusers {
    int amount = 0;
    std::string userId;
    std::string profile_pic;
    std::string name;
    std::string uId;
};
BOOST_DESCRIBE_STRUCT(DailyTopusers, (), (amount, userId, profile_pic, name, uId))

struct UserInfo {
    std::string userId;
    std::string profile_pic;
    std::string name;
    std::string uId;
};
BOOST_DESCRIBE_STRUCT(UserInfo, (), (userId, profile_pic, name, uId))

struct LastWinner {
    int prize = 0;
    int amount = 0;
    std::string userId;
    std::string profile_pic;
    std::string name;
    std::string uId;
};
BOOST_DESCRIBE_STRUCT(LastWinner, (), (prize, amount, userId, profile_pic, name, uId))

// The acknowledgement of "winnerList", plain reader (Utility::ReadAcknowledgement).
struct RootDailyUsers {
    // Both boards in rank order.
    std::vector<WeeklyTopUsers> weekly;
    std::vector<DailyTopusers> daily;
    UserInfo userInfo;
    LastWinner lastWinner;
    int weeklyAmount = 0;
    int prize = 0;
    double currentTime = 0;
    double endTime = 0;
    // Milliseconds left until the weekly board closes.
    double time = 0;
};
BOOST_DESCRIBE_STRUCT(RootDailyUsers, (),
                      (weekly, daily, userInfo, lastWinner, weeklyAmount, prize, currentTime, endTime, time))

} // namespace Zorel::Gameplay
