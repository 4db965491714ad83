#include "net/socket/Utility.h"

#include "engine/base/Log.h"

namespace Zorel::Utility {

void Utility::LogFailure(const std::string& error) { Engine::Log::Line("JSON read failed: " + error); }

std::optional<std::string_view> Utility::InnerText(std::string_view argumentsText, std::string* error)
{
    // Fewer than two characters have no inside; cutting them would read
    // out of range.
    if (argumentsText.size() < 2) {
        if (error != nullptr)
            *error = "acknowledgement without arguments";
        return std::nullopt;
    }
    return argumentsText.substr(1, argumentsText.size() - 2);
}

} // namespace Zorel::Utility
