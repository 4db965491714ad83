#pragma once
// A stored text that does not read as the type asked for. Raised to the
// caller of the settings library's typed reads; never raised by the store.

#include <stdexcept>
#include <string>
#include <string_view>

namespace DravenuPlugin {

class ParseError : public std::runtime_error {
public:
    // `key` may be empty when the text did not come from a named key.
    ParseError(std::string keyName, std::string storedText, std::string_view expectedType);

    const std::string& Key() const { return key; }
    const std::string& Text() const { return text; }
    // The type the text was read as ("int", "bool", "GraphicsMode", ...).
    const std::string& Expected() const { return expected; }

private:
    std::string key;
    std::string text;
    std::string expected;
};

} // namespace DravenuPlugin
