#include "lobby/WithdrawPanelScript.h"

#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/net/FormAnswers.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/PrefKeys.h"

namespace LobbyScripts {

namespace {

using Com::Kolvar::WebUtils::FormAnswers;
using Com::Kolvar::WebUtils::WebRequestHandler;

WebRequestHandler* Client()
{
    auto* client = WebRequestHandler::instance.Get();
    if (client == nullptr)
        Engine::Log::Line("WithdrawPanelScript: no WebRequestHandler in the scene");
    return client;
}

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
    POSTUPI = ServiceUrls::POSTUPI();
    POSTBank = ServiceUrls::POSTBank();
    WithdrawAPI = ServiceUrls::WithdrawAPI();
    FetchBankAPI = ServiceUrls::FetchBankAPI();
    FetchUPIBankAPI = ServiceUrls::FetchUPIBankAPI();
    FormAnswers::UpiAccountAnswered.Add(Engine::Bind(this, &WithdrawPanelScript::UPISavebtn));
    FormAnswers::BankAccountSaved.Add(Engine::Bind(this, &WithdrawPanelScript::BankSavebtn));
    FormAnswers::WithdrawAccepted.Add(Engine::Bind(this, &WithdrawPanelScript::ShowWithdrawSuccess));
}

void WithdrawPanelScript::OnDestroy()
{
    FormAnswers::UpiAccountAnswered.Remove(Engine::Bind(this, &WithdrawPanelScript::UPISavebtn));
    FormAnswers::BankAccountSaved.Remove(Engine::Bind(this, &WithdrawPanelScript::BankSavebtn));
    FormAnswers::WithdrawAccepted.Remove(Engine::Bind(this, &WithdrawPanelScript::ShowWithdrawSuccess));
    Instance.ClearIf(this);
}

void WithdrawPanelScript::UPIbtn()
{
    const std::string name = PanelUi::TextOf(_upiActualName);
    const std::string confirm = PanelUi::TextOf(_upiConfirmAddress);
    if (name.empty() && PanelUi::TextOf(_upiAddress).empty() && confirm.empty())
        return;
    if (auto* client = Client())
        client->POSTUPIAPI(POSTUPI, name, confirm, AccountEmail());
}

void WithdrawPanelScript::UPISavebtn()
{
    const std::string name = StoreInput(PrefKeys::_upiActualName, _upiActualName);
    StoreInput(PrefKeys::_upiAddress, _upiAddress);
    const std::string confirm = StoreInput(PrefKeys::_upiConfirmAddress, _upiConfirmAddress);
    PanelUi::Show(UPIPanel, false);
    PanelUi::Show(PaymentMethodPanel, true);
    PanelUi::SetText(_userName, name);
    PanelUi::SetText(UserNameUPI_withdraw, name);
    PanelUi::SetText(_userId, confirm);
    PanelUi::SetText(UserIdUPI_withdraw, confirm);
    UPICancelbtn();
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

void WithdrawPanelScript::BankSavebtn()
{
    PanelUi::Show(BankAccountDetail, true);
    // Once an account exists the add buttons move to their second place.
    PanelUi::Show(NewUPI_OriginalPos, false);
    PanelUi::Show(NewBankAcc_OriginalPos, false);
    PanelUi::Show(NewUPI_NewPos, true);
    PanelUi::Show(NewBankAcc_NewPos, true);
    const std::string name = StoreInput(PrefKeys::_bankActualName, _bankActualName);
    const std::string ifsc = StoreInput(PrefKeys::_bankIFSCCode, _bankIFSCCode);
    const std::string account = StoreInput(PrefKeys::_bankAccountNumber, _bankAccountNumber);
    PanelUi::SetText(_userName_bankAcc, name);
    PanelUi::SetText(IFSCcode, ifsc);
    PanelUi::SetText(AccNumber, account);
    PanelUi::SetText(Usernamebank_withdraw, name);
    PanelUi::SetText(IFSCcode_withdraw, ifsc);
    PanelUi::SetText(AccNumber_withdraw, account);
    BankCancelbtn();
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
    if (!amount || *amount < MinimumWithdrawal)
        return;
    if (auto* client = Client())
        client->WithDrawAPI(WithdrawAPI, AccountEmail(), typed);
}

void WithdrawPanelScript::FetchUPIBank()
{
    if (auto* client = Client())
        client->FetchBankAPI(FetchBankAPI, AccountEmail());
}

void WithdrawPanelScript::ShowWithdrawSuccess() { PanelUi::Show(SuccessWithdrawal_Panel, true); }

} // namespace LobbyScripts
