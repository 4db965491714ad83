#pragma once
// The profile-picture button: picks a picture from the gallery, shows it at
// once, keeps a copy of the picked file as "testTexture.png" in the
// persistent data folder, and uploads it (as PNG) to the account server's
// picture upload for the signed-in player, whose picture it becomes. The
// picture shown stays whatever the upload's outcome.
// Main thread only.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Image.h"
#include "engine/image/Image.h"
#include "engine/image/Textures.h"

namespace LobbyScripts {

class UploadFile : public Engine::Component {
public:
    static inline Engine::InstanceSlot<UploadFile> Instance{"UploadFile"};

    // The longer side of a picked picture is scaled down to this.
    static constexpr int ProfilePictureSize = 512;
    // A picked file larger than this is not read (a photo is far smaller).
    static constexpr uintmax_t MaxPictureFileBytes = uintmax_t{32} << 20;

    // ---- Set by the scene.
    Engine::UI::Image* profileImage = nullptr;

    // The picked picture as loaded (scaled), until the next pick.
    std::optional<Engine::Image> profileSelectedImage;
    // Where the copy of the picked file is kept.
    std::string imagePath;

    void Awake() override;
    void OnDestroy() override;

    // Shows the picture the signed-in player uploaded as the server keeps it
    // (after a restart too), or the scene's own picture when there is none.
    void ShowPlayerPicture();

    // The profile-picture button: GetImageProfile(512).
    void UpdateImage();
    // Opens the gallery picker ("Select a image", "image/png"); the answer
    // arrives later on the main thread.
    void GetImageProfile(int size);
    // Handles the picker's answer: nothing for a cancel or a picture that
    // does not load; else shows, copies and uploads it.
    void OnPicked(std::optional<std::string> path, int size);

    // The PNG or JPEG at `path`, scaled down so its longer side is at most
    // `maxSize` (never up); nothing when it cannot be read.
    static std::optional<Engine::Image> GetImageFromGallary(int maxSize, std::string path);
    // A readable copy of `source`, same size and pixels.
    static Engine::Image GetTextureCopy(const Engine::Image& source);
    // Copies `from` to `to` unchanged through a temporary file and a rename;
    // false (with `error` set) on failure.
    static bool CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);

private:
    void Show(Engine::Image picture);
    void Upload(const Engine::Image& picture);

    void OnPictureDownloaded(Engine::TextureId texture);

    // The texture shown in profileImage, released when replaced.
    std::optional<Engine::TextureId> shownTexture;
    // The scene's picture, shown for a player without one.
    std::string placeholderSprite;
    // The address of the picture shown or on its way; "" = the placeholder
    // or a picture picked here.
    std::string shownUrl;
};

} // namespace LobbyScripts
