/*
 * Filters typed text, limits it and stores it as the field's value, then tells listeners. Typed
 * input goes from Type through Accepted for the content type, then through SetText, which shortens
 * it with Limited and compares it with the stored value. Text set from code skips the content
 * filter but not the limit. The display methods only read the value.
 */
#include "engine/core/ui/InputField.h"

#include <utility>

namespace Engine::UI {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code points.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

size_t CodePoints(const std::string& text)
{
    size_t count = 0;
    for (char c : text)
        count += IsContinuation(c) ? 0u : 1u;
    return count;
}

bool IsDigit(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= '0' && u <= '9';
}

// What the user may type into a field of `type`.
std::string Accepted(ContentType type, const std::string& typed)
{
    const bool number = type == ContentType::IntegerNumber || type == ContentType::DecimalNumber;
    std::string kept;
    if (!number && type != ContentType::Pin && type != ContentType::PhoneNumber) {
        // One line: a pasted line break or tab would show as a second line
        // or a gap; a space stands in for them so words stay apart.
        for (char c : typed) {
            const auto u = static_cast<unsigned char>(c);
            if (u == '\n' || u == '\r' || u == '\t')
                kept.push_back(' ');
            else if (u >= 0x20 && u != 0x7F)
                kept.push_back(c);
        }
        return kept;
    }
    // For DecimalNumber, "a-1.2.3" becomes "-1.23": the dropped letter leaves kept empty, so the
    // minus still counts as leading, and the second point is dropped.
    bool point = false;
    for (char c : typed) {
        const bool leadingMinus = c == '-' && number && kept.empty();
        if (IsDigit(c) || leadingMinus) {
            kept.push_back(c);
        } else if (c == '.' && type == ContentType::DecimalNumber && !point) {
            point = true;
            kept.push_back(c);
        }
    }
    return kept;
}

} // namespace

std::string InputField::Limited(std::string text) const
{
    if (characterLimit <= 0)
        return text;
    const auto limit = static_cast<size_t>(characterLimit);
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i]))
            continue;
        // Cuts only where a new code point starts, so no multi-byte character is split: with a
        // limit of 2, "aéb" is cut at byte 3 and keeps "aé".
        if (seen == limit) {
            text.resize(i);
            break;
        }
        ++seen;
    }
    return text;
}

void InputField::SetText(std::string text)
{
    // Compared after the cut, so text that differs only beyond the limit raises nothing.
    std::string next = Limited(std::move(text));
    if (next == value)
        return;
    value = std::move(next);
    onValueChanged.Invoke(value);
}

void InputField::SetTextWithoutNotify(std::string text) { value = Limited(std::move(text)); }

void InputField::Type(const std::string& text)
{
    if (!IsInteractable())
        return;
    SetText(Accepted(contentType, text));
}

void InputField::EndEdit() { onEndEdit.Invoke(value); }

std::string InputField::MaskedText() const
{
    if (contentType == ContentType::Password || contentType == ContentType::Pin)
        return std::string(CodePoints(value), '*');
    return value;
}

std::string InputField::DisplayText() const { return value.empty() ? placeholder : MaskedText(); }

} // namespace Engine::UI
