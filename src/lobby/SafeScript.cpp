/*
 * Moves coins between the playable and the safe balance by posting a direction and an amount to
 * the safe service. The arrow's angle is the only record of the direction: DepositeBtn and TakeBtn
 * set it, and Direction, Available and YesBtn derive everything from it. YesBtn checks the amount
 * against the local balances, SendMove posts it, and OnRaferRequestProcessed replaces those
 * balances with the server's. Opening the panel goes the same way with an amount of "0", so its
 * answer refreshes the figures.
 */
#include "lobby/SafeScript.h"

#include "device/AndroidToastMsg.h"
#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/json/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "lobby/HomeScript.h"
#include "lobby/PlayerSession.h"
#include "lobby/net/SafeRecords.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/PrefKeys.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

namespace {

// These strings are sent to the server as the form's action, so their spelling is part of the
// request.
constexpr const char* Deposit = "DEPOSITE";
constexpr const char* Take = "TAKE";

} // namespace

void SafeScript::Awake()
{
    Instance.Set(this);
    SafeURL = ServiceUrls::SafeURL();
}

void SafeScript::OnDestroy() { Instance.ClearIf(this); }

void SafeScript::ShowSafeUI()
{
    PanelUi::SetInput(depositechip, "");
    // Shows the last known figures at once; the answer to the request below overwrites them.
    PanelUi::SetText(Safechip, std::to_string(UserDetail::Safechip));
    PanelUi::SetText(Currentchip, std::to_string(UserDetail::Balance));
    PanelUi::Show(SafePanel, true);
    // A deposit of nothing: the answer carries the server's current balances.
    SendMove(Deposit, "0");
}

void SafeScript::CloseSafeUI() { PanelUi::Show(SafePanel, false); }

void SafeScript::DepositeBtn()
{
    PanelUi::SetInput(depositechip, "");
    if (Arrow != nullptr)
        Arrow->transform().localEulerAngles.z = 0.0f;
    PanelUi::Show(DepositBG, true);
    PanelUi::Show(TakeoutBG, false);
}

void SafeScript::TakeBtn()
{
    PanelUi::SetInput(depositechip, "");
    if (Arrow != nullptr)
        Arrow->transform().localEulerAngles.z = 180.0f;
    PanelUi::Show(DepositBG, false);
    PanelUi::Show(TakeoutBG, true);
}

void SafeScript::ResetBtn() { PanelUi::SetInput(depositechip, ""); }

std::string SafeScript::Direction() const
{
    // The exact float comparison works because the buttons assign exactly 0 or 180. Without an
    // arrow the direction is deposit.
    const bool turned = Arrow != nullptr && Arrow->transform().localEulerAngles.z != 0.0f;
    return turned ? Take : Deposit;
}

int32_t SafeScript::Available() const { return Direction() == Take ? UserDetail::Safechip : UserDetail::Balance; }

std::optional<int64_t> SafeScript::SendableAmount(const std::string& typed, int64_t available)
{
    // A negative amount would pass "not above the balance" and reverse the
    // move's direction on a server that trusts it.
    std::optional<int64_t> amount = Engine::ParseInt64(typed);
    // With 500 available, "0" and "500" pass, while "501", "-5" and "abc" give no value.
    if (!amount || *amount < 0 || *amount > available)
        return std::nullopt;
    return amount;
}

void SafeScript::YesBtn()
{
    const std::string typed = PanelUi::TextOf(depositechip);
    if (typed.empty())
        return;
    if (!SendableAmount(typed, Available())) {
        // Parsed again only to choose the message: a number that is valid and not negative can
        // have failed only by exceeding the balance.
        const auto amount = Engine::ParseInt64(typed);
        if (!amount || *amount < 0)
            AndroidToastMsg::ShowAndroidToastMessage("Enter a whole number of coins");
        else
            AndroidToastMsg::ShowAndroidToastMessage(Direction() == Take ? "The safe does not hold that many coins"
                                                                         : "You do not have that many coins");
        return;
    }
    // The text goes out as typed; the parsed number serves the check alone.
    SendMove(Direction(), typed);
}

void SafeScript::SendMove(std::string action, std::string amount)
{
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client == nullptr) {
        Engine::Log::Line("SafeScript: no WebRequestHandler in the scene");
        return;
    }
    // Noted for the answer handler. Opening the panel notes "", so if the player types "50" before
    // that answer arrives, the texts differ and "50" stays.
    typedAtSend = PanelUi::TextOf(depositechip);
    SafeForm form{std::to_string(UserDetail::UserId), std::move(action), std::move(amount)};
    client->Post(SafeURL, Engine::Json::Write(form), Engine::Bind(this, &SafeScript::OnRaferRequestProcessed));
}

void SafeScript::OnRaferRequestProcessed(std::string json, bool /*success*/)
{
    std::string error;
    auto answer = Engine::Json::Read<SafeRoot>(json, Engine::Json::ReadMode::General, &error);
    if (!answer) {
        Engine::Log::Line("Safe locker answer not read: " + error);
        return;
    }
    // A refusal shows the server's message and leaves the balances, the labels and the typed
    // amount unchanged.
    if (!answer->response.status) {
        AndroidToastMsg::ShowAndroidToastMessage(answer->response.message);
        return;
    }
    // The home screen follows the server's figures too.
    PlayerSession::SetBalances(answer->response.data.chip_balance, answer->response.data.safe_balance);
    if (PanelUi::TextOf(depositechip) == typedAtSend)
        PanelUi::SetInput(depositechip, "");
    // Read from UserDetail, so these lines must follow SetBalances or they would show the figures
    // from before the move.
    PanelUi::SetText(Safechip, std::to_string(UserDetail::Safechip));
    PanelUi::SetText(Currentchip, std::to_string(UserDetail::Balance));
}

} // namespace LobbyScripts
