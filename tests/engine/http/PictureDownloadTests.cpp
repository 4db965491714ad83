/*
 * Runs DownloadPicture end to end against a loopback server that answers each path differently.
 * Every case starts one download with its own registry and client, then polls the client until the
 * callback has delivered a texture id or a reason. A success must leave a picture that can be
 * found by id and by sprite name, while a failure must leave the registry empty.
 */
#include "engine/http/PictureDownload.h"

#include <chrono>

#include <gtest/gtest.h>

#include "engine/http/TestServer.h"

namespace {

using namespace Engine::Http;
using HttpTest::Received;
using HttpTest::Reply;

std::string PngOf(int width, int height)
{
    Engine::Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 128)};
    auto bytes = Engine::EncodePng(image);
    return {bytes.begin(), bytes.end()};
}

TEST(PictureDownload, DecodesIntoTheRegistryOrReportsWhyNot)
{
    HttpTest::TestServer server([](const Received& request) {
        if (request.target == "/ok.png")
            return Reply{200, PngOf(6, 4), {{"Content-Type", "image/png"}}, {}, false};
        // The body is a valid PNG on purpose: a downloader that ignored the 404 would decode it
        // and fail this case.
        if (request.target == "/missing.png")
            return Reply{404, PngOf(1, 1), {}, {}, false};
        return Reply{200, "<html>not a picture</html>", {}, {}, false};
    });
    struct Case {
        const char* path;
        bool decoded;
        int width, height;
    };
    const Case cases[] = {{"/ok.png", true, 6, 4}, {"/missing.png", false, 0, 0}, {"/page", false, 0, 0}};
    for (const auto& c : cases) {
        Engine::Textures textures;
        Client client;
        bool called = false;
        std::optional<Engine::TextureId> got;
        std::string error;
        DownloadPicture(
            client, server.Url(c.path),
            [&](std::optional<Engine::TextureId> texture, const std::string& why) {
                called = true;
                got = texture;
                error = why;
            },
            textures);
        // The callback sets plain locals, so the loop counts on it running on this thread while
        // the client is driven. The deadline turns a lost callback into a failed assertion instead
        // of a hang.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!called && std::chrono::steady_clock::now() < deadline) {
            client.Poll();
            client.WaitForActivity(10);
        }
        ASSERT_TRUE(called) << c.path;
        ASSERT_EQ(got.has_value(), c.decoded) << c.path << " " << error;
        if (!c.decoded) {
            EXPECT_FALSE(error.empty()) << c.path;
            EXPECT_EQ(textures.Count(), 0u);
            continue;
        }
        const auto* texture = textures.Find(*got);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->image.width, c.width);
        EXPECT_EQ(texture->image.height, c.height);
        EXPECT_EQ(textures.FindSprite(Engine::Textures::SpriteName(*got)), texture);
    }
}

} // namespace
