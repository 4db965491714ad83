/*
 * Tests the profile panel from UserDetail to screen and back: opening it copies the player into
 * labels and picture, and an accepted update answer writes the new avatar id into UserDetail and
 * refreshes the picture. Answers arrive either through the scene and a prepared reply or by
 * calling OnProfileRequestProcessed directly, where the status inside the answer still decides.
 */
#include "lobby/ProfileScript.h"

#include "LobbyPanelsFixture.h"
#include "engine/core/ui/Image.h"

namespace {

using LobbyScripts::ProfileScript;

constexpr const char* ProfilePath = "/dralo_game/WebServices/updateProfile";

class ProfileScriptTest : public LobbyPanelsFixture {
protected:
    ProfileScript& profile() { return TestSupport::Need(ProfileScript::Instance.Get(), "ProfileScript.Instance"); }
    std::string Avatar() { return Need<Engine::UI::Image>("Profile").sprite; }
};

TEST_F(ProfileScriptTest, ShowsTheSignedInPlayerAndOffersBindingOnlyWithoutAMobileNumber)
{
    struct Case {
        std::string mobile;
        bool bindingShown;
        std::string shown;
    };
    // An unset number says so rather than leaving its line blank.
    const Case cases[] = {{"", true, "Not linked yet"}, {"9876543210", false, "9876543210"}};
    UserDetail::Name = "Mira";
    UserDetail::ID = "U88";
    UserDetail::Balance = 1500;
    UserDetail::ProfileId = 3;
    // Both cases open the same panel in turn, so the second must hide the binding object that the
    // first one showed.
    for (const auto& c : cases) {
        UserDetail::MobileNo = c.mobile;
        profile().ShowProfileUI();
        EXPECT_TRUE(Active("ProfilePanel"));
        EXPECT_EQ(Active("BondObj"), c.bindingShown) << c.mobile;
        EXPECT_EQ(TextOf("PhoneTxt"), c.shown);
    }
    EXPECT_EQ(TextOf("ProfileScript.NameTxt"), "Mira");
    EXPECT_EQ(TextOf("IDTxt"), "U88");
    EXPECT_EQ(TextOf("CapitalTxt"), "1500");
    EXPECT_EQ(Avatar(), "avatar_3");
}

TEST_F(ProfileScriptTest, ChoosingAnAvatarSendsItAndTheAcceptedAnswerShowsIt)
{
    UserDetail::UserId = 5;
    Reply(ProfilePath, 200, R"({"response":{"status":true,"message":"ok","data":{"name":"Mira","profile_id":6}}})");
    profile().ShowProfileUI();
    Press("AvtarBtn");
    ASSERT_TRUE(Active("AvtarPanel"));
    Press("SelectAvtar/6");
    ASSERT_TRUE(RunUntilRequests(ProfilePath, 1));
    // user_id goes out as text and profile_id as a number; name is empty because this test sets no
    // UserDetail::Name.
    EXPECT_EQ(RequestsTo(ProfilePath)[0].body, R"({"user_id":"5","name":"","language":"en","profile_id":6})");
    EXPECT_EQ(UserDetail::ProfileId, 6);
    EXPECT_EQ(Avatar(), "avatar_6");
    EXPECT_FALSE(Active("AvtarPanel"));
}

TEST_F(ProfileScriptTest, RefusedAnswersChangeNothingAndUnknownAvatarsKeepThePicture)
{
    UserDetail::ProfileId = 2;
    profile().ShowProfileUI();
    profile().OnProfileRequestProcessed(R"({"response":{"status":false,"data":{"profile_id":4}}})", true);
    EXPECT_EQ(UserDetail::ProfileId, 2);
    profile().OnProfileRequestProcessed(R"({"response":{"status":true,"data":{"profile_id":99}}})", true);
    // An accepted id of 99 is stored although no avatar picture matches it, so the image keeps
    // avatar_2, even when the panel is opened again.
    EXPECT_EQ(UserDetail::ProfileId, 99);
    EXPECT_EQ(Avatar(), "avatar_2");
    profile().ShowProfileUI();
    EXPECT_EQ(Avatar(), "avatar_2");
}

} // namespace
