/*
 * Follows a profile picture from the host's file picker to the screen, to a copy in the data
 * folder and to a multipart upload. The tests write picture files, queue one as the next pick and
 * press the button, then compare the shown sprite, the kept copy and the received request.
 * Cancelled picks, unreadable files and a failing server are covered by the same route. The
 * multipart body is taken apart here by hand, so the checks see the bytes as they arrived.
 */
#include "lobby/UploadFile.h"

#include <fstream>
#include <iterator>

#include "LobbyPanelsFixture.h"
#include "engine/base/Log.h"
#include "engine/core/ui/Image.h"
#include "engine/image/Image.h"
#include "engine/image/Textures.h"
#include "lobby/ProfileScript.h"

namespace {

using LobbyScripts::UploadFile;

constexpr const char* UploadPath = "/uploadImage";

// file_size throws when the file is absent, so a copy that was not written fails the test instead
// of comparing as empty bytes.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(std::filesystem::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The bytes of the multipart part named `name`, with its headers.
struct Part {
    std::string headers;
    std::string data;
};
std::optional<Part> FindPart(const HttpTest::Received& request, const std::string& name)
{
    const std::string type = request.Header("content-type");
    const auto at = type.find("boundary=");
    if (at == std::string::npos)
        return std::nullopt;
    // The rest of the header is taken as the boundary, which therefore has to be its last
    // parameter and unquoted; 9 is the length of "boundary=".
    const std::string boundary = "--" + type.substr(at + 9);
    const std::string& body = request.body;
    for (size_t start = body.find(boundary); start != std::string::npos;) {
        const size_t next = body.find(boundary, start + boundary.size());
        if (next == std::string::npos)
            break;
        // Skips the line break after the delimiter and drops the one before the next. With a
        // 3-byte delimiter at 0, a 2-byte part and the next delimiter at 9, this takes 9 - 0 - 3 -
        // 4 = 2 bytes from offset 5.
        const std::string part = body.substr(start + boundary.size() + 2, next - start - boundary.size() - 4);
        const size_t split = part.find("\r\n\r\n");
        // The name must occur before the blank line, so picture bytes that happen to contain it do
        // not match; a name not found gives npos, which is not below split.
        if (split != std::string::npos && part.find("name=\"" + name + "\"") < split)
            return Part{part.substr(0, split), part.substr(split + 4)};
        start = next;
    }
    return std::nullopt;
}

class UploadFileTest : public LobbyPanelsFixture {
protected:
    void SetUp() override
    {
        LobbyPanelsFixture::SetUp();
        // The test pictures are written with plain file streams, which do not create a missing
        // folder.
        std::filesystem::create_directories(dataFolder);
    }
    UploadFile& upload() { return *root->FindChild("UploadFile")->GetComponent<UploadFile>(); }
    std::filesystem::path WritePicture(const std::string& name, int width, int height, uint8_t red)
    {
        // Four bytes per pixel, all set to the same value, alpha included.
        Engine::Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height) * 4, red)};
        const auto bytes = Engine::EncodePng(image);
        const auto path = dataFolder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Shown() { return Need<Engine::UI::Image>("profileImage").sprite; }
    void Pick(std::optional<std::string> path)
    {
        // The pick has to be queued before the press that asks for it, and its answer arrives when
        // the host's pending work runs. An empty optional stands for a cancelled picker.
        host->SetNextPick(std::move(path));
        Press("UpdateImage");
        host->RunPending();
    }
};

TEST_F(UploadFileTest, APickedPictureIsShownKeptAndUploadedAsA512Png)
{
    Reply(UploadPath, 200, R"({"status":200,"message":"stored","data":{}})");
    Engine::LogCapture log;
    const auto picked = WritePicture("photo.png", 1024, 768, 200);
    LobbyScripts::ProfileScript::Instance->ShowProfileUI();
    Pick(picked.string());

    EXPECT_EQ(host->Calls().back(), (Engine::HostCall{"pickImage", {"Select a image", "image/png"}}));
    const auto* texture = Engine::Textures::Main().FindSprite(Shown());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->image.width, 512);
    EXPECT_EQ(texture->image.height, 384);
    // The copy is the picked file byte for byte, not the picture scaled from 1024x768 to 512x384.
    EXPECT_EQ(ReadAll(dataFolder / "testTexture.png"), ReadAll(picked));

    ASSERT_TRUE(RunUntilRequests(UploadPath, 1));
    const auto request = RequestsTo(UploadPath)[0];
    EXPECT_EQ(request.method, "POST");
    auto name = FindPart(request, "username");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->data, "Quenlo");
    auto avatar = FindPart(request, "avatar");
    ASSERT_TRUE(avatar);
    EXPECT_NE(avatar->headers.find("filename=\"image.png\""), std::string::npos);
    EXPECT_NE(avatar->headers.find("image/png"), std::string::npos);
    auto sent = Engine::DecodeImage({reinterpret_cast<const uint8_t*>(avatar->data.data()), avatar->data.size()});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->width, 512);
    EXPECT_EQ(sent->height, 384);
    EXPECT_TRUE(log.Contains("profiel image uploaded with status True"));
    EXPECT_TRUE(log.Contains("stored"));
    EXPECT_EQ(root->FindChild("ImageUploaderProfile"), nullptr);
}

TEST_F(UploadFileTest, CancellingOrAnUnreadableFileSendsNothingAndKeepsThePicture)
{
    Reply(UploadPath, 200, "{}");
    LobbyScripts::ProfileScript::Instance->ShowProfileUI();
    Pick(WritePicture("first.png", 8, 8, 10).string());
    ASSERT_TRUE(RunUntilRequests(UploadPath, 1));
    const std::string first = Shown();

    Pick(std::nullopt);
    std::ofstream(dataFolder / "broken.png") << "not a picture";
    Pick((dataFolder / "broken.png").string());
    Pick((dataFolder / "missing.png").string());
    // Gives a wrongly started upload time to reach the server; counted at once, the requests could
    // still be 1 by luck.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), first);
    EXPECT_EQ(RequestsTo(UploadPath).size(), 1u);
}

TEST_F(UploadFileTest, AFailedUploadKeepsThePictureAndASecondPickReplacesTheCopy)
{
    Reply(UploadPath, 500, "<html>down</html>");
    Engine::LogCapture log;
    LobbyScripts::ProfileScript::Instance->ShowProfileUI();
    Pick(WritePicture("a.png", 4, 4, 1).string());
    ASSERT_TRUE(RunUntilRequests(UploadPath, 1));
    EXPECT_TRUE(log.Contains("profiel image uploaded with status False"));
    EXPECT_NE(Engine::Textures::Main().FindSprite(Shown()), nullptr);

    const auto second = WritePicture("b.png", 6, 2, 77);
    Pick(second.string());
    ASSERT_TRUE(RunUntilRequests(UploadPath, 2));
    EXPECT_EQ(ReadAll(dataFolder / "testTexture.png"), ReadAll(second));
    // A picture already within 512 pixels is not enlarged: 6 wide stays 6.
    EXPECT_EQ(Engine::Textures::Main().FindSprite(Shown())->image.width, 6);
}

} // namespace
