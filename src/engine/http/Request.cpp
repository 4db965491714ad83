/*
 * Builds request values: the factories fill in method, address and body kind, and the adders and
 * setters return the object itself so that calls chain. A form becomes body text as soon as its
 * request is made, while multipart parts stay separate in the request. Nothing here checks an
 * address, header or time limit.
 */
#include "engine/http/Request.h"

#include "engine/http/Http.h"

namespace Engine::Http {

Form& Form::Add(std::string name, std::string value)
{
    fields.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::string Form::Encode() const
{
    std::string out;
    for (const auto& [name, value] : fields) {
        // After the first field the text holds at least "=", so even an empty name gets its
        // separator: ("", "") then ("a", "b") gives "=&a=b".
        if (!out.empty())
            out += '&';
        // Escaping keeps a "&" or "=" inside a name or value from reading as a separator: "a&b"
        // goes out as "a%26b".
        out += Escape(name);
        out += '=';
        out += Escape(value);
    }
    return out;
}

Multipart& Multipart::AddField(std::string name, std::string value)
{
    parts.push_back({std::move(name), std::move(value), {}, {}});
    return *this;
}

Multipart& Multipart::AddFile(std::string name, std::string fileName, std::string contentType,
                              std::span<const uint8_t> bytes)
{
    // The bytes are copied, so the caller's buffer may go once this returns.
    std::string data(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        data[i] = static_cast<char>(bytes[i]);
    parts.push_back({std::move(name), std::move(data), std::move(fileName), std::move(contentType)});
    return *this;
}

Request Request::Get(std::string url)
{
    Request request;
    request.url = std::move(url);
    return request;
}

Request Request::Post(std::string url, const Form& form)
{
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.bodyKind = BodyKind::Form;
    // Fields added to the form after this do not reach the request.
    request.body = form.Encode();
    return request;
}

Request Request::Put(std::string url, const Form& form)
{
    Request request = Post(std::move(url), form);
    request.method = Method::Put;
    return request;
}

Request Request::PostJson(std::string url, std::string json)
{
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.bodyKind = BodyKind::Json;
    request.body = std::move(json);
    return request;
}

Request Request::PostMultipart(std::string url, Multipart parts)
{
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.bodyKind = BodyKind::Multipart;
    request.multipart = std::move(parts);
    request.timeoutSeconds = kDefaultUploadSeconds;
    return request;
}

Request& Request::SetHeader(std::string name, std::string value)
{
    // Appends without looking for the name, so setting one twice keeps both entries.
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Request& Request::SetTimeout(double seconds)
{
    timeoutSeconds = seconds;
    return *this;
}

Request& Request::SetConnectTimeout(double seconds)
{
    connectTimeoutSeconds = seconds;
    return *this;
}

} // namespace Engine::Http
