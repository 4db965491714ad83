/*
 * Tests how a ranking answer becomes rows under Basement. Opening the panel sends the request, and
 * OnRankRequestProcessed turns the answer into rows named by position, starting at 0; tests also
 * call it directly with JSON built by Ranking. An accepted answer replaces the earlier rows,
 * whereas a refused or failed one leaves them.
 */
#include "lobby/RankScript.h"

#include "LobbyPanelsFixture.h"
#include "engine/core/ui/Image.h"

namespace {

using LobbyScripts::RankScript;

constexpr const char* RankPath = "/dralo_game/WebServices/myRank";

// The second value of a pair is inserted as raw JSON, so a test picks number or text itself: {1,
// "7"} gives "chip_balance":7, while quotes inside the value make it text. Usernames follow the
// position, p0, p1 and so on, and an empty list gives an empty data array.
std::string Ranking(const std::vector<std::pair<int, std::string>>& rows)
{
    std::string data;
    for (size_t i = 0; i < rows.size(); ++i)
        data += (i ? "," : "") + std::string(R"({"rank":)") + std::to_string(rows[i].first) + R"(,"username":"p)" +
                std::to_string(i) + R"(","chip_balance":)" + rows[i].second + "}";
    return R"({"response":{"status":true,"message":"","data":[)" + data + "]}}";
}

class RankScriptTest : public LobbyPanelsFixture {
protected:
    RankScript& rank() { return TestSupport::Need(RankScript::Instance.Get(), "RankScript.Instance"); }
    std::string Background(int row) { return Need<Engine::UI::Image>("Basement/" + std::to_string(row)).sprite; }
    std::string Crown(int row)
    {
        const std::string name = "Basement/" + std::to_string(row) + "/crown";
        Engine::GameObject& crown = TestSupport::Need(root->FindChild(name), name);
        // A hidden crown gives an empty string, so one comparison covers both whether it shows and
        // which picture it has.
        return crown.activeSelf() ? Need<Engine::UI::Image>(name).sprite : "";
    }
};

TEST_F(RankScriptTest, OpeningAsksForTheRankingAndShowsThePanelAtOnce)
{
    UserDetail::UserId = 12;
    Reply(RankPath, 200, Ranking({{1, R"("5000")"}}));
    rank().ShowRankUI();
    // Checked before waiting for the request, so the panel may not depend on the answer.
    EXPECT_TRUE(Active("RankPanel"));
    ASSERT_TRUE(RunUntilRequests(RankPath, 1));
    EXPECT_EQ(RequestsTo(RankPath)[0].body, R"({"user_id":"12"})");
    EXPECT_EQ(TextOf("Basement/0/username"), "p0");
    EXPECT_EQ(TextOf("Basement/0/coins/chip_balance"), "5000");
}

TEST_F(RankScriptTest, PlaceMarksFollowTheRankNotThePosition)
{
    rank().OnRankRequestProcessed(
        Ranking({{2, R"("1,200")"}, {1, "1234.5"}, {3, R"("x")"}, {4, R"("")"}, {0, "0"}, {1, "7"}}), true);
    struct Case {
        int row;
        const char* background;
        const char* crown;
    };
    const Case cases[] = {{0, "rank_bg_2", "crown_silver"}, {1, "rank_bg_1", "crown_gold"},
                          {2, "rank_bg_3", "crown_bronze"}, {3, "rank_bg_other", ""},
                          {4, "rank_bg_other", ""},         {5, "rank_bg_1", "crown_gold"}};
    for (const auto& c : cases) {
        // Row 0 holds rank 2 and so gets silver; ranks 4 and 0 get the plain background and no
        // crown, and the two rows of rank 1 both get gold.
        EXPECT_EQ(Background(c.row), c.background) << c.row;
        EXPECT_EQ(Crown(c.row), c.crown) << c.row;
    }
    // The coins as the server sent them, without number formatting.
    EXPECT_EQ(TextOf("Basement/0/coins/chip_balance"), "1,200");
    EXPECT_EQ(TextOf("Basement/1/coins/chip_balance"), "1234.5");
}

TEST_F(RankScriptTest, EachAnswerReplacesTheRowsAndAnEmptyOrRefusedOneAddsNone)
{
    rank().OnRankRequestProcessed(Ranking({{1, "1"}, {2, "2"}}), true);
    runtime.RunFrames(1);
    rank().OnRankRequestProcessed(Ranking({{3, "3"}}), true);
    runtime.RunFrames(1);
    EXPECT_EQ(TextOf("Basement/0/username"), "p0");
    EXPECT_EQ(Background(0), "rank_bg_3");
    EXPECT_EQ(root->FindChild("Basement/1"), nullptr);

    rank().OnRankRequestProcessed(R"({"response":{"status":false,"data":[]}})", true);
    rank().OnRankRequestProcessed("not json", false);
    runtime.RunFrames(1);
    EXPECT_NE(root->FindChild("Basement/0"), nullptr);
    // Accepted but empty, so unlike the two calls above it does clear the rows.
    rank().OnRankRequestProcessed(Ranking({}), true);
    runtime.RunFrames(1);
    EXPECT_EQ(rank().Basement->childCount(), 1u) << "only the template is left";
}

} // namespace
