/*
 * Checks and reshapes text byte by byte, without locale or state kept between calls. The yes/no
 * checks reduce to a length test plus AllOf with a small ASCII predicate, so a byte of 0x80 or
 * more passes only where the predicate lets it through. The parsers return an empty optional on
 * refusal, and the last functions rewrite text for display. AllOf accepts empty text, so callers
 * for which empty is wrong must test the length themselves.
 */
#include "backend/Validation.h"

#include "engine/base/Values.h"

namespace Backend::Validation {

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsAsciiAlnum(unsigned char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }

template <class Pred>
bool AllOf(std::string_view text, Pred pred)
{
    for (char c : text) {
        // The cast matters: plain char may be signed, and a byte such as 0xE9 would then reach the
        // predicate as a negative value.
        if (!pred(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool IsDomainLabel(std::string_view label)
{
    // The empty test comes first because front() and back() need at least one character.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    return AllOf(label, [](unsigned char c) { return IsAsciiAlnum(c) || c == '-'; });
}

} // namespace

bool IsUtf8(std::string_view text)
{
    // The lead byte gives the sequence length and its first payload bits; every continuation byte
    // adds six more. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07u;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text, which also keeps the reads below in
        // bounds.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length: C0 80 decodes to 0, below the two-byte minimum
        // 0x80, so it is refused.
        if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool IsDisplayText(std::string_view text, size_t maxBytes)
{
    if (text.empty() || text.size() > maxBytes || !IsUtf8(text))
        return false;
    if (Engine::TrimSpaces(text).empty())
        return false;
    // Bytes from 0x80 up pass here because IsUtf8 has already checked them.
    return AllOf(text, [](unsigned char c) { return c >= 0x20 && c != 0x7F; });
}

std::optional<std::string> NormalizeEmail(std::string_view text)
{
    std::string email = Engine::ToLowerAscii(Engine::TrimSpaces(text));
    if (email.empty() || email.size() > 254)
        return std::nullopt;
    size_t at = email.find('@');
    if (at == std::string::npos || email.find('@', at + 1) != std::string::npos)
        return std::nullopt;
    // Both views point into email, so email must stay unchanged while they are in use.
    std::string_view local = std::string_view(email).substr(0, at);
    std::string_view domain = std::string_view(email).substr(at + 1);
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.')
        return std::nullopt;
    if (!AllOf(local, [](unsigned char c) {
            return IsAsciiAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
        }))
        return std::nullopt;
    if (domain.find('.') == std::string_view::npos)
        return std::nullopt;
    size_t pos = 0;
    // The <= lets a final dot produce an empty last label, which IsDomainLabel refuses: for "a.b."
    // the third round starts at 4, the size. For "a.b" pos ends at 4, past the size of 3.
    while (pos <= domain.size()) {
        size_t dot = domain.find('.', pos);
        if (dot == std::string_view::npos)
            dot = domain.size();
        if (!IsDomainLabel(domain.substr(pos, dot - pos)))
            return std::nullopt;
        pos = dot + 1;
    }
    return email;
}

bool IsDigits(std::string_view text, size_t minLength, size_t maxLength)
{
    return text.size() >= minLength && text.size() <= maxLength && AllOf(text, IsAsciiDigit);
}

std::optional<int64_t> ParseAmount(std::string_view text, int64_t low, int64_t high)
{
    auto value = Engine::ParseInt64(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

bool IsUpiAddress(std::string_view text)
{
    size_t at = text.find('@');
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos)
        return false;
    std::string_view name = text.substr(0, at);
    std::string_view handle = text.substr(at + 1);
    if (name.size() < 2 || name.size() > 256 || handle.size() < 2 || handle.size() > 64)
        return false;
    return AllOf(name, [](unsigned char c) { return IsAsciiAlnum(c) || c == '.' || c == '_' || c == '-'; }) &&
           AllOf(handle, IsAsciiLetter);
}

bool IsIfsc(std::string_view text)
{
    // The length test also makes reading text[4] valid.
    if (text.size() != 11 || text[4] != '0')
        return false;
    auto upperLetter = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
    return AllOf(text.substr(0, 4), upperLetter) &&
           AllOf(text.substr(5), [&](unsigned char c) { return upperLetter(c) || IsAsciiDigit(c); });
}

bool IsToken(std::string_view text, size_t maxLength)
{
    return !text.empty() && text.size() <= maxLength &&
           AllOf(text, [](unsigned char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; });
}

std::string Mask(std::string_view text, size_t visible)
{
    // Returning early keeps the unsigned subtraction below from wrapping. With visible 4,
    // "1234567890" becomes "XXXXXX7890".
    if (text.size() <= visible)
        return std::string(text);
    return std::string(text.size() - visible, 'X') + std::string(text.substr(text.size() - visible));
}

std::string Printable(std::string_view text, size_t maxBytes)
{
    std::string out(text.substr(0, maxBytes));
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return out;
}

std::string EscapeHtml(std::string_view text)
{
    // Output goes to a separate string in one pass, so the ampersands added here are not escaped
    // again.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace Backend::Validation
