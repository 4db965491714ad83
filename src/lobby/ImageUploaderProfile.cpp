/*
 * Posts a picture or a ready form as one multipart request and hands the outcome to callbacks. The
 * setters only store fields; nothing is checked or sent until Upload_2 or Upload is called. Each
 * of these tests its input, then starts a coroutine that authorizes the request, waits for the
 * transfer and passes the response through ReportFailure. All their paths lead to RemoveSelf, so
 * an uploader serves one send and its pointer must not be kept afterwards.
 */
#include "lobby/ImageUploaderProfile.h"

#include <span>
#include <vector>

#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/http/MainClient.h"
#include "engine/json/Json.h"
#include "lobby/net/BackEndData.h"
#include "lobby/net/SessionCredential.h"

namespace LobbyScripts {

ImageUploaderProfile* ImageUploaderProfile::Initialize()
{
    return Engine::GameObject::Create("ImageUploaderProfile")->AddComponent<ImageUploaderProfile>();
}

ImageUploaderProfile& ImageUploaderProfile::SetUrl(std::string serverUrl)
{
    url = std::move(serverUrl);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::SetUserID(std::string userId)
{
    userID = std::move(userId);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::SetTexture(Engine::Image texture)
{
    imageTexture = std::move(texture);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::SetFileName(std::string filename)
{
    fileName = std::move(filename);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::SetFieldName(std::string name)
{
    fieldName = std::move(name);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::SetType(ImageType type)
{
    ImageTypeProfile = type;
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::SetForm(Engine::Http::Multipart readyForm)
{
    form = std::move(readyForm);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::OnError(TextAction action)
{
    OnErrorAction = std::move(action);
    return *this;
}

ImageUploaderProfile& ImageUploaderProfile::OnComplete(TextAction action)
{
    OnCompleteAction = std::move(action);
    return *this;
}

std::string ImageUploaderProfile::TypeName(ImageType type) { return type == ImageType::JPG ? "jpg" : "png"; }

void ImageUploaderProfile::RemoveSelf() { Engine::Destroy(gameObject()); }

// A failed transfer and an HTTP error status both count as failure. A refusal written inside the
// body of a good response does not, so callers must read the body for that.
bool ImageUploaderProfile::ReportFailure(const Engine::Http::Response& response)
{
    if (response.Succeeded() && !response.IsHttpError())
        return false;
    const std::string error = response.ErrorText();
    if (OnErrorAction)
        OnErrorAction(error);
    Engine::Log::Line(" url:  " + url + "  Error  " + error);
    return true;
}

void ImageUploaderProfile::Upload_2(std::function<void(bool)> success)
{
    if (url.empty()) {
        Engine::Log::Line("Url is not assigned, use SetUrl( url ) to set it. ");
        RemoveSelf();
        return;
    }
    if (!form) {
        Engine::Log::Line("Form is not assign ");
        RemoveSelf();
        return;
    }
    // One send per uploader at a time; other uploaders keep theirs.
    StopAllCoroutines();
    // The form is copied out of the field, so the coroutine holds its own parts for as long as the
    // transfer runs.
    StartCoroutine(SendForm(*form, std::move(success)));
}

Engine::Routine ImageUploaderProfile::SendForm(Engine::Http::Multipart parts, std::function<void(bool)> success)
{
    Engine::Log::Line("Sending req:" + url);
    auto request = Engine::Http::Request::PostMultipart(url, std::move(parts));
    // This has to come before Start, because the request is moved away there.
    SessionCredential::Authorize(request);
    auto transfer = Engine::Http::Start(std::move(request));
    co_await Engine::WaitFor(transfer);
    const Engine::Http::Response& response = transfer->GetResponse();
    bool result = false;
    if (!ReportFailure(response)) {
        // The result is settled before the body is read: a body that does not parse still gives
        // true, since the parsing below only feeds the log.
        result = true;
        if (OnCompleteAction)
            OnCompleteAction(response.body);
        Engine::Log::Line("url:  " + url + "  Response  " + response.body);
        if (!response.body.empty()) {
            std::string error;
            auto answer =
                Engine::Json::Read<BackEndData<emptyClass>>(response.body, Engine::Json::ReadMode::Plain, &error);
            Engine::Log::Line(answer ? answer->message : error);
        }
    }
    if (success)
        success(result);
    // `response` refers into the transfer, so nothing may read it after this reset.
    transfer.reset();
    RemoveSelf();
}

void ImageUploaderProfile::Upload()
{
    // A picture that was never set and one that is empty end the same way, before any encoding.
    if (!imageTexture || imageTexture->Empty()) {
        Engine::Log::Line("No picture to upload: use SetTexture( texture ) first. ");
        RemoveSelf();
        return;
    }
    const std::vector<uint8_t> bytes =
        ImageTypeProfile == ImageType::JPG ? Engine::EncodeJpeg(*imageTexture) : Engine::EncodePng(*imageTexture);
    const std::string type = TypeName(ImageTypeProfile);
    Engine::Http::Multipart parts;
    // With the default name and type PNG the part is called "defaultImageName.png" and has the
    // content type "image/png".
    parts.AddFile(fieldName, fileName + "." + type, "image/" + type, std::span<const uint8_t>(bytes));
    Engine::Log::Line(" url:  " + url + "  Request  " + userID);
    StopAllCoroutines();
    StartCoroutine(SendPicture(std::move(parts)));
}

Engine::Routine ImageUploaderProfile::SendPicture(Engine::Http::Multipart parts)
{
    auto request = Engine::Http::Request::PostMultipart(url, std::move(parts));
    SessionCredential::Authorize(request);
    auto transfer = Engine::Http::Start(std::move(request));
    co_await Engine::WaitFor(transfer);
    const Engine::Http::Response& response = transfer->GetResponse();
    // ReportFailure stands first in the condition so that errors are reported even when no
    // OnCompleteAction is set.
    if (!ReportFailure(response) && OnCompleteAction)
        OnCompleteAction(response.body);
    transfer.reset();
    RemoveSelf();
}

} // namespace LobbyScripts
