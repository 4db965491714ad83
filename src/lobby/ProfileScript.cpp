/*
 * Fills the profile panel from the signed-in player's details and sends name or avatar changes to
 * the web services. Both kinds of change go to the same address and come back through one
 * callback, which takes the server's answer as the truth: it stores the returned values through
 * PlayerSession, refreshes what is shown and closes both editors. Nothing is changed locally
 * before that answer, so a failed request leaves the old name and avatar in place.
 */
#include "lobby/ProfileScript.h"

#include "device/AndroidToastMsg.h"
#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "lobby/HomeScript.h"
#include "lobby/PlayerSession.h"
#include "lobby/RegisterScript.h"
#include "lobby/UploadFile.h"
#include "lobby/net/ProfileRecords.h"
#include "lobby/net/ServiceUrls.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

void ProfileScript::Awake()
{
    Instance.Set(this);
    // The requests use this copy, so Awake has to run before a name or avatar is sent.
    ProfileUrl = ServiceUrls::ProfileUrl();
}

void ProfileScript::OnDestroy() { Instance.ClearIf(this); }

void ProfileScript::ShowProfileUI()
{
    // An unset detail says so instead of leaving its line blank.
    PanelUi::SetText(PhoneTxt, UserDetail::MobileNo.empty() ? "Not linked yet" : UserDetail::MobileNo);
    PanelUi::SetText(CapitalTxt, std::to_string(UserDetail::Balance));
    PanelUi::SetText(NameTxt, UserDetail::Name.empty() ? "Guest" : UserDetail::Name);
    PanelUi::SetText(IDTxt, UserDetail::ID.empty() ? "-" : UserDetail::ID);
    PanelUi::Show(BondObj, UserDetail::MobileNo.empty());
    ShowAvatar(UserDetail::ProfileId);
    if (auto* picture = UploadFile::Instance.Get())
        picture->ShowPlayerPicture();
    PanelUi::Show(ProfilePanel, true);
}

void ProfileScript::CloseProfileUI() { PanelUi::Show(ProfilePanel, false); }

void ProfileScript::BondBtn()
{
    if (auto* registration = RegisterScript::Instance.Get())
        registration->ShowRegisterUI();
    else
        Engine::Log::Line("ProfileScript: no RegisterScript in the scene");
}

void ProfileScript::AvtarBtn() { PanelUi::Show(AvtarPanel, true); }

void ProfileScript::CloseAvtarUI() { PanelUi::Show(AvtarPanel, false); }

void ProfileScript::NameChangeBtn()
{
    PanelUi::SetInput(nameChange, UserDetail::Name);
    PanelUi::Show(ChangeNamePanel, true);
}

void ProfileScript::SubmitName()
{
    const std::string name = PanelUi::TextOf(nameChange);
    if (name.empty()) {
        AndroidToastMsg::ShowAndroidToastMessage("Enter a name");
        return;
    }
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client == nullptr) {
        Engine::Log::Line("ProfileScript: no WebRequestHandler in the scene");
        return;
    }
    // The callback stores the answer's profile_id after a name change too, so the current avatar
    // number goes along with the new name.
    ProfileUpdateForm form;
    form.user_id = std::to_string(UserDetail::UserId);
    form.name = name;
    form.language = "en";
    form.profile_id = UserDetail::ProfileId;
    client->Post(ProfileUrl, Engine::Json::Write(form), Engine::Bind(this, &ProfileScript::OnProfileRequestProcessed));
}

void ProfileScript::NameChangecloseUI() { PanelUi::Show(ChangeNamePanel, false); }

std::string ProfileScript::AvatarRequest(int ind)
{
    // Only builds the text and sends nothing; the name keeps the form's default, unlike in
    // SubmitName.
    ProfileUpdateForm form;
    form.user_id = std::to_string(UserDetail::UserId);
    form.profile_id = ind;
    form.language = "en";
    return Engine::Json::Write(form);
}

void ProfileScript::SelectAvtar(int ind)
{
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client == nullptr) {
        Engine::Log::Line("ProfileScript: no WebRequestHandler in the scene");
        return;
    }
    client->Post(ProfileUrl, AvatarRequest(ind), Engine::Bind(this, &ProfileScript::OnProfileRequestProcessed));
}

// The success flag is ignored and the text alone decides. An unreadable answer is only logged and
// a refused one shows the server's message; in both cases the editors stay open for another try.
void ProfileScript::OnProfileRequestProcessed(std::string json, bool /*success*/)
{
    Engine::Log::Line("Profile Response " + json);
    std::string error;
    auto answer = Engine::Json::Read<ProfileUpdateResponce>(json, Engine::Json::ReadMode::General, &error);
    if (!answer) {
        Engine::Log::Line("Profile answer not read: " + error);
        return;
    }
    if (!answer->response.status) {
        AndroidToastMsg::ShowAndroidToastMessage(answer->response.message);
        return;
    }
    const ProfileUpdateData& data = answer->response.data;
    // SetAvatar writes UserDetail::ProfileId, which the next line reads, so the two cannot be
    // swapped.
    PlayerSession::SetAvatar(data.profile_id);
    ShowAvatar(UserDetail::ProfileId);
    // An empty or unchanged name is skipped, which also spares a rewrite of the stored identity.
    if (!data.name.empty() && data.name != UserDetail::Name) {
        PlayerSession::SetName(data.name);
        PanelUi::SetText(NameTxt, data.name);
    }
    if (!data.profile_pic.empty())
        PlayerSession::SetPicture(data.profile_pic);
    // Comes after the session holds the new values, so that the home screen can pick them up.
    if (auto* home = HomeScript::Instance.Get())
        home->ShowHomeUI();
    PanelUi::Show(AvtarPanel, false);
    PanelUi::Show(ChangeNamePanel, false);
}

void ProfileScript::ShowAvatar(int index)
{
    // With 8 sprites the valid numbers are 0 to 7; 8 or -1 changes nothing.
    if (index < 0 || static_cast<size_t>(index) >= ProfileSprite.size())
        return;
    PanelUi::SetSprite(Profile, ProfileSprite[static_cast<size_t>(index)]);
}

} // namespace LobbyScripts
