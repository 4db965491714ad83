/*
 * Plays the diamond offer panel with canned server replies, from opening the offer to paying for a
 * pack. ShowDiamondUI asks whether the offer is open and only then for the list; ShowList skips
 * both requests and hands the list straight to the panel. Pressing a row chooses its pack, the
 * confirm button sends the purchase, and the answer sets the balance. That balance is static in
 * UserDetail, so tests that depend on it set it first.
 */
#include "lobby/DiamondOffer.h"

#include <boost/json.hpp>

#include "LobbyPanelsFixture.h"
#include "engine/base/Log.h"
#include "lobby/BuyDiamond.h"
#include "state/PrefKeys.h"

namespace {

using LobbyScripts::BuyDiamond;
using LobbyScripts::DiamondOffer;

constexpr const char* OfferPath = "/dralo_game_new/WebServices/AddDiamond";
constexpr const char* ListPath = "/dralo_game_new/WebServices/DiamondOfferDatails";
constexpr const char* BuyPath = "/dralo_game_new/WebServices/BuyDiamond";

// Numbers the packs by place: prices "100" and "99" become ids 1 and 2 with quantities 10 and 20.
// Prices are sent as strings and quantities as numbers.
std::string Packs(const std::vector<std::string>& prices)
{
    std::string data;
    for (size_t i = 0; i < prices.size(); ++i)
        data += (i ? "," : "") + std::string(R"({"diamond_id":)") + std::to_string(i + 1) + R"(,"buy_amt":")" +
                prices[i] + R"(","qty":)" + std::to_string(10 * (i + 1)) + R"(,"image":"http://pictures/)" +
                std::to_string(i) + R"("})";
    return R"({"response":{"status":true,"message":"list","data":[)" + data + "]}}";
}

class DiamondOfferTest : public LobbyPanelsFixture {
protected:
    DiamondOffer& offer() { return TestSupport::Need(DiamondOffer::Instance.Get(), "DiamondOffer.Instance"); }
    Engine::UI::Button& confirm() { return *offer().AddGemsButton; }
    // The extra frame lets the new rows start, so that tests can press and read them right away.
    void ShowList(const std::vector<std::string>& prices)
    {
        offer().SafePanel->SetActive(true);
        offer().OnOfferListProcessed(Packs(prices), true);
        runtime.RunFrames(1);
    }
};

TEST_F(DiamondOfferTest, AnOpenOfferListsOneRowPerPackWithThePictureOfItsPlace)
{
    UserDetail::UserId = 9;
    UserDetail::Balance = 250;
    Reply(OfferPath, 200, R"({"response":{"status":true,"message":"open","data":[]}})");
    std::vector<std::string> prices;
    // Eight packs are two more than the six pictures, to reach the rows that share the last one.
    for (int i = 1; i <= 8; ++i)
        prices.push_back(std::to_string(i * 10));
    Reply(ListPath, 200, Packs(prices));
    offer().ShowDiamondUI();
    EXPECT_EQ(TextOf("BalanceCapital"), "250");
    ASSERT_TRUE(RunUntilRequests(ListPath, 1));

    EXPECT_EQ(RequestsTo(OfferPath)[0].body, R"({"user_id":"9","diamond_id":"8","free_fire_id":"123456789"})");
    EXPECT_EQ(RequestsTo(ListPath)[0].body, R"({"user_id":"9"})");
    EXPECT_FALSE(Active("OfferMessage"));
    EXPECT_EQ(TextOf("Content/0/buy_amt"), "10");
    EXPECT_EQ(TextOf("Content/0/qty"), "10");
    // The picture follows from the row's place, not from the image address in the list: row 0 has
    // diamond_1 and row 5 diamond_6.
    EXPECT_EQ(Need<Engine::UI::Image>("Content/0/DiamondImage").sprite, "diamond_1");
    EXPECT_EQ(Need<Engine::UI::Image>("Content/5/DiamondImage").sprite, "diamond_6");
    // Past the configured pictures, rows keep the last one.
    EXPECT_EQ(Need<Engine::UI::Image>("Content/7/DiamondImage").sprite, "diamond_6");
}

TEST_F(DiamondOfferTest, ARefusedOfferShowsTheServersMessageAndListsNothing)
{
    Engine::LogCapture log;
    Reply(OfferPath, 200, R"({"response":{"status":false,"message":"Offer closed"}})");
    offer().ShowDiamondUI();
    ASSERT_TRUE(RunUntilRequests(OfferPath, 1));
    EXPECT_TRUE(Active("OfferMessage"));
    EXPECT_EQ(TextOf("OfferMessage"), "Offer closed");
    EXPECT_TRUE(log.Contains("Offer Not Valid Offer closed"));
    // The list is asked for only after an open offer, so a refusal ends the exchange here.
    EXPECT_TRUE(RequestsTo(ListPath).empty());
}

// The coins are spent at the server: the shown balance changes only with
// its answer, never on the press alone.
TEST_F(DiamondOfferTest, APackMustCostLessThanTheBalanceAndTheServersAnswerSetsIt)
{
    UserDetail::UserId = 9;
    UserDetail::Balance = 100;
    Reply(
        BuyPath, 200,
        R"({"response":{"status":true,"message":"20 diamonds added","data":{"chip_balance":1,"diamond_balance":20}}})");
    // With a balance of 100 these prices sit on both sides of the limit: 100 is refused because
    // the price must be below the balance, and 99 passes.
    ShowList({"100", "99"});
    Press("Content/0");
    EXPECT_EQ(TextOf("AddGems"), "Insufficient Balance");
    EXPECT_FALSE(confirm().interactable);
    Press("Content/1");
    EXPECT_EQ(TextOf("AddGems"), "99");
    ASSERT_TRUE(confirm().interactable);
    confirm().Press();
    EXPECT_EQ(UserDetail::Balance, 100) << "nothing is spent before the server says so";
    EXPECT_FALSE(confirm().interactable);
    ASSERT_TRUE(RunUntilRequests(BuyPath, 1));
    boost::system::error_code ec;
    auto sent = boost::json::parse(RequestsTo(BuyPath)[0].body, ec);
    ASSERT_FALSE(ec);
    // The ids travel as strings, and the pack is the second one, chosen after the first was
    // refused.
    EXPECT_EQ(sent.at("user_id"), "9");
    EXPECT_EQ(sent.at("diamond_id"), "2");
    EXPECT_EQ(sent.at("purchase_id").as_string().size(), 32u);
    // The new balance is the answer's chip_balance; diamond_balance, 20, does not enter it. The
    // same value reaches the label and the stored preference.
    EXPECT_EQ(UserDetail::Balance, 1);
    EXPECT_EQ(TextOf("BalanceCapital"), "1");
    EXPECT_EQ(TextOf("AddGems"), "20 diamonds added");
    EXPECT_EQ(Engine::PlayerPrefs::GetFloat(PrefKeys::balance), 1.0f);
}

TEST_F(DiamondOfferTest, ConfirmingBuysTheLastChosenPackOnce)
{
    UserDetail::UserId = 9;
    UserDetail::Balance = 1000;
    Reply(BuyPath, 200,
          R"({"response":{"status":true,"message":"ok","data":{"chip_balance":880,"diamond_balance":20}}})");
    ShowList({"300", "120"});
    Press("Content/0");
    // The later press replaces the earlier choice, so pack 2 is bought.
    Press("Content/1");
    confirm().Press();
    // The first press has already disabled the button, so this one must send nothing. The five
    // frames further down give a second request time to show up.
    confirm().Press();
    ASSERT_TRUE(RunUntilRequests(BuyPath, 1));
    runtime.RunFrames(5);
    ASSERT_EQ(RequestsTo(BuyPath).size(), 1u);
    EXPECT_NE(RequestsTo(BuyPath)[0].body.find(R"("diamond_id":"2")"), std::string::npos);
    EXPECT_EQ(UserDetail::Balance, 880);
}

TEST_F(DiamondOfferTest, ARefusedPurchaseShowsWhyAndChangesNoBalance)
{
    UserDetail::UserId = 9;
    UserDetail::Balance = 1000;
    // The refusal carries a chip_balance of 50 on purpose: the balance staying at 1000 shows that
    // the status is heeded before the data.
    Reply(BuyPath, 200, R"({"response":{"status":false,"message":"Insufficient Balance","data":{"chip_balance":50}}})");
    ShowList({"300"});
    Press("Content/0");
    confirm().Press();
    ASSERT_TRUE(RunUntilRequests(BuyPath, 1));
    EXPECT_TRUE(Active("OfferMessage"));
    EXPECT_EQ(TextOf("OfferMessage"), "Insufficient Balance");
    EXPECT_EQ(UserDetail::Balance, 1000);
}

TEST_F(DiamondOfferTest, PricesThatAreNotPositiveWholeNumbersCannotBeChosen)
{
    UserDetail::Balance = 1000;
    // No number, a negative one, zero and a fraction: one price for each way to miss a positive
    // whole number.
    ShowList({"abc", "-50", "0", "12.5"});
    for (int row = 0; row < 4; ++row) {
        auto* pack = root->FindChild("Content/" + std::to_string(row))->GetComponent<BuyDiamond>();
        EXPECT_FALSE(pack->BuyButton->interactable) << row;
    }
    // Calls the handler directly, past the disabled buttons. Subtracting -50 would raise the
    // balance to 1050, so the handler must hold the rule as well.
    offer().OnAddGemsClick(-50);
    EXPECT_EQ(UserDetail::Balance, 1000);
}

// Rows start in the frame after the list arrives, after that frame's
// presses: a pack pressed at once stays confirmable.
TEST_F(DiamondOfferTest, APackPressedInTheFrameItsRowAppearsStaysConfirmable)
{
    UserDetail::Balance = 1000;
    offer().SafePanel->SetActive(true);
    // ShowList would run a frame and start the row before the press, so the list is handed over
    // directly here.
    offer().OnOfferListProcessed(Packs({"300"}), true);
    Press("Content/0");
    runtime.RunFrames(2);
    EXPECT_EQ(TextOf("AddGems"), "300");
    EXPECT_TRUE(confirm().interactable);
}

TEST_F(DiamondOfferTest, ANewListReplacesTheRowsOfTheLastOne)
{
    ShowList({"10", "20", "30"});
    // The second list is shorter, so a row left over from the first would still be found at
    // Content/1.
    ShowList({"40"});
    EXPECT_EQ(TextOf("Content/0/buy_amt"), "40");
    EXPECT_EQ(root->FindChild("Content/1"), nullptr);
    EXPECT_EQ(offer().Content->childCount(), 2u) << "the template and one row";
}

} // namespace
