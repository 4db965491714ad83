#pragma once
// What to send: method, address, body and headers. A plain value; building
// one has no effect until Client::Start.

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Http {

enum class Method { Get, Post, Put };

// An application/x-www-form-urlencoded body: fields in the order added,
// names and values UTF-8 and percent-encoded.
class Form {
public:
    Form& Add(std::string name, std::string value);
    // "name=value&name2=value2", each part through Escape.
    std::string Encode() const;
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields; }

private:
    std::vector<std::pair<std::string, std::string>> fields;
};

// One part of a multipart/form-data body. A part with a file name is a file.
struct MultipartPart {
    std::string name;
    std::string data;
    std::string fileName;
    std::string contentType;
};

class Multipart {
public:
    Multipart& AddField(std::string name, std::string value);
    Multipart& AddFile(std::string name, std::string fileName, std::string contentType, std::span<const uint8_t> bytes);
    const std::vector<MultipartPart>& Parts() const { return parts; }

private:
    std::vector<MultipartPart> parts;
};

enum class BodyKind { None, Form, Json, Multipart };

struct Request {
    Method method = Method::Get;
    std::string url;
    BodyKind bodyKind = BodyKind::None;
    // The encoded form or the JSON text.
    std::string body;
    Multipart multipart;
    // Sent in this order. A Content-Type given here replaces the body's own.
    std::vector<std::pair<std::string, std::string>> headers;
    // Every transfer is bounded twice: a server that cannot be reached ends
    // it after connectTimeoutSeconds, one that never answers or drips its
    // answer after timeoutSeconds in all. Either ends as a ConnectionError,
    // so no caller waits for ever. Values that are not above 0 take the
    // defaults.
    static constexpr double kDefaultConnectSeconds = 10.0;
    static constexpr double kDefaultTotalSeconds = 30.0;
    // Pictures go up from phones on slow links; their bound is longer.
    static constexpr double kDefaultUploadSeconds = 120.0;
    double connectTimeoutSeconds = kDefaultConnectSeconds;
    double timeoutSeconds = kDefaultTotalSeconds;
    // A longer answer ends the transfer with a data-processing error rather
    // than taking all memory.
    size_t maxResponseBytes = size_t{64} << 20;

    static Request Get(std::string url);
    static Request Post(std::string url, const Form& form);
    static Request Put(std::string url, const Form& form);
    // Content-Type "application/json", the text sent as UTF-8 bytes.
    static Request PostJson(std::string url, std::string json);
    static Request PostMultipart(std::string url, Multipart parts);

    Request& SetHeader(std::string name, std::string value);
    // The total bound (connecting, sending and receiving).
    Request& SetTimeout(double seconds);
    Request& SetConnectTimeout(double seconds);
};

} // namespace Engine::Http
