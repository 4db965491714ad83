/*
 * Pins the JSON form of the records exchanged with the game server, together with the checked enum
 * conversions and a few event names. Records go out through Write and come back through Read in
 * Plain or General mode, or through Utility: GetObjectOfType logs a failure and returns nothing,
 * while ReadAcknowledgement unwraps an argument array and can report an error text. The tests
 * share no state. The reader a test uses is part of what it checks, so changing the mode changes
 * the test.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "net/socket/Events.h"
#include "net/socket/GameEnums.h"
#include "net/socket/GameRecords.h"
#include "net/socket/Utility.h"

namespace {

using Engine::Json::Read;
using Engine::Json::ReadMode;
using Engine::Json::Write;
using Zorel::Utility::Utility;

TEST(GameRecords, BetDataIsWrittenInTheServersKeyOrder)
{
    // The values are positional and must follow the record's field order: 10 is carrot, 50 papaya,
    // 0 cabbage, and the closing 60 tomato. The totals that are not zero all differ, so two
    // swapped fields among them would show.
    Zorel::UI::Zorel_UiHandler_bet_data bets{"u7", "4", "s1", 10, 50, 0, 100, 1000, 0, 10000, 60};
    const std::string expected =
        R"({"userId":"u7","gameID":"4","storeId":"s1","carrot_total_bets":10,"papaya_total_bets":50,)"
        R"("cabbage_total_bets":0,"chicken_total_bets":100,"pizza_total_bets":1000,"roll_total_bets":0,)"
        R"("hotdog_total_bets":10000,"tomato_total_bets":60})";
    // Compared as text, because comparing parsed JSON would not notice a changed key order. It
    // also shows that totals of zero are written.
    EXPECT_EQ(Write(bets), expected);
    auto back = Read<Zorel::UI::Zorel_UiHandler_bet_data>(expected, ReadMode::General);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->hotdog_total_bets, 10000);
    EXPECT_EQ(back->tomato_total_bets, 60);
    EXPECT_EQ(back->gameID, "4");
}

TEST(GameRecords, PlayerIsWrittenWithEveryFieldEmptyOnesIncluded)
{
    // The balance is text in this record, so it is written in quotes. The key is spelled gameId
    // here but gameID in the bet record, and the two must not be mixed up.
    Shared::Player player{"u7", "1000", "", "u7"};
    EXPECT_EQ(Write(player), R"({"playerId":"u7","balance":"1000","gameId":"","userId":"u7"})");
    auto back = Read<Shared::Player>(Write(player), ReadMode::General);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->balance, "1000");
    EXPECT_EQ(Write(Zorel::Gameplay::Playernewdata{"u7"}), R"({"userId":"u7"})");
}

TEST(GameRecords, JoinSnapshotReadsWithTheSettingsReader)
{
    struct Case {
        const char* text;
        std::vector<int> previousWins;
        int gametimer;
        double currentWin;
        size_t bots;
    };
    // A key that is missing or null leaves its field at the empty value: an object with only
    // currentWin 3 gives no previous wins, a timer of 0 and no bots.
    const Case cases[] = {
        {R"({"previousWins":[1,9,0],"gametimer":21,"currentWin":150.5,"botsBetsDetails":[{"name":"b","balance":2.5}]})",
         {1, 9, 0},
         21,
         150.5,
         1},
        {R"({"currentWin":3})", {}, 0, 3, 0},                                                        // missing keys
        {R"({"previousWins":null,"gametimer":null,"balance":null,"currentWin":null})", {}, 0, 0, 0}, // nulls skipped
        {R"({"gametimer":12,"extra":{"deep":[1]},"RoundCount":4})", {}, 12, 0, 0},                   // unknown keys
    };
    for (const auto& c : cases) {
        // The explicit string_view picks the overload that parses text; the call after the loop
        // takes a value that is parsed already.
        auto data = Utility::GetObjectOfType<Zorel::Gameplay::InitialData>(std::string_view(c.text));
        ASSERT_TRUE(data.has_value()) << c.text;
        EXPECT_EQ(data->previousWins, c.previousWins) << c.text;
        EXPECT_EQ(data->gametimer, c.gametimer) << c.text;
        EXPECT_EQ(data->currentWin, c.currentWin) << c.text;
        EXPECT_EQ(data->botsBetsDetails.size(), c.bots) << c.text;
    }
    auto value = Engine::Json::Parse(R"({"gametimer":5})").value();
    auto fromValue = Utility::GetObjectOfType<Zorel::Gameplay::InitialData>(value);
    ASSERT_TRUE(fromValue.has_value());
    EXPECT_EQ(fromValue->gametimer, 5);
}

TEST(GameRecords, SettingsReaderLogsAndReturnsNothingOnFailure)
{
    // The first text is no JSON at all, while the other two are valid JSON but not objects. Each
    // has to fail in the same way.
    for (const char* text : {"not json", "[1,2]", R"("text")"}) {
        // A new capture for each text, so that the count of 1 belongs to that text alone.
        Engine::LogCapture log;
        EXPECT_FALSE(Utility::GetObjectOfType<Zorel::Gameplay::InitialData>(std::string_view(text)).has_value());
        EXPECT_EQ(log.Count("JSON read failed: "), 1u) << text;
    }
}

TEST(GameRecords, RoundResultReadsWithThePlainReader)
{
    auto empty = Read<Zorel::Gameplay::Root>(R"({"RoundCount":12,"userIds":[],"winNo":9})", ReadMode::Plain);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->userIds.empty());
    EXPECT_EQ(empty->winNo, 9);
    // The record keeps winNo as a plain number, and ToSpots turns it into a spot or into nullopt
    // when there is none for it.
    EXPECT_EQ(Zorel::Utility::ToSpots(empty->winNo), Zorel::Utility::Spots::nonveg);

    auto full = Read<Zorel::Gameplay::Root>(
        R"({"RoundCount":13,"winNo":2,"previousWin_single":[2,5],"userIds":[)"
        R"({"userId":"u7","bat":300,"win":1200.5,"balance":"5000.5","user":{"name":"Asha","uId":17,"id":{"x":1},"profile_pic":"p.png"}},)"
        R"({"userId":"u8"}],"data":{"status":true,"message":"ok"}})",
        ReadMode::Plain);
    ASSERT_TRUE(full.has_value());
    ASSERT_EQ(full->userIds.size(), 2u);
    const auto& first = full->userIds[0];
    EXPECT_EQ(first.bat, 300);
    EXPECT_EQ(first.win, 1200.5);
    EXPECT_EQ(first.balance, "5000.5");
    EXPECT_EQ(first.user.name, "Asha");
    EXPECT_EQ(first.user.uId, 17.0);
    // "Any JSON value" is left out by the plain reader.
    EXPECT_TRUE(first.user.id.is_null());
    // The second entry has no user object at all; it still reads and gets an empty user.
    EXPECT_EQ(full->userIds[1].user.name, "");
    EXPECT_EQ(full->previousWin_single, (std::vector<int>{2, 5}));
    EXPECT_TRUE(full->data.status);
}

TEST(GameRecords, BetReplyWithoutItsDataDoesNotRead)
{
    struct Case {
        const char* text;
        bool reads;
        float balance;
    };
    // What decides is whether data.result is there, not the status: a 400 with a balance of 20
    // reads, the same 400 without a result does not. A reply that reads is therefore no sign that
    // the bet was taken; that stands in data.status.
    const Case cases[] = {
        {R"({"status":200,"data":{"status":200,"message":"ok","result":{"currentBalance":4500.5}}})", true, 4500.5f},
        {R"({"status":200,"data":{"status":400,"message":"low","result":{"currentBalance":20}}})", true, 20.0f},
        // The reply's reader uses the balance before anything else, so an
        // answer without it is no reply at all, a refusal included.
        {R"({"status":200,"data":{"status":400,"message":"low balance"}})", false, 0.0f},
        {R"({"status":200,"message":"no data"})", false, 0.0f},
        {R"({"status":200,"data":null})", false, 0.0f},
    };
    for (const auto& c : cases) {
        auto reply = Read<Zorel::UI::Zorel_UiHandler_bet_recieve_data>(c.text, ReadMode::General);
        ASSERT_EQ(reply.has_value(), c.reads) << c.text;
        if (reply) {
            EXPECT_EQ(reply->data.result.currentBalance, c.balance) << c.text;
        }
    }
}

TEST(GameRecords, TopWinnerAndWinAmountRead)
{
    // The leading :: picks the global Root with its weekly and daily winners, not the Root in
    // Zorel::Gameplay that holds a round result. The daily entry has no uId and still reads.
    auto bar = Read<::Root>(R"({"weekly":{"amount":900,"name":"","uId":"3"},"daily":{"amount":40,"name":"Ravi"}})",
                            ReadMode::Plain);
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(bar->weekly.amount, 900);
    EXPECT_EQ(bar->weekly.name, "");
    EXPECT_EQ(bar->daily.name, "Ravi");

    auto win = Read<Zorel::ServerStuff::Zorel_ServerResponse_RootWin>(R"({"amount":1234.5})", ReadMode::Plain);
    ASSERT_TRUE(win.has_value());
    // 1234.5 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(win->amount, 1234.5);
}

TEST(GameRecords, AcknowledgementReadsItsSingleArgumentOnly)
{
    const std::string board =
        R"({"weekly":[{"amount":5,"name":"A"},{"amount":3,"name":"B"}],"daily":[],"userInfo":{"userId":"u7"},)"
        R"("lastWinner":{"prize":100,"name":"C"},"weeklyAmount":8,"prize":1000,"time":3600000})";
    struct Case {
        std::string arguments;
        bool reads;
    };
    // An acknowledgement arrives as an array of arguments. Exactly one object is accepted: a
    // second argument is refused rather than ignored, and so is a lone text.
    const Case cases[] = {
        {"[" + board + "]", true},
        {"[ " + board + " ]", true},
        {"[" + board + "," + board + "]", false}, // two arguments
        {"[]", false},
        {"[", false},
        {"", false},
        {"[\"text\"]", false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto users =
            Utility::ReadAcknowledgement<Zorel::Gameplay::RootDailyUsers>(c.arguments, ReadMode::Plain, &error);
        ASSERT_EQ(users.has_value(), c.reads) << c.arguments;
        if (!users) {
            // A failed read has to explain itself through the error text. The checks further down
            // need a record, so such rows end here.
            EXPECT_FALSE(error.empty()) << c.arguments;
            continue;
        }
        ASSERT_EQ(users->weekly.size(), 2u);
        EXPECT_EQ(users->weekly[1].name, "B");
        EXPECT_TRUE(users->daily.empty());
        EXPECT_EQ(users->userInfo.userId, "u7");
        EXPECT_EQ(users->lastWinner.prize, 100);
        EXPECT_EQ(users->time, 3600000.0);
    }
    // The same reading from an array that is parsed already, with the mode and the error pointer
    // left out.
    auto array = Engine::Json::Parse("[" + board + "]").value();
    EXPECT_TRUE(Utility::ReadAcknowledgement<Zorel::Gameplay::RootDailyUsers>(array).has_value());
}

TEST(GameEnums, ValuesFromOutsideAreChecked)
{
    using Zorel::Utility::Spots;
    EXPECT_EQ(Zorel::Utility::ToSpots(0), Spots::carrot);
    EXPECT_EQ(Zorel::Utility::ToSpots(7), Spots::chicken);
    // 10 and -1 lie just outside the spots, which run from 0 up to 9.
    EXPECT_EQ(Zorel::Utility::ToSpots(10), std::nullopt);
    EXPECT_EQ(Zorel::Utility::ToSpots(-1), std::nullopt);
    // The edge of the bet spots lies between 7 and 8.
    EXPECT_TRUE(Zorel::Utility::IsBetSpot(7));
    EXPECT_FALSE(Zorel::Utility::IsBetSpot(8));
    EXPECT_EQ(Shared::ToChip(1000), Shared::Chip::Chip1000);
    // Chips have their amounts as enum values, so a plain cast would accept 20; the checked
    // conversion returns nullopt instead.
    EXPECT_EQ(Shared::ToChip(20), std::nullopt);
    EXPECT_EQ(static_cast<int>(Shared::Chip::Chip10000), 10000);
}

TEST(Events, NamesThatDifferFromTheirFields)
{
    // The text is what goes over the wire, and it cannot be derived from the field's name: OnTest
    // stands for test.
    EXPECT_STREQ(Zorel::Utility::Events::OnTest, "test");
    EXPECT_STREQ(Zorel::Utility::Events::onleaveRoom, "onleaveRoom");
    EXPECT_STREQ(LobbyScripts::Utility::Events::OnUploadImage, "OnUploadImage");
}

} // namespace
