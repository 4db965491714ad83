/*
 * Sends payout-account and withdrawal requests through WebRequestHandler and updates the screens
 * when FormAnswers reports back. Each button handler checks its inputs and sends; a separate
 * method, subscribed in Awake, handles the answer. The inputs are the state shared between the two
 * steps: they stay filled after sending, and the answer's handler clears them. Saved and fetched
 * accounts are drawn by the same two methods, ShowUpiAccount and ShowBankAccount.
 */
#include "lobby/WithdrawPanelScript.h"

#include "device/AndroidToastMsg.h"
#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/HomeScript.h"
#include "lobby/PlayerSession.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/PrefKeys.h"

namespace LobbyScripts {

namespace {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;

// Returns null, with a log line, when the scene has no request handler; callers then skip the
// request.
WebRequestHandler* Client()
{
    auto* client = WebRequestHandler::instance.Get();
    if (client == nullptr)
        Engine::Log::Line("WithdrawPanelScript: no WebRequestHandler in the scene");
    return client;
}

// Read from the preferences for each request rather than kept, so a request names whichever
// account is stored at that moment.
std::string AccountEmail() { return Engine::PlayerPrefs::GetString(PrefKeys::email); }

// Writes a field's text under `key`, then answers what the store holds.
std::string StoreInput(std::string_view key, const Engine::UI::InputField* field)
{
    Engine::PlayerPrefs::SetString(key, PanelUi::TextOf(field));
    return Engine::PlayerPrefs::GetString(key);
}

} // namespace

void WithdrawPanelScript::Awake()
{
    Instance.Set(this);
    // The addresses are copied once here, so a later change of host does not reach a panel that is
    // already awake.
    POSTUPI = ServiceUrls::POSTUPI();
    POSTBank = ServiceUrls::POSTBank();
    WithdrawAPI = ServiceUrls::WithdrawAPI();
    FetchBankAPI = ServiceUrls::FetchBankAPI();
    FetchUPIBankAPI = ServiceUrls::FetchUPIBankAPI();
    FormAnswers::UpiAccountAnswered.Add(Engine::Bind(this, &WithdrawPanelScript::UPISavebtn));
    FormAnswers::BankAccountSaved.Add(Engine::Bind(this, &WithdrawPanelScript::BankSavebtn));
    FormAnswers::WithdrawAccepted.Add(Engine::Bind(this, &WithdrawPanelScript::ShowWithdrawSuccess));
    FormAnswers::PayoutAccountsFetched.Add(Engine::Bind(this, &WithdrawPanelScript::OnAccountsFetched));
}

// Takes back each subscription made in Awake, using the same object and method so that the entry
// matches. A handler added there needs its removal here, or an answer could call a destroyed
// panel.
void WithdrawPanelScript::OnDestroy()
{
    FormAnswers::UpiAccountAnswered.Remove(Engine::Bind(this, &WithdrawPanelScript::UPISavebtn));
    FormAnswers::BankAccountSaved.Remove(Engine::Bind(this, &WithdrawPanelScript::BankSavebtn));
    FormAnswers::WithdrawAccepted.Remove(Engine::Bind(this, &WithdrawPanelScript::ShowWithdrawSuccess));
    FormAnswers::PayoutAccountsFetched.Remove(Engine::Bind(this, &WithdrawPanelScript::OnAccountsFetched));
    Instance.ClearIf(this);
}

void WithdrawPanelScript::UPIbtn()
{
    const std::string name = PanelUi::TextOf(_upiActualName);
    const std::string confirm = PanelUi::TextOf(_upiConfirmAddress);
    // An untouched form is ignored without a toast, and this must come before the comparison
    // below.
    if (name.empty() && PanelUi::TextOf(_upiAddress).empty() && confirm.empty())
        return;
    // NOTE: only the confirm address is sent; a slip in it would pay out
    // to someone else's address.
    if (PanelUi::TextOf(_upiAddress) != confirm) {
        AndroidToastMsg::ShowAndroidToastMessage("The UPI addresses do not match");
        return;
    }
    if (auto* client = Client())
        client->POSTUPIAPI(POSTUPI, name, confirm, AccountEmail());
}

// Runs when the server has answered, not on the button press. It reads the input fields again, so
// UPIbtn must leave them filled, and clearing them has to come last.
void WithdrawPanelScript::UPISavebtn()
{
    const std::string name = StoreInput(PrefKeys::_upiActualName, _upiActualName);
    StoreInput(PrefKeys::_upiAddress, _upiAddress);
    const std::string confirm = StoreInput(PrefKeys::_upiConfirmAddress, _upiConfirmAddress);
    PanelUi::Show(UPIPanel, false);
    PanelUi::Show(PaymentMethodPanel, true);
    ShowUpiAccount(name, confirm);
    UPICancelbtn();
}

// Writes each value to two texts, so the account list and the withdrawal view show the same
// account. Empty strings blank them.
void WithdrawPanelScript::ShowUpiAccount(const std::string& name, const std::string& address)
{
    PanelUi::SetText(_userName, name);
    PanelUi::SetText(UserNameUPI_withdraw, name);
    PanelUi::SetText(_userId, address);
    PanelUi::SetText(UserIdUPI_withdraw, address);
}

void WithdrawPanelScript::UPICancelbtn()
{
    PanelUi::SetInput(_upiActualName, "");
    PanelUi::SetInput(_upiAddress, "");
    PanelUi::SetInput(_upiConfirmAddress, "");
}

void WithdrawPanelScript::BankBtn()
{
    const std::string name = PanelUi::TextOf(_bankActualName);
    const std::string ifsc = PanelUi::TextOf(_bankIFSCCode);
    const std::string account = PanelUi::TextOf(_bankAccountNumber);
    if (name.empty() && ifsc.empty() && account.empty())
        return;
    if (auto* client = Client())
        client->POSTBankAPI(POSTBank, name, ifsc, account, AccountEmail());
}

// Like UPISavebtn, it takes the values from the inputs when the answer arrives, so they are stored
// and shown before BankCancelbtn empties them.
void WithdrawPanelScript::BankSavebtn()
{
    const std::string name = StoreInput(PrefKeys::_bankActualName, _bankActualName);
    const std::string ifsc = StoreInput(PrefKeys::_bankIFSCCode, _bankIFSCCode);
    const std::string account = StoreInput(PrefKeys::_bankAccountNumber, _bankAccountNumber);
    ShowBankAccount(name, ifsc, account);
    BankCancelbtn();
}

void WithdrawPanelScript::ShowBankAccount(const std::string& name, const std::string& ifsc, const std::string& account)
{
    // Once an account exists the add buttons move to their second place.
    const bool saved = !account.empty();
    PanelUi::Show(BankAccountDetail, saved);
    PanelUi::Show(NewUPI_OriginalPos, !saved);
    PanelUi::Show(NewBankAcc_OriginalPos, !saved);
    PanelUi::Show(NewUPI_NewPos, saved);
    PanelUi::Show(NewBankAcc_NewPos, saved);
    PanelUi::SetText(_userName_bankAcc, name);
    PanelUi::SetText(IFSCcode, ifsc);
    PanelUi::SetText(AccNumber, account);
    PanelUi::SetText(Usernamebank_withdraw, name);
    PanelUi::SetText(IFSCcode_withdraw, ifsc);
    PanelUi::SetText(AccNumber_withdraw, account);
}

void WithdrawPanelScript::BankCancelbtn()
{
    PanelUi::SetInput(_bankActualName, "");
    PanelUi::SetInput(_bankIFSCCode, "");
    PanelUi::SetInput(_bankAccountNumber, "");
}

void WithdrawPanelScript::withdrawalBtn()
{
    const std::string typed = PanelUi::TextOf(_withdrawalAmt);
    const std::optional<int64_t> amount = Engine::ParseInt64(typed);
    // Text that is not a whole number is treated like an amount that is too small: "299" gets the
    // toast, "300" is sent, and an empty field does nothing.
    if (!amount || *amount < MinimumWithdrawal) {
        if (!typed.empty())
            AndroidToastMsg::ShowAndroidToastMessage("The smallest withdrawal is " + std::to_string(MinimumWithdrawal) +
                                                     " coins");
        return;
    }
    // The text goes out as typed, not as the parsed number. The field keeps it until
    // ShowWithdrawSuccess clears it, so a refused request can be tried again.
    if (auto* client = Client())
        client->WithDrawAPI(WithdrawAPI, AccountEmail(), typed);
}

// Returns before there is an answer; the accounts arrive later through PayoutAccountsFetched in
// OnAccountsFetched.
void WithdrawPanelScript::FetchUPIBank()
{
    if (auto* client = Client())
        client->FetchBankAPI(FetchBankAPI, AccountEmail());
}

void WithdrawPanelScript::ShowSavedAccounts()
{
    // An empty answer is shown first, so accounts from an earlier visit do not stay on screen
    // while the fetch runs or if it fails.
    OnAccountsFetched({});
    FetchUPIBank();
}

void WithdrawPanelScript::OnAccountsFetched(Com::Kolvar::WebUtils::WebRequestHandler::FetchData accounts)
{
    ShowUpiAccount(accounts.UPI.actual_name, accounts.UPI.upi_address);
    ShowBankAccount(accounts.Bank.actual_name, accounts.Bank.ifsc_code, accounts.Bank.account_number);
}

void WithdrawPanelScript::ShowWithdrawSuccess(int64_t balance)
{
    PanelUi::SetInput(_withdrawalAmt, "");
    PanelUi::Show(SuccessWithdrawal_Panel, true);
    // Zero is a valid balance and is taken as it is. A negative value means the answer carried
    // none, so the home screen asks the server; without a home screen the old balance stays.
    if (balance >= 0)
        PlayerSession::SetBalances(balance);
    else if (auto* home = HomeScript::Instance.Get())
        home->RefreshFromServer();
}

} // namespace LobbyScripts
