#pragma once
// Form bodies as the client sends them: application/x-www-form-urlencoded
// (also the query of a URL) and multipart/form-data. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Backend {

struct FormPart {
    std::string name;
    std::string value;
    // Set for a file part of a multipart form.
    std::optional<std::string> fileName;
    std::string contentType;
};

class FormData {
public:
    // Parses `body` by its Content-Type header: urlencoded (also when the
    // header is empty) or multipart/form-data with its boundary. No form, and
    // `error` set, for any other type or a malformed body.
    static std::optional<FormData> Parse(std::string_view contentType, std::string_view body,
                                         std::string* error = nullptr);
    // "a=1&b=x+y%21"; a malformed escape fails the whole form.
    static std::optional<FormData> ParseUrlEncoded(std::string_view text, std::string* error = nullptr);
    static std::optional<FormData> ParseMultipart(std::string_view boundary, std::string_view body,
                                                  std::string* error = nullptr);

    // The first part called `name`, or none.
    const FormPart* Find(std::string_view name) const;
    // The value of the first non-file field called `name`, or none.
    std::optional<std::string> Text(std::string_view name) const;
    const std::vector<FormPart>& Parts() const { return parts; }

private:
    std::vector<FormPart> parts;
};

// Percent-encodes for a query value or form field (RFC 3986 unreserved kept).
std::string PercentEncode(std::string_view text);

} // namespace Backend
