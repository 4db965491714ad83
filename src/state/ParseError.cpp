/*
 * Builds the message once at construction and keeps the parts beside it for handlers.
 */
#include "state/ParseError.h"

#include <utility>

namespace DravenuPlugin {

namespace {

std::string Describe(const std::string& key, const std::string& text, std::string_view expected)
{
    std::string message = "cannot read \"" + text + "\" as " + std::string(expected);
    if (!key.empty())
        message += " (key \"" + key + "\")";
    return message;
}

} // namespace

// The base class is initialised first, so Describe reads both strings before they are moved into
// the members.
ParseError::ParseError(std::string keyName, std::string storedText, std::string_view expectedType)
    : std::runtime_error(Describe(keyName, storedText, expectedType)), key(std::move(keyName)),
      text(std::move(storedText)), expected(expectedType)
{}

} // namespace DravenuPlugin
