/*
 * Removes recognised markup tags and copies the remaining bytes through. StripTags asks TagLength
 * at each '<' and either skips the whole tag or keeps that one character and moves on. Tags are
 * judged one by one, not matched in pairs, so a lone closing tag is removed as well.
 */
#include "engine/core/ui/RichText.h"

#include <array>

namespace Engine::UI {

namespace {

// The tags the label interprets. Anything else between '<' and '>' is
// text ("a <3 b", "x < y > z" stay as typed).
constexpr std::array<std::string_view, 6> kTags = {"b", "i", "size", "color", "material", "quad"};

bool TakesValue(std::string_view tag) { return tag == "size" || tag == "color" || tag == "material" || tag == "quad"; }

bool IsTag(std::string_view name)
{
    for (std::string_view tag : kTags) {
        if (tag == name)
            return true;
    }
    return false;
}

bool IsLower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z';
}

// Length of the well-formed tag starting at markup[at] ('<'), or 0.
size_t TagLength(std::string_view markup, size_t at)
{
    size_t i = at + 1;
    const bool closing = i < markup.size() && markup[i] == '/';
    if (closing)
        ++i;
    const size_t nameStart = i;
    while (i < markup.size() && IsLower(markup[i]))
        ++i;
    const std::string_view name = markup.substr(nameStart, i - nameStart);
    // The bounds test must come before markup[i] is read below. An empty or upper-case name is no
    // tag, so "<3" and "<B>" stay text.
    if (!IsTag(name) || i >= markup.size())
        return 0;
    if (markup[i] == '>')
        return i + 1 - at;
    if (closing || markup[i] != '=' || !TakesValue(name))
        return 0;
    for (++i; i < markup.size(); ++i) {
        // A new '<' ends the attempt, so in "<size=4<b>" only the inner "<b>" is removed.
        if (markup[i] == '<')
            return 0;
        if (markup[i] == '>')
            return i + 1 - at;
    }
    return 0;
}

} // namespace

std::string RichText::StripTags(std::string_view markup)
{
    std::string plain;
    plain.reserve(markup.size());
    for (size_t i = 0; i < markup.size();) {
        const size_t tag = markup[i] == '<' ? TagLength(markup, i) : 0;
        if (tag > 0) {
            i += tag;
            continue;
        }
        plain.push_back(markup[i]);
        ++i;
    }
    return plain;
}

} // namespace Engine::UI
