/*
 * Checks the service addresses built from the configured hosts. The fixture puts three test hosts
 * into the shared HostSettings, the address functions combine them with scheme, port and path, and
 * the results are compared as whole strings.
 */
#include "lobby/net/ServiceUrls.h"

#include <functional>

#include <gtest/gtest.h>

#include "lobby/net/Constants.h"
#include "state/HostSettings.h"

namespace {

using LobbyScripts::Constants;
using LobbyScripts::ServiceUrls;

class ServiceUrlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostSettings::Current().webHost = "web.test";
        HostSettings::Current().accountHost = "acc.test";
        // The seller host brings its own port, so the expected address keeps 8443 and gets no
        // second port.
        HostSettings::Current().sellerHost = "sell.test:8443";
    }
    // The settings are shared by the whole process; resetting them keeps these hosts out of later
    // tests.
    void TearDown() override { HostSettings::Current() = HostSettings{}; }
};

TEST_F(ServiceUrlsTest, EveryAddressHasTheSchemePortAndPathOfItsServer)
{
    struct Case {
        // Holds the function and not its result, so the address is built when the loop calls it.
        std::function<std::string()> url;
        const char* expected;
    };
    const Case cases[] = {
        {Constants::BaseURL, "https://web.test:443/dralo_game/WebServices/"},
        {Constants::LoginURL, "https://web.test:443/dralo_game/WebServices/loginPassword"},
        {Constants::GuestURL, "https://web.test:443/dralo_game/WebServices/Guestlogin"},
        {Constants::AddDiamondURL, "https://web.test:443/dralo_game/WebServices/AddDiamond"},
        {Constants::UPLOAD_PROFILE_URL, "http://acc.test:5000/uploadImage"},
        {ServiceUrls::ShopURL, "https://web.test:443/dralo_game/WebServices/AddChips"},
        {ServiceUrls::DiamondAddUrl, "https://web.test:443/dralo_game_new/WebServices/AddDiamond"},
        {ServiceUrls::DiamondOfferUrl, "https://web.test:443/dralo_game_new/WebServices/DiamondOfferDatails"},
        {ServiceUrls::LoginURL, "http://acc.test:5000/auth/login"},
        {ServiceUrls::ResetPwdURL, "http://acc.test:5000/auth/verifyForgetOTP"},
        {ServiceUrls::WithdrawAPI, "http://acc.test:5000/user/withdrawRequest"},
        {ServiceUrls::CoinSellerList, "https://sell.test:8443/api/v1/coin-seller-list"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.url(), c.expected);
}

TEST_F(ServiceUrlsTest, PaymentPageEscapesEachQueryValue)
{
    EXPECT_EQ(ServiceUrls::AddMoneyPage("12", "500", "12123456"),
              "https://web.test:443/dralo_game/Home/addMoney?user_id=12&amount=500&order_id=12123456");
    // Unescaped, the first value would add a second amount parameter and the # would cut off the
    // order id as a fragment. Escaped, & becomes %26, = becomes %3D, the space %20 and # %23.
    EXPECT_EQ(ServiceUrls::AddMoneyPage("1&amount=9", "5 0", "x#"),
              "https://web.test:443/dralo_game/Home/addMoney?user_id=1%26amount%3D9&amount=5%200&order_id=x%23");
}

} // namespace
