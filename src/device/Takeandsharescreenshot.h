#pragma once
// The screenshot share button: captures the drawn frame, keeps it as
// "share.png" in the temporary cache folder and hands the file to the
// system share sheet. Main thread only.

#include <filesystem>
#include <string>

#include "engine/core/Component.h"
#include "engine/image/Image.h"

class Takeandsharescreenshot : public Engine::Component {
public:
    // Runs TakeScreenShotAndShare.
    void Share();

    // Where the screenshot is written: <temporary cache folder>/share.png.
    static std::filesystem::path SharePath();
    // Writes `bytes` to `path` through a temporary file and a rename, so a
    // reader never sees half a picture; false (with `error` set) on failure.
    static bool WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes, std::string* error);

private:
    Engine::Routine TakeScreenShotAndShare();
};
