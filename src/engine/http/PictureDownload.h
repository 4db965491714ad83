#pragma once
// Picture downloads: GET the bytes, decode them with the image service and
// register the texture (its sprite name is Textures::SpriteName(id)).
// Main thread only. Header-only, so that the HTTP library itself does not
// depend on the image library.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/http/MainClient.h"
#include "engine/image/Image.h"
#include "engine/image/Textures.h"

namespace Engine::Http {

using PictureCallback = std::function<void(std::optional<TextureId> texture, const std::string& error)>;

// A picture answer is at most this long; a photo of the size the image
// service accepts fits easily.
inline constexpr size_t kMaxPictureBytes = size_t{32} << 20;

// The texture of a finished picture transfer. No texture (and `error` set)
// when the transfer did not succeed, the status is 400 or above, or the
// bytes are not a PNG or JPEG within the image bounds.
inline std::optional<TextureId> TakePicture(const Response& response, Textures& textures, std::string* error = nullptr)
{
    auto fail = [&](std::string text) -> std::optional<TextureId> {
        if (error != nullptr)
            *error = std::move(text);
        return std::nullopt;
    };
    if (!response.Succeeded() || response.IsHttpError())
        return fail(response.ErrorText());
    std::string decodeError;
    auto image = DecodeImage(response.Bytes(), &decodeError);
    if (!image)
        return fail(decodeError);
    return textures.Add(std::move(*image));
}

// A GET request for a picture.
inline Request PictureRequest(std::string url)
{
    auto request = Request::Get(std::move(url));
    request.maxResponseBytes = kMaxPictureBytes;
    return request;
}

// Downloads a picture on `client` and calls `done` once, on the main thread
// inside Client::Poll, with the texture or with no texture and the error.
// Bind `done` to its owner's lifetime (Component::Guard) when the owner may
// die first; `textures` must outlive the transfer. The transfer runs to its
// end unless the result is cancelled.
inline std::shared_ptr<Transfer> DownloadPicture(Client& client, std::string url, PictureCallback done,
                                                 Textures& textures = Textures::Main())
{
    return client.Send(PictureRequest(std::move(url)), [done = std::move(done), &textures](const Response& response) {
        std::string error;
        auto texture = TakePicture(response, textures, &error);
        if (done)
            done(texture, error);
    });
}

// The same on the current runtime's client. Without a runtime, `done` runs
// at once with the error. `textures` must outlive the transfer.
inline std::shared_ptr<Transfer> DownloadPicture(std::string url, PictureCallback done,
                                                 Textures& textures = Textures::Main())
{
    Client* client = MainClient();
    if (client == nullptr) {
        auto refused = Start(PictureRequest(url));
        if (done)
            done(std::nullopt, refused->GetResponse().error);
        return refused;
    }
    return DownloadPicture(*client, std::move(url), std::move(done), textures);
}

} // namespace Engine::Http
