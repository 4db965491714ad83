#pragma once
// The profile panel: shows the signed-in player's mobile number, balance,
// name, id and avatar from UserDetail, and opens the avatar chooser, the
// name change and (for a player without a mobile number) the registration
// panel that binds the account. Choosing an avatar sends it to the web
// services (updateProfile). Main thread only.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Text.h"

namespace LobbyScripts {

class ProfileScript : public Engine::Component {
public:
    static inline Engine::InstanceSlot<ProfileScript> Instance{"ProfileScript"};

    // ---- Set by the scene.
    Engine::GameObject* ProfilePanel = nullptr;
    Engine::GameObject* AvtarPanel = nullptr;
    Engine::GameObject* ChangeNamePanel = nullptr;
    Engine::UI::Text* PhoneTxt = nullptr;
    Engine::UI::Text* CapitalTxt = nullptr;
    Engine::UI::Text* IDTxt = nullptr;
    Engine::UI::Text* NameTxt = nullptr;
    Engine::GameObject* BondObj = nullptr;
    // The avatar pictures by avatar number (sprite names).
    std::vector<std::string> ProfileSprite;
    Engine::UI::Image* Profile = nullptr;
    Engine::UI::InputField* nameChange = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Fills the panel from UserDetail and shows it.
    void ShowProfileUI();
    // Hides the profile panel.
    void CloseProfileUI();
    // Opens the registration panel.
    void BondBtn();
    // Show / hide the avatar chooser.
    void AvtarBtn();
    void CloseAvtarUI();
    // Show / hide the name change.
    void NameChangeBtn();
    void NameChangecloseUI();
    // Sends the name typed in `nameChange` (with the current avatar); the
    // answer renames the player everywhere. An empty name sends nothing.
    void SubmitName();
    // Sends avatar `ind` as the player's new avatar (language "en").
    void SelectAvtar(int ind);
    // The updateProfile answer: a true status takes the new avatar, name and
    // picture, shows the home screen and closes the chooser and the name
    // change; a false one shows its message.
    void OnProfileRequestProcessed(std::string json, bool success);

    // The request SelectAvtar sends for avatar `ind`.
    static std::string AvatarRequest(int ind);
    const std::string& profileUrl() const { return ProfileUrl; }

private:
    // Shows avatar `index` when the list has it; an index from the server
    // outside the list leaves the picture as it is.
    void ShowAvatar(int index);

    std::string ProfileUrl;
};

} // namespace LobbyScripts
