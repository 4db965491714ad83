#include "game/DisplayName.h"

namespace Zorel::UI {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

std::string DisplayName(std::string_view name, size_t maxCodePoints)
{
    name = Trimmed(name);
    size_t codePoints = 0;
    size_t cut = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsContinuation(name[i]))
            continue;
        // The byte where the code point that no longer fits would begin,
        // leaving room for the ellipsis.
        if (codePoints + 1 == maxCodePoints)
            cut = i;
        if (++codePoints > maxCodePoints)
            return std::string(Trimmed(name.substr(0, cut))) + "\u2026";
    }
    return std::string(name);
}

} // namespace Zorel::UI
