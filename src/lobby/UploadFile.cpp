/*
 * Moves a profile picture along two paths that share shownUrl and shownTexture. A picture chosen
 * in the gallery is read, decoded, scaled, shown, copied to disk and then uploaded, and the
 * address in the server's answer goes to PlayerSession. ShowPlayerPicture goes the other way: it
 * takes the address from PlayerSession, downloads the picture and shows it if it is still wanted.
 * Whichever path shows a new texture also removes the one before it from the texture store.
 */
#include "lobby/UploadFile.h"

#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <vector>

#include "device/AndroidToastMsg.h"
#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/http/Request.h"
#include "engine/json/Json.h"
#include "lobby/ImageUploaderProfile.h"
#include "lobby/PlayerSession.h"
#include "lobby/net/Constants.h"
#include "lobby/net/ProfileRecords.h"
#include "lobby/net/WebRequestHandler.h"
#include "state/UserDetail.h"

namespace LobbyScripts {

namespace {

std::optional<std::vector<uint8_t>> ReadSmallFile(const std::filesystem::path& path, std::string* error)
{
    std::error_code ec;
    // The size is checked before the buffer is allocated, so a huge file costs no memory. The
    // limit is 32 << 20 = 33554432 bytes, and a file of exactly that size still passes.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > UploadFile::MaxPictureFileBytes) {
        *error = ec ? ec.message() : "file too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This one check covers both a failed open and a short read, since either leaves the stream in
    // a failed state.
    if (!in) {
        *error = "cannot read";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

void UploadFile::Awake()
{
    // The scene's sprite name has to be saved here, before a picture replaces it, or there would
    // be nothing to go back to.
    Instance.Set(this);
    if (profileImage != nullptr)
        placeholderSprite = profileImage->sprite;
}

void UploadFile::OnDestroy()
{
    Instance.ClearIf(this);
    if (shownTexture)
        Engine::Textures::Main().Remove(*shownTexture);
}

void UploadFile::ShowPlayerPicture()
{
    const auto player = PlayerSession::Current();
    std::string url = player ? player->profile_pic : std::string();
    // The avatar is drawn from the lobby's own pictures beside this slot;
    // the slot shows a picture the player uploaded.
    if (url.find("/upload/") == std::string::npos)
        url.clear();
    // The same address is not fetched twice while its texture is shown, but it is asked for again
    // if no texture has arrived. After a local pick shownUrl is "", so for a player without an
    // uploaded picture this returns and the picked one stays.
    if (url == shownUrl && (shownTexture || url.empty()))
        return;
    // Set before the download starts, because OnPictureDownloaded compares against it to tell
    // whether the answer is still current.
    shownUrl = url;
    if (url.empty()) {
        if (shownTexture)
            Engine::Textures::Main().Remove(*shownTexture);
        shownTexture.reset();
        if (profileImage != nullptr)
            profileImage->sprite = placeholderSprite;
        return;
    }
    auto* client = Com::Kolvar::WebUtils::WebRequestHandler::instance.Get();
    if (client != nullptr)
        client->DownloadTexture(url, Engine::Bind(this, &UploadFile::OnPictureDownloaded));
}

void UploadFile::OnPictureDownloaded(Engine::TextureId texture)
{
    // A pick or another player's picture may have come first.
    const auto player = PlayerSession::Current();
    if (!player || shownUrl.empty() || player->profile_pic != shownUrl) {
        // The downloaded texture belongs to this component by now, so an unwanted one must be
        // removed here or it would stay in the store.
        Engine::Textures::Main().Remove(texture);
        return;
    }
    // The image is pointed at the new texture before the old one is removed, so it does not name a
    // texture that is gone.
    if (profileImage != nullptr)
        profileImage->sprite = Engine::Textures::SpriteName(texture);
    if (shownTexture)
        Engine::Textures::Main().Remove(*shownTexture);
    shownTexture = texture;
}

void UploadFile::UpdateImage() { GetImageProfile(ProfilePictureSize); }

void UploadFile::GetImageProfile(int size)
{
    // The previous pick is dropped before the picker opens, so after a cancel profileSelectedImage
    // is empty.
    profileSelectedImage.reset();
    Engine::HostBridge::Current()->PickImage(
        "Select a image", "image/png",
        Guard([this, size](std::optional<std::string> path) { OnPicked(std::move(path), size); }));
}

void UploadFile::OnPicked(std::optional<std::string> path, int size)
{
    if (!path)
        return;
    std::optional<Engine::Image> picture = GetImageFromGallary(size, *path);
    imagePath = (Engine::DataFolders::persistentDataPath() / "testTexture.png").string();
    if (!picture)
        return;
    profileSelectedImage = *picture;
    // An empty address makes OnPictureDownloaded discard a download still under way, which would
    // otherwise replace the picture just picked.
    shownUrl.clear();
    Show(*picture);
    std::string error;
    // The copy is of the file as picked, not the scaled picture. A failure is only logged, and the
    // upload below still runs because it works from the picture in memory.
    if (!CopyReplacing(*path, imagePath, &error))
        Engine::Log::Line("Picked picture not kept: " + error);
    Upload(*picture);
}

void UploadFile::Show(Engine::Image picture)
{
    const Engine::TextureId id = Engine::Textures::Main().Add(std::move(picture));
    if (profileImage != nullptr) {
        profileImage->sprite = Engine::Textures::SpriteName(id);
    }
    if (shownTexture)
        Engine::Textures::Main().Remove(*shownTexture);
    shownTexture = id;
}

void UploadFile::Upload(const Engine::Image& picture)
{
    // The picture is encoded again from its pixels, so a JPEG pick also goes out as PNG and
    // matches the type named in the form.
    const std::vector<uint8_t> png = Engine::EncodePng(GetTextureCopy(picture));
    Engine::Http::Multipart form;
    form.AddField("username", "Quenlo");
    // Names the player the picture belongs to, so the server keeps it as
    // theirs and it comes back after a restart.
    if (PlayerSession::IsSignedIn())
        form.AddField("user_id", std::to_string(UserDetail::UserId));
    const std::string type = ImageUploaderProfile::TypeName(ImageUploaderProfile::ImageType::PNG);
    form.AddFile("avatar", "image." + type, "image/" + type, std::span<const uint8_t>(png));
    // The callbacks capture nothing, so they do not depend on this component still existing when
    // the answer arrives.
    ImageUploaderProfile::Initialize()
        ->SetUrl(Constants::UPLOAD_PROFILE_URL())
        .SetForm(std::move(form))
        .OnError([](std::string text) {
            Engine::Log::Line(text);
            AndroidToastMsg::ShowAndroidToastMessage("The picture could not be uploaded");
        })
        .OnComplete([](std::string text) {
            Engine::Log::Line(text);
            auto answer = Engine::Json::Read<UploadAnswer>(text, Engine::Json::ReadMode::Plain);
            if (!answer)
                return;
            // This is the status inside the JSON answer; any value but 200 shows the server's
            // message and leaves the session's picture unchanged.
            if (answer->status != 200) {
                AndroidToastMsg::ShowAndroidToastMessage(answer->message);
                return;
            }
            if (!answer->data.url.empty())
                PlayerSession::SetPicture(answer->data.url);
        })
        .Upload_2([](bool done) {
            Engine::Log::Line(std::string("profiel image uploaded with status ") + (done ? "True" : "False"));
        });
}

std::optional<Engine::Image> UploadFile::GetImageFromGallary(int maxSize, std::string path)
{
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadSmallFile(path, &error);
    if (!bytes) {
        Engine::Log::Line("Cannot load the picture " + path + ": " + error);
        return std::nullopt;
    }
    std::optional<Engine::Image> picture = Engine::DecodeImage(*bytes, &error);
    if (!picture) {
        Engine::Log::Line("Cannot load the picture " + path + ": " + error);
        return std::nullopt;
    }
    // A maxSize of zero or less turns scaling off. With 512, a 300x200 picture is returned as it
    // is, while 4000x3000 is fitted into 512x512 and becomes 512x384.
    if (maxSize <= 0 || (picture->width <= maxSize && picture->height <= maxSize))
        return picture;
    return Engine::ScaleImageToFit(*picture, maxSize, maxSize);
}

Engine::Image UploadFile::GetTextureCopy(const Engine::Image& source) { return source; }

bool UploadFile::CopyReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error)
{
    std::error_code ec;
    // An error here is not checked on its own: copy_file resets the code, and a folder that is
    // still absent makes the copy fail instead.
    if (to.has_parent_path())
        std::filesystem::create_directories(to.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one folder and a copy
    // that breaks off leaves the earlier target intact.
    std::filesystem::path temporary = to;
    temporary += ".tmp";
    std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
        std::filesystem::rename(temporary, to, ec);
    if (ec) {
        *error = ec.message();
        // A separate code is used because the temporary file may not exist, and that must not hide
        // the real error.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace LobbyScripts
