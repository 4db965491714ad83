#pragma once
// The withdrawal screens: saving a UPI address or a bank account as the
// payout account, and asking for a withdrawal. Requests go to the account
// server and name the player by the stored "email"; the answers come back
// through FormAnswers. Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"
#include "lobby/net/WebRequestHandler.h"

namespace LobbyScripts {

class WithdrawPanelScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<WithdrawPanelScript> Instance{"WithdrawPanelScript"};

    // A withdrawal below this many coins is not sent.
    static constexpr int64_t MinimumWithdrawal = 300;

    // ---- Set by the scene: inputs.
    Engine::UI::InputField* _upiActualName = nullptr;
    Engine::UI::InputField* _upiAddress = nullptr;
    Engine::UI::InputField* _upiConfirmAddress = nullptr;
    Engine::UI::InputField* _bankActualName = nullptr;
    Engine::UI::InputField* _bankIFSCCode = nullptr;
    Engine::UI::InputField* _bankAccountNumber = nullptr;
    Engine::UI::InputField* _withdrawalAmt = nullptr;
    // ---- Display texts.
    Engine::UI::Text* _userName = nullptr;
    Engine::UI::Text* _userId = nullptr;
    Engine::UI::Text* UserNameUPI_withdraw = nullptr;
    Engine::UI::Text* UserIdUPI_withdraw = nullptr;
    Engine::UI::Text* _userName_bankAcc = nullptr;
    Engine::UI::Text* IFSCcode = nullptr;
    Engine::UI::Text* AccNumber = nullptr;
    Engine::UI::Text* Usernamebank_withdraw = nullptr;
    Engine::UI::Text* IFSCcode_withdraw = nullptr;
    Engine::UI::Text* AccNumber_withdraw = nullptr;
    // ---- Panels and markers.
    Engine::GameObject* SuccessWithdrawal_Panel = nullptr;
    Engine::GameObject* PaymentMethodPanel = nullptr;
    Engine::GameObject* UPIPanel = nullptr;
    Engine::GameObject* BankAccountPanel = nullptr;
    Engine::GameObject* BankAccountDetail = nullptr;
    Engine::GameObject* NewUPI_OriginalPos = nullptr;
    Engine::GameObject* NewBankAcc_OriginalPos = nullptr;
    Engine::GameObject* NewUPI_NewPos = nullptr;
    Engine::GameObject* NewBankAcc_NewPos = nullptr;

    // Registers the instance and subscribes to the account answers.
    void Awake() override;
    void OnDestroy() override;

    // Sends the UPI account unless all three UPI inputs are empty; the
    // confirm address is the one sent, and only when the two addresses
    // agree (a toast says when they do not).
    void UPIbtn();
    // Stores the UPI inputs, shows them and clears the inputs.
    void UPISavebtn();
    // Clears the three UPI inputs.
    void UPICancelbtn();
    // Sends the bank account unless all three bank inputs are empty.
    void BankBtn();
    // Stores the bank inputs, shows them, moves the add buttons to their
    // second place and clears the inputs.
    void BankSavebtn();
    // Clears the three bank inputs.
    void BankCancelbtn();
    // Sends a withdrawal when the amount is a whole number of at least 300.
    void withdrawalBtn();
    // Sends the payout-account fetch; its answer shows the saved accounts.
    void FetchUPIBank();
    // Empties the account texts, then fetches the saved accounts.
    void ShowSavedAccounts();
    // Shows the accounts of a fetch answer (an empty one shows none).
    void OnAccountsFetched(Com::Kolvar::WebUtils::WebRequestHandler::FetchData accounts);
    // A withdrawal was accepted: the success panel, and the balance after
    // the hold (-1: asked of the web services) on the home screen.
    void ShowWithdrawSuccess(int64_t balance);

    // The addresses in use.
    const std::string& postUpiUrl() const { return POSTUPI; }
    const std::string& postBankUrl() const { return POSTBank; }
    const std::string& withdrawUrl() const { return WithdrawAPI; }
    const std::string& fetchBankUrl() const { return FetchBankAPI; }

private:
    void ShowBankAccount(const std::string& name, const std::string& ifsc, const std::string& account);
    void ShowUpiAccount(const std::string& name, const std::string& address);

    std::string POSTUPI;
    std::string POSTBank;
    std::string WithdrawAPI;
    std::string FetchBankAPI;
    std::string FetchUPIBankAPI;
};

} // namespace LobbyScripts
