/*
 * Builds the full address of each lobby service by joining a host base from HostSettings with a
 * fixed path. WebServices and Account do the joining for their two servers, and the named getters
 * only supply the path. The settings are read on each call, so a string fetched earlier does not
 * follow a later change of host.
 */
#include "lobby/net/ServiceUrls.h"

#include "engine/http/Http.h"
#include "state/HostSettings.h"

namespace LobbyScripts {

// Plain concatenation with no slash added or removed, so the path must bring its own leading
// slash.
std::string ServiceUrls::WebServices(std::string_view path)
{
    return HostSettings::Current().WebBase() + std::string(path);
}
std::string ServiceUrls::Account(std::string_view path)
{
    return HostSettings::Current().AccountBase() + std::string(path);
}

std::string ServiceUrls::RankURL() { return WebServices("/dralo_game/WebServices/myRank"); }
std::string ServiceUrls::SafeURL() { return WebServices("/dralo_game/WebServices/safeLocker"); }
std::string ServiceUrls::ShopURL() { return WebServices("/dralo_game/WebServices/AddChips"); }
std::string ServiceUrls::ProfileUrl() { return WebServices("/dralo_game/WebServices/updateProfile"); }
// The three diamond services live under dralo_game_new, while the other web services use
// dralo_game; the prefixes are not interchangeable.
std::string ServiceUrls::DiamondAddUrl() { return WebServices("/dralo_game_new/WebServices/AddDiamond"); }
std::string ServiceUrls::DiamondOfferUrl() { return WebServices("/dralo_game_new/WebServices/DiamondOfferDatails"); }
std::string ServiceUrls::BuyDiamondUrl() { return WebServices("/dralo_game_new/WebServices/BuyDiamond"); }

std::string ServiceUrls::LoginURL() { return Account("/auth/login"); }
std::string ServiceUrls::SignUpURL() { return Account("/auth/signUp"); }
std::string ServiceUrls::VerifyEmailURL() { return Account("/auth/verifyemail"); }
std::string ServiceUrls::ForgotPasswordURL() { return Account("/auth/forgotPassword"); }
std::string ServiceUrls::ResetPwdURL() { return Account("/auth/verifyForgetOTP"); }
std::string ServiceUrls::POSTUPI() { return Account("/user/UPI"); }
std::string ServiceUrls::POSTBank() { return Account("/user/Bank"); }
std::string ServiceUrls::WithdrawAPI() { return Account("/user/withdrawRequest"); }
std::string ServiceUrls::FetchBankAPI() { return Account("/user/getfetchBank"); }
std::string ServiceUrls::FetchUPIBankAPI() { return Account("/user/fetchUPIBank"); }
std::string ServiceUrls::uploadImageURL() { return Account("/uploadImage"); }

// Built directly from SellerBase, since neither of the two joining helpers covers this third host.
std::string ServiceUrls::CoinSellerList() { return HostSettings::Current().SellerBase() + "/api/v1/coin-seller-list"; }

std::string ServiceUrls::AddMoneyPage() { return WebServices("/dralo_game/Home/addMoney"); }

// An amount typed as "5&user_id=9" comes out as amount=5%26user_id%3D9, one value, and the user_id
// key given first stays the only one. The keys are literals and need no escaping.
std::string ServiceUrls::AddMoneyPage(std::string_view user_id, std::string_view amount, std::string_view order_id)
{
    // Typed or stored values never reach the query unescaped: a '&' or '='
    // in them would otherwise add or replace a key of the payment order.
    return AddMoneyPage() + "?user_id=" + Engine::Http::Escape(user_id) + "&amount=" + Engine::Http::Escape(amount) +
           "&order_id=" + Engine::Http::Escape(order_id);
}

} // namespace LobbyScripts
