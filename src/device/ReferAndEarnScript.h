#pragma once
// The refer-and-earn panel: shares the invitation text through the
// system's send intent, aimed at one app (WhatsApp by default, or
// Facebook). One share at a time: presses while a share is under way are
// ignored until the application has the focus again. Main thread only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Text.h"

class ReferAndEarnScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<ReferAndEarnScript> Instance{"ReferAndEarnScript"};

    static constexpr const char* WhatsAppPackage = "com.whatsapp";
    static constexpr const char* FacebookPackage = "com.facebook.katana";

    // ---- Set by the scene.
    Engine::GameObject* ReferAndEarnPanel = nullptr;
    // Shows the signed-in player's referral code when the panel opens; may be null.
    Engine::UI::Text* ReferCode = nullptr;

    // True while a share is under way.
    bool isProcessing = false;
    // The app the next share is aimed at.
    std::string packageName = WhatsAppPackage;
    // Whether the application has the input focus (follows every change).
    bool isFocus = true;

    void Awake() override;
    // A share whose routine ends with the object must not block later ones.
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

    // Shows the panel.
    void ShowReferAndEarnUI();
    // Click sound, then hides the panel.
    void CloseReferAndEarnUI();
    // Aim the share at WhatsApp / Facebook (kept for later shares), then share.
    void ShareWhatsAppBtn();
    void SharefacebookBtn();
    // Shares with the current packageName; nothing while a share runs.
    void ShareText();
    // Puts the player's referral id on the clipboard, or the invitation when
    // the player has none.
    void CopyTextBtn();

    // The invitation's subject and text (the text ends with the download link).
    static std::string Subject();
    static std::string InvitationText();

private:
    // Sends the intent, then waits until the application has the focus.
    Engine::Routine ShareTextInAnroid();
};
