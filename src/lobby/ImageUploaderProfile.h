#pragma once
// A short-lived uploader: sends one multipart form (the profile picture) to
// the account server and destroys its own scene object once the answer has
// been handled. Built with chained setters:
//
//   ImageUploaderProfile::Initialize()->SetUrl(url).SetForm(form)
//       .OnError(logError).OnComplete(logBody).Upload_2(done);
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/http/Request.h"
#include "engine/http/Transfer.h"
#include "engine/image/Image.h"

namespace LobbyScripts {

class ImageUploaderProfile : public Engine::Component {
public:
    enum class ImageType { PNG = 0, JPG = 1 };
    using TextAction = std::function<void(std::string)>;

    std::optional<Engine::Image> imageTexture;
    std::string fieldName;
    std::string fileName = "defaultImageName";
    ImageType ImageTypeProfile = ImageType::PNG;
    std::string url;
    // Only logged.
    std::string userID;
    TextAction OnErrorAction;
    TextAction OnCompleteAction;
    std::optional<Engine::Http::Multipart> form;

    // A new scene object "ImageUploaderProfile" carrying a new uploader.
    static ImageUploaderProfile* Initialize();

    // Builder steps: each stores one field and returns the same uploader.
    ImageUploaderProfile& SetUrl(std::string serverUrl);
    ImageUploaderProfile& SetUserID(std::string userId);
    ImageUploaderProfile& SetTexture(Engine::Image texture);
    ImageUploaderProfile& SetFileName(std::string filename);
    ImageUploaderProfile& SetFieldName(std::string name);
    ImageUploaderProfile& SetType(ImageType type);
    ImageUploaderProfile& SetForm(Engine::Http::Multipart readyForm);
    ImageUploaderProfile& OnError(TextAction action);
    ImageUploaderProfile& OnComplete(TextAction action);

    // Posts the ready form to `url`. `success` gets true once an answer
    // arrived (whatever it says), false on a transport or HTTP error; then
    // the uploader destroys itself. Without a url or a form it logs why,
    // sends nothing and removes itself.
    void Upload_2(std::function<void(bool)> success);
    // Builds a form from imageTexture (PNG or JPEG under fieldName) and
    // posts it; reports through OnErrorAction / OnCompleteAction only.
    void Upload();

    // "png" or "jpg".
    static std::string TypeName(ImageType type);

private:
    Engine::Routine SendForm(Engine::Http::Multipart parts, std::function<void(bool)> success);
    Engine::Routine SendPicture(Engine::Http::Multipart parts);
    // True (after calling OnErrorAction) when the answer is a failure.
    bool ReportFailure(const Engine::Http::Response& response);
    void RemoveSelf();
};

} // namespace LobbyScripts
