/*
 * Drives the shop panel by pressing its buttons and checks what leaves it: the payment page handed
 * to the host, the credit request sent to the server, and the texts and images on screen. The
 * tests fill the static UserDetail fields first, then open the shop, then press. The server's
 * balance is read back from those same fields after the credit request is answered.
 */
#include "lobby/ShopScript.h"

#include <boost/url/parse.hpp>

#include "LobbyPanelsFixture.h"

namespace {

using LobbyScripts::ShopScript;

constexpr const char* ShopPath = "/dralo_game/WebServices/AddChips";

class ShopScriptTest : public LobbyPanelsFixture {
protected:
    ShopScript& shop() { return TestSupport::Need(ShopScript::Instance.Get(), "ShopScript.Instance"); }
};

TEST_F(ShopScriptTest, OrderIdsAreTheUserIdFollowedByFiveDigitsBelow99999)
{
    // With the empty id the prefix has length 0 and the whole order id must be the number; with
    // U17 the digits start at index 3.
    for (const char* id : {"", "U17"}) {
        UserDetail::ID = id;
        for (int i = 0; i < 200; ++i) {
            const std::string order = shop().NewOrderId();
            ASSERT_EQ(order.substr(0, UserDetail::ID.size()), UserDetail::ID);
            const int digits = std::stoi(order.substr(UserDetail::ID.size()));
            ASSERT_GE(digits, 10000);
            ASSERT_LE(digits, 99998);
        }
    }
    // The upper bound is exclusive, so 5 to 6 can give nothing but 5, while two equal bounds
    // return that bound.
    EXPECT_EQ(shop().OrderIdRandomNumber(5, 6), 5);
    EXPECT_EQ(shop().OrderIdRandomNumber(9, 9), 9);
}

TEST_F(ShopScriptTest, PayOpensThePaymentPageWithItsQueryInOrder)
{
    UserDetail::UserId = 42;
    UserDetail::ID = "A&B";
    shop().ShowShopUI();
    Press("SelectChip/500");
    Press("AddChips");
    ASSERT_EQ(host->Count("openWebView"), 1u);
    const std::string address = host->Calls().back().args.at(0);
    const std::string page = "https://" + HostSettings::Current().webHost + "/dralo_game/Home/addMoney?";
    ASSERT_EQ(address.substr(0, page.size()), page);
    // params() yields decoded keys and values, so the checks below compare plain text although the
    // address itself is escaped.
    auto url = boost::urls::parse_uri(address);
    ASSERT_TRUE(url.has_value());
    std::vector<std::string> keys;
    for (auto param : url->params())
        keys.push_back(param.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "amount", "order_id"}));
    EXPECT_EQ((*url->params().find("user_id")).value, "42");
    EXPECT_EQ((*url->params().find("amount")).value, "500");
    // The typed id cannot add a query key of its own.
    EXPECT_EQ((*url->params().find("order_id")).value.substr(0, 3), "A&B");
}

TEST_F(ShopScriptTest, ClosingCreditsTheChosenAmountAndShowsTheServersBalance)
{
    UserDetail::UserId = 3;
    UserDetail::Balance = 40;
    Reply(ShopPath, 200, R"({"response":{"status":true,"message":"ok","data":{"user_id":3,"total_chip_balance":50}}})");
    shop().ShowShopUI();
    // No card was pressed, so 10 is the amount chosen on opening, and the same 10 must reach the
    // request body on closing.
    EXPECT_EQ(TextOf("ChipTxt"), "Chips : 10");
    EXPECT_EQ(TextOf("TotalChips"), "40");
    Press("CloseShopUI");
    EXPECT_FALSE(Active("ShopPanel"));
    ASSERT_TRUE(RunUntilRequests(ShopPath, 1));
    EXPECT_EQ(RequestsTo(ShopPath)[0].body, R"({"user_id":"3","chip_amount":"10"})");
    EXPECT_EQ(UserDetail::Balance, 50);
    EXPECT_EQ(TextOf("TotalChips"), "50");
}

TEST_F(ShopScriptTest, CardsAndPaymentMethodsShowOneChoice)
{
    shop().ShowShopUI();
    Press("CardSelectionBtn/2");
    EXPECT_EQ((std::vector<bool>{Active("CardSelectionImage/0"), Active("CardSelectionImage/1"),
                                 Active("CardSelectionImage/2")}),
              (std::vector<bool>{false, false, true}));
    // Index 7 lies past the three images checked here, yet choosing it must still take the
    // highlight off card 2.
    shop().CardSelectionBtn(7);
    EXPECT_FALSE(Active("CardSelectionImage/2"));
    Press("EBrbbtn");
    EXPECT_EQ(Need<Engine::UI::Image>("EBrb").sprite, "toggle_on");
    EXPECT_EQ(Need<Engine::UI::Image>("EBipc").sprite, "toggle_off");
}

} // namespace
