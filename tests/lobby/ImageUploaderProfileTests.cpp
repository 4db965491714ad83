/*
 * Tests the chained picture uploader against the fixture's account server. Each chain starts with
 * Initialize, collects its settings and ends in Upload_2, which sends a form made by the caller,
 * or in Upload, which builds the form from the texture. The results are read from callbacks, the
 * log and the recorded request, and the uploader's object must be gone after use.
 */
#include "lobby/ImageUploaderProfile.h"

#include "LobbyPanelsFixture.h"
#include "engine/base/Log.h"

namespace {

using LobbyScripts::ImageUploaderProfile;

class ImageUploaderProfileTest : public LobbyPanelsFixture {
protected:
    std::string Url(const char* path) { return account->Url(path); }
};

TEST_F(ImageUploaderProfileTest, WithoutAnAddressOrAFormNothingIsSentAndTheUploaderGoes)
{
    Engine::LogCapture log;
    bool called = false;
    // This chain has a form but no address, and the next has an address but no form. Both must
    // stop before sending and leave the callback uncalled.
    ImageUploaderProfile::Initialize()->SetForm({}).Upload_2([&](bool) { called = true; });
    ImageUploaderProfile::Initialize()->SetUrl(Url("/up")).Upload_2([&](bool) { called = true; });
    // The uploader's object is looked up only after a frame, which gives its removal time to take
    // effect.
    runtime.RunFrames(1);
    EXPECT_TRUE(log.Contains("Url is not assigned, use SetUrl( url ) to set it. "));
    EXPECT_TRUE(log.Contains("Form is not assign "));
    EXPECT_FALSE(called);
    EXPECT_EQ(Engine::GameObject::Find("ImageUploaderProfile"), nullptr);
}

TEST_F(ImageUploaderProfileTest, AnAnswerThatIsNotTheGenericRecordStillCountsAsDone)
{
    Reply("/up", 200, "plain text");
    Engine::LogCapture log;
    std::string completed;
    // An optional tells a callback that never ran from one that reported false.
    std::optional<bool> result;
    Engine::Http::Multipart form;
    form.AddField("username", "Quenlo");
    ImageUploaderProfile::Initialize()
        ->SetUrl(Url("/up"))
        .SetForm(form)
        .OnComplete([&](std::string body) { completed = body; })
        .Upload_2([&](bool done) { result = done; });
    ASSERT_TRUE(RunUntilRequests("/up", 1));
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_EQ(completed, "plain text");
    EXPECT_TRUE(log.Contains("Sending req:" + Url("/up")));
    EXPECT_TRUE(log.Contains("not JSON"));
}

TEST_F(ImageUploaderProfileTest, TheBuildersOwnFormCarriesThePictureInTheChosenEncoding)
{
    Reply("/pic", 404, "missing");
    std::string error;
    // Four pixels of four bytes each make the 16 bytes.
    Engine::Image picture{2, 2, std::vector<uint8_t>(16, 90)};
    ImageUploaderProfile::Initialize()
        ->SetUrl(Url("/pic"))
        .SetTexture(picture)
        .SetFieldName("photo")
        .SetType(ImageUploaderProfile::ImageType::JPG)
        .OnError([&](std::string text) { error = text; })
        .Upload();
    ASSERT_TRUE(RunUntilRequests("/pic", 1));
    const std::string body = RequestsTo("/pic")[0].body;
    // No file name was set, so the default one is used, with its extension taken from the chosen
    // type.
    EXPECT_NE(body.find("name=\"photo\"; filename=\"defaultImageName.jpg\""), std::string::npos);
    EXPECT_NE(body.find("Content-Type: image/jpg"), std::string::npos);
    EXPECT_EQ(error, "HTTP error 404");
    EXPECT_EQ(Engine::GameObject::Find("ImageUploaderProfile"), nullptr);
}

} // namespace
