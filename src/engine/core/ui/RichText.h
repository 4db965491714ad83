#pragma once
// A text label whose markup is interpreted (a Text with richText on, so code
// that looks for a Text finds it too).

#include <string>
#include <string_view>

#include "engine/core/ui/Text.h"

namespace Engine::UI {

class RichText : public Cloneable<RichText, Text> {
public:
    RichText() { richText = true; }
    RichText(const RichText&) = default;

    // `markup` without its tags ("<b>5</b> coins" -> "5 coins"). A '<'
    // that does not open a well-formed tag is kept.
    static std::string StripTags(std::string_view markup);
    std::string PlainText() const { return StripTags(text); }
};

} // namespace Engine::UI
