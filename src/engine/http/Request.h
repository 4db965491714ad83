#pragma once
// What to send: method, address, body and headers. A plain value; building
// one has no effect until Client::Start.

#include <cstddef>
#include <optional>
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
    Multipart& AddFile(std::string name, std::string fileName, std::string contentType,
                       std::span<const uint8_t> bytes);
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
    // No time-out unless one is set: a transfer may wait for ever.
    std::optional<double> timeoutSeconds;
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
    Request& SetTimeout(double seconds);
};

} // namespace Engine::Http
