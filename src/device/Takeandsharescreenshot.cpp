/*
 * Turns the drawn frame into a PNG, stores it under a fixed file name and passes the path to the
 * host's share sheet. Share starts the coroutine, which captures, encodes and writes in that order
 * and opens the sheet only when the file is in place. If encoding or writing fails, the routine
 * ends with one log line and no sheet. A new screenshot replaces the previous one.
 */
#include "device/Takeandsharescreenshot.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "engine/core/Screen.h"
#include "engine/host/HostBridge.h"
#include "engine/image/ScreenCapture.h"

std::filesystem::path Takeandsharescreenshot::SharePath()
{
    return Engine::DataFolders::temporaryCachePath() / "share.png";
}

bool Takeandsharescreenshot::WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes,
                                                std::string* error)
{
    auto fail = [&](std::string text) {
        if (error != nullptr)
            *error = std::move(text);
        return false;
    };
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        return fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    // The temporary file sits beside its target, as in share.png.tmp, so the rename stays within
    // one folder.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // The flush above brings out write errors such as a full disk before this test, and a
        // failed open shows here too. Leaving the block closes the file ahead of the rename.
        if (!out)
            return fail("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return fail("cannot replace " + path.string());
    }
    return true;
}

void Takeandsharescreenshot::Share() { StartCoroutine(TakeScreenShotAndShare()); }

Engine::Routine Takeandsharescreenshot::TakeScreenShotAndShare()
{
    // The frame must be fully drawn before it is read.
    co_await Engine::WaitForEndOfFrame();
    std::string png;
    {
        // The block frees the raw pixels and the encoded copy before the routine goes on to write
        // the file.
        Engine::Image frame =
            Engine::ScreenCapture::ReadScreenPixels(Engine::Screen::width(), Engine::Screen::height());
        std::vector<uint8_t> encoded = Engine::EncodePng(frame);
        png.assign(encoded.begin(), encoded.end());
    }
    const std::filesystem::path path = SharePath();
    std::string error;
    if (png.empty() || !WriteFileReplacing(path, png, &error)) {
        Engine::Log::Line("Screenshot not shared: " + (png.empty() ? std::string("the frame did not encode") : error));
        co_return;
    }
    Engine::ShareContent content;
    content.filePath = path.string();
    // The callback captures nothing, so it does not depend on this component or the routine still
    // being alive.
    Engine::HostBridge::Current()->ShareSheet(content, [](Engine::ShareResult result, std::string targetApp) {
        Engine::Log::Line("result " + std::string(Engine::ToString(result)) + ", target app: " + targetApp);
    });
}
