#pragma once
// The default address of every service a lobby screen calls. Each screen
// copies the ones it uses into its own private fields when it is created
// (RankScript::RankURL = ServiceUrls::RankURL(), ...). Hosts come from
// HostSettings::Current(); schemes, ports and paths are fixed here.
// Main thread.

#include <string>
#include <string_view>

namespace LobbyScripts {

class ServiceUrls {
public:
    // "https://<web host>" + path.
    static std::string WebServices(std::string_view path);
    // "http://<account host, default port 5000>" + path.
    static std::string Account(std::string_view path);

    // ---- Web services (HTTPS).
    static std::string RankURL();       // RankScript.RankURL: /dralo_game/WebServices/myRank
    static std::string SafeURL();       // SafeScript.SafeURL: /dralo_game/WebServices/safeLocker
    static std::string ShopURL();       // ShopScript.ShopURL: /dralo_game/WebServices/AddChips
    static std::string ProfileUrl();    // ProfileScript.ProfileUrl: /dralo_game/WebServices/updateProfile
    static std::string DiamondAddUrl(); // DiamondOffer.DiamondAddUrl: /dralo_game_new/WebServices/AddDiamond
    static std::string
    DiamondOfferUrl();                  // DiamondOffer.DiamondOfferUrl: /dralo_game_new/WebServices/DiamondOfferDatails
    static std::string BuyDiamondUrl(); // DiamondOffer's purchase: /dralo_game_new/WebServices/BuyDiamond

    // ---- Account server (plain HTTP, port 5000).
    static std::string LoginURL();          // LoginScript.LoginURL: /auth/login
    static std::string SignUpURL();         // RegisterScript.OTPURL: /auth/signUp
    static std::string VerifyEmailURL();    // RegisterScript.RegisterURL: /auth/verifyemail
    static std::string ForgotPasswordURL(); // ForgetPasswordScript.OTPURL: /auth/forgotPassword
    static std::string ResetPwdURL();       // ForgetPasswordScript.ResetPwdURL: /auth/verifyForgetOTP
    static std::string POSTUPI();           // WithdrawPanelScript.POSTUPI: /user/UPI
    static std::string POSTBank();          // WithdrawPanelScript.POSTBank: /user/Bank
    static std::string WithdrawAPI();       // WithdrawPanelScript.WithdrawAPI: /user/withdrawRequest
    static std::string FetchBankAPI();      // WithdrawPanelScript.FetchBankAPI: /user/getfetchBank
    static std::string FetchUPIBankAPI();   // WithdrawPanelScript.FetchUPIBankAPI: /user/fetchUPIBank (unused)
    static std::string uploadImageURL();    // UploadFile.uploadImageURL: /uploadImage

    // ---- Others.
    // The coin-seller directory: "https://<seller host>/api/v1/coin-seller-list".
    static std::string CoinSellerList();
    // The coin purchase page without its query: .../dralo_game/Home/addMoney.
    static std::string AddMoneyPage();
    // The page with its query "?user_id=..&amount=..&order_id=..". Each value
    // is percent-encoded, so no typed text can add or change a query key;
    // plain digits are unchanged.
    static std::string AddMoneyPage(std::string_view user_id, std::string_view amount, std::string_view order_id);
};

} // namespace LobbyScripts
