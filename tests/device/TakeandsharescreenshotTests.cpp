/*
 * Checks the path from a share press to a picture on disk and on to the share sheet. A press does
 * nothing at once; in the next frame the screen is captured, written as share.png in the cache
 * folder under the data path, and offered to the host by its path. The tests read the file back
 * and decode it. Data folder, screen size, capture reader and host are process-wide, so the
 * fixture sets or resets them around a test.
 */
#include "device/Takeandsharescreenshot.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/host/RecordingHost.h"
#include "engine/image/Image.h"
#include "engine/image/ScreenCapture.h"

namespace {

using Engine::HostCall;

// A file that cannot be opened yields zero bytes, which go to the decoder as they are; callers
// assert on the optional before they use the picture. The extra parentheses around the first
// iterator keep the line from being parsed as a function declaration.
std::optional<Engine::Image> ReadPng(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Engine::DecodeImage(bytes);
}

class TakeandsharescreenshotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHost = Engine::HostBridge::SetCurrent(host);
        // Seed and test name together keep the folders of different tests apart, even when they
        // run side by side.
        folder = std::filesystem::temp_directory_path() /
                 ("zorel-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run with the same seed would otherwise pass for fresh output.
        std::filesystem::remove_all(folder);
        Engine::DataFolders::SetPersistentDataPath(folder);
        Engine::Screen::SetSize(48, 32);
        shot = Engine::GameObject::Create("Takeandsharescreenshot")->AddComponent<Takeandsharescreenshot>();
    }
    void TearDown() override
    {
        // The reader outlives the test that installs it, so it is removed before the next one
        // expects a blank frame.
        Engine::ScreenCapture::SetReader(nullptr);
        Engine::HostBridge::SetCurrent(previousHost);
        std::filesystem::remove_all(folder);
    }

    Engine::Runtime runtime{std::make_shared<Engine::ManualClock>()};
    std::shared_ptr<Engine::RecordingHost> host = std::make_shared<Engine::RecordingHost>();
    std::shared_ptr<Engine::HostBridge> previousHost;
    std::filesystem::path folder;
    Takeandsharescreenshot* shot = nullptr;
};

TEST_F(TakeandsharescreenshotTest, HeadlessShotIsABlankFrameOfTheScreenSizeSharedAsAFile)
{
    host->SetShareAnswer(Engine::ShareResult::Shared, "com.example.chat");
    Engine::LogCapture log;
    shot->Share();
    EXPECT_TRUE(host->Calls().empty());
    runtime.RunFrames(1);

    const auto path = folder / "cache" / "share.png";
    EXPECT_EQ(host->Calls(), (std::vector<HostCall>{{"shareSheet", {path.string(), "", "", ""}}}));
    auto picture = ReadPng(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 48);
    EXPECT_EQ(picture->height, 32);
    // The first pixel is black (red 0) and opaque (alpha 255).
    EXPECT_EQ(picture->rgba[0], 0);
    EXPECT_EQ(picture->rgba[3], 255);

    // The answer to the share sheet is held back until the host's pending work is run, so the log
    // line cannot appear earlier.
    host->RunPending();
    EXPECT_TRUE(log.Contains("result Shared, target app: com.example.chat"));
}

TEST_F(TakeandsharescreenshotTest, ASecondShotReplacesTheFirstWithTheDrawnFrame)
{
    shot->Share();
    runtime.RunFrames(1);
    Engine::ScreenCapture::SetReader([] {
        // Two pixels, red and blue, with alphas 10 and 0. The saved picture keeps the colours but
        // has both alphas at 255, so a see-through frame is still shared as an opaque one.
        Engine::Image frame{2, 1, {255, 0, 0, 10, 0, 0, 255, 0}};
        return std::optional<Engine::Image>(frame);
    });
    shot->Share();
    runtime.RunFrames(1);

    auto picture = ReadPng(folder / "cache" / "share.png");
    ASSERT_TRUE(picture);
    // A width of 2 instead of 48 shows that the first file was replaced under the same name.
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    EXPECT_EQ(host->Count("shareSheet"), 2u);
}

TEST_F(TakeandsharescreenshotTest, AFailedWriteOpensNoShareSheet)
{
    // The cache folder's place is taken by a file: nothing can be written.
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the blocking file is on disk
    // before the shot is taken.
    std::ofstream(folder / "cache") << "x";
    Engine::LogCapture log;
    shot->Share();
    runtime.RunFrames(1);
    EXPECT_EQ(host->Count("shareSheet"), 0u);
    EXPECT_TRUE(log.Contains("Screenshot not shared"));
}

} // namespace
