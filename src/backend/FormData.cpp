/*
 * Reads an HTTP form body, URL-encoded or multipart, into a list of named parts, and
 * percent-encodes text for the way out. Parse picks the format from the content type and passes
 * the body to ParseUrlEncoded or ParseMultipart. Both stop at the first malformed piece and return
 * no form at all, so a caller never gets a partly read one. Find and Text then look parts up by
 * name.
 */
#include "backend/FormData.h"

#include "engine/base/Values.h"

namespace Backend {

namespace {

// More parts than any form of the client has; bounds the work per request.
constexpr size_t kMaxParts = 64;

// Lets a parser report and refuse in one return statement; `error` may be null.
std::optional<FormData> Fail(std::string* error, std::string_view text)
{
    if (error)
        error->assign(text);
    return std::nullopt;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes one name or value: "a%20b+c" becomes "a b c". None when a percent sign lacks its two hex
// digits.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and is refused, as 0 + 2 >= 2,
            // while "%41" passes and gives "A".
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Only `text` is lowered, so `prefix` must be given in lower case or it cannot match.
    return text.size() >= prefix.size() && Engine::ToLowerAscii(text.substr(0, prefix.size())) == prefix;
}

// The value of `key` in a header's "; key=value" parameters, quotes removed.
std::optional<std::string> HeaderParameter(std::string_view header, std::string_view key)
{
    size_t pos = 0;
    while ((pos = header.find(';', pos)) != std::string_view::npos) {
        ++pos;
        std::string_view rest = Engine::TrimSpaces(header.substr(pos));
        // The equals sign must follow the key directly, so looking for "name" does not stop at a
        // longer key such as "names=".
        if (!StartsWithNoCase(rest, key) || rest.size() <= key.size() || rest[key.size()] != '=')
            continue;
        std::string_view value = rest.substr(key.size() + 1);
        // A quoted value runs to the next quote and may hold semicolons; an unquoted one ends at
        // the next semicolon or the end of the header.
        if (!value.empty() && value.front() == '"') {
            size_t close = value.find('"', 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            return std::string(value.substr(1, close - 1));
        }
        size_t end = value.find(';');
        return std::string(Engine::TrimSpaces(value.substr(0, end)));
    }
    return std::nullopt;
}

// Reads the headers of one multipart part into `part`.
bool ReadPartHeaders(std::string_view headers, FormPart& part)
{
    bool named = false;
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find("\r\n", pos);
        // The caller cuts the block before its blank line, so the last header has no line break of
        // its own. `pos` then moves past the end and the loop stops.
        if (end == std::string_view::npos)
            end = headers.size();
        std::string_view line = headers.substr(pos, end - pos);
        pos = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        std::string name = Engine::ToLowerAscii(Engine::TrimSpaces(line.substr(0, colon)));
        std::string_view value = Engine::TrimSpaces(line.substr(colon + 1));
        if (name == "content-disposition") {
            if (!StartsWithNoCase(value, "form-data"))
                return false;
            auto fieldName = HeaderParameter(value, "name");
            if (!fieldName)
                return false;
            part.name = *fieldName;
            // A filename marks the part as a file, even when it is empty; Text refuses such parts.
            part.fileName = HeaderParameter(value, "filename");
            named = true;
        } else if (name == "content-type") {
            part.contentType = std::string(value);
        }
    }
    // Other headers are skipped, but a part without a content-disposition is refused, since it
    // would have no name.
    return named;
}

} // namespace

std::optional<FormData> FormData::Parse(std::string_view contentType, std::string_view body, std::string* error)
{
    std::string_view type = Engine::TrimSpaces(contentType);
    // A missing content type is read as URL-encoded. Comparing only the start lets parameters such
    // as "; charset=utf-8" follow the type.
    if (type.empty() || StartsWithNoCase(type, "application/x-www-form-urlencoded"))
        return ParseUrlEncoded(body, error);
    if (StartsWithNoCase(type, "multipart/form-data")) {
        auto boundary = HeaderParameter(type, "boundary");
        if (!boundary || boundary->empty() || boundary->size() > 200)
            return Fail(error, "multipart body without a boundary");
        return ParseMultipart(*boundary, body, error);
    }
    return Fail(error, "expected a form body");
}

std::optional<FormData> FormData::ParseUrlEncoded(std::string_view text, std::string* error)
{
    FormData form;
    size_t pos = 0;
    // An empty text gives an empty form. After a trailing '&', `pos` equals the size and one more
    // pass finds an empty pair, which is skipped.
    while (pos <= text.size() && !text.empty()) {
        size_t end = text.find('&', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view pair = text.substr(pos, end - pos);
        pos = end + 1;
        if (pair.empty())
            continue;
        // Tested before the part is added, so 64 fields fit and the next one fails the whole form.
        if (form.parts.size() == kMaxParts)
            return Fail(error, "too many form fields");
        // Splits at the first equals sign, so "a=b=c" gives the value "b=c"; a pair without one
        // gets an empty value. Unescaping comes after the splitting, so an encoded "%26" or "%3D"
        // stays part of the data.
        size_t equals = pair.find('=');
        auto name = Unescape(pair.substr(0, equals));
        auto value = Unescape(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value)
            return Fail(error, "malformed percent escape in form");
        form.parts.push_back(FormPart{std::move(*name), std::move(*value), std::nullopt, {}});
    }
    return form;
}

std::optional<FormData> FormData::ParseMultipart(std::string_view boundary, std::string_view body, std::string* error)
{
    const std::string delimiter = "--" + std::string(boundary);
    // The body must begin with the boundary itself; text ahead of it is refused.
    if (body.substr(0, delimiter.size()) != delimiter)
        return Fail(error, "multipart body does not start with its boundary");
    // The line break before a boundary belongs to the separator, not to the part's value.
    const std::string separator = "\r\n" + delimiter;
    FormData form;
    size_t pos = delimiter.size();
    while (true) {
        // Each pass starts just behind a boundary: "--" there closes the form and whatever follows
        // is ignored, while a line break opens another part. A body that ends here matches neither
        // and is refused.
        if (body.substr(pos, 2) == "--")
            return form;
        if (body.substr(pos, 2) != "\r\n")
            return Fail(error, "malformed multipart boundary line");
        pos += 2;
        size_t headersEnd = body.find("\r\n\r\n", pos);
        size_t next = body.find(separator, pos);
        if (headersEnd == std::string_view::npos || next == std::string_view::npos || headersEnd > next)
            return Fail(error, "truncated multipart part");
        if (form.parts.size() == kMaxParts)
            return Fail(error, "too many multipart parts");
        FormPart part;
        if (!ReadPartHeaders(body.substr(pos, headersEnd - pos), part))
            return Fail(error, "multipart part without a form-data name");
        size_t dataStart = headersEnd + 4;
        part.value = std::string(body.substr(dataStart, next - dataStart));
        form.parts.push_back(std::move(part));
        pos = next + separator.size();
    }
}

const FormPart* FormData::Find(std::string_view name) const
{
    // With duplicate names the first part wins. The pointer refers into `parts`, so it must not
    // outlive the form.
    for (const auto& part : parts) {
        if (part.name == name)
            return &part;
    }
    return nullptr;
}

std::optional<std::string> FormData::Text(std::string_view name) const
{
    const FormPart* part = Find(name);
    // An absent field and a file both give none, while a field sent empty gives an empty string.
    if (!part || part->fileName)
        return std::nullopt;
    return part->value;
}

std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // A plain char may be signed; a byte such as 0xE9 would then be negative and index outside
        // kHex below. As unsigned it becomes "%E9".
        auto u = static_cast<unsigned char>(c);
        // A space becomes "%20" and a plus sign "%2B", so Unescape restores the exact input.
        bool unreserved = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                          u == '.' || u == '_' || u == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0f];
        }
    }
    return out;
}

} // namespace Backend
