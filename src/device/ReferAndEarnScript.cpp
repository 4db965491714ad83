/*
 * Runs the invitation panel and lets one share run at a time. A share button stores its target in
 * packageName and calls ShareText, which starts the coroutine unless isProcessing is set. The
 * coroutine raises that flag, sends the intent and lowers the flag once isFocus, kept current by
 * OnApplicationFocus, is true.
 */
#include "device/ReferAndEarnScript.h"

#include "device/PanelUi.h"
#include "device/UtilitySound.h"
#include "engine/core/Application.h"
#include "engine/host/HostBridge.h"
#include "state/HostSettings.h"
#include "state/UserDetail.h"

void ReferAndEarnScript::Awake()
{
    Instance.Set(this);
    // OnApplicationFocus reports changes only, so the state at start is read here.
    isFocus = Engine::Application::isFocused();
}

void ReferAndEarnScript::OnDisable() { isProcessing = false; }

void ReferAndEarnScript::OnDestroy() { Instance.ClearIf(this); }

void ReferAndEarnScript::OnApplicationFocus(bool focused) { isFocus = focused; }

void ReferAndEarnScript::ShowReferAndEarnUI()
{
    // With no referral id the label is blanked, so no bare prefix shows; an id of "AB12" gives
    // "Your code: AB12".
    PanelUi::SetText(ReferCode, UserDetail::refer_id.empty() ? std::string() : "Your code: " + UserDetail::refer_id);
    PanelUi::Show(ReferAndEarnPanel, true);
}

void ReferAndEarnScript::CloseReferAndEarnUI()
{
    if (auto* sound = DravenuPlugin::UtilitySound::Instance.Get())
        sound->ButtonClickSound();
    PanelUi::Show(ReferAndEarnPanel, false);
}

void ReferAndEarnScript::ShareWhatsAppBtn()
{
    // Stored before ShareText checks for a running share, so even an ignored press changes the
    // target of the next one.
    packageName = WhatsAppPackage;
    ShareText();
}

void ReferAndEarnScript::SharefacebookBtn()
{
    packageName = FacebookPackage;
    ShareText();
}

void ReferAndEarnScript::ShareText()
{
    if (isProcessing)
        return;
    StartCoroutine(ShareTextInAnroid());
}

std::string ReferAndEarnScript::Subject() { return "I challenge you to beat my high score in Tessavon"; }

std::string ReferAndEarnScript::InvitationText()
{
    return "I challenge you to beat my high score in Tessavon. Get the Tessavon app from the link below. \nCheers\n\n" +
           HostSettings::Current().downloadLink;
}

void ReferAndEarnScript::CopyTextBtn()
{
    const std::string text = UserDetail::refer_id.empty() ? InvitationText() : UserDetail::refer_id;
    Engine::HostBridge::Current()->SetClipboard(text);
}

Engine::Routine ReferAndEarnScript::ShareTextInAnroid()
{
    isProcessing = true;
    auto host = Engine::HostBridge::Current();
    // On other hosts no intent is sent, but the routine still waits a frame and for the focus
    // before it clears the flag.
    if (host->BehavesAsAndroid()) {
        Engine::SendIntent intent;
        intent.subject = Subject();
        intent.text = InvitationText();
        // The running share keeps the target it started with.
        intent.package = packageName;
        host->StartChooser(intent, "Share your high score");
    }
    // The focus is read once per frame from the next frame on; the chooser
    // may not have taken it yet, and then the share ends there.
    co_await Engine::NextFrame();
    co_await Engine::WaitUntil([this] { return isFocus; });
    isProcessing = false;
}
