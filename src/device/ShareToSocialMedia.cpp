/*
 * Hands the player over to a support chat through the host: WhatsApp by opening a web address
 * built from the configured support number, Telegram by launching its package. Each button starts
 * a coroutine that waits for the end of the frame before it calls the host.
 */
#include "device/ShareToSocialMedia.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "state/HostSettings.h"

namespace {

constexpr std::string_view TelegramPackage = "org.telegram.messenger";

// Works byte by byte, so a multi-byte character becomes several escapes; "+12 3" becomes
// "%2B12%203".
std::string PercentEncode(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte such as 0xC3 would widen to FFFFFFC3 and be cut to "%FF"
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
            continue;
        }
        // Room for the percent sign, two hex digits and the terminator.
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(byte));
        out += escaped;
    }
    return out;
}

} // namespace

std::string ShareToSocialMedia::WhatsAppChatUrl(std::string_view phone)
{
    return "https://api.whatsapp.com/send?phone=" + PercentEncode(phone) + "&text=";
}

void ShareToSocialMedia::Share() { StartCoroutine(ShareToWhatsapp()); }

void ShareToSocialMedia::ShareT() { StartCoroutine(ShareToTelegram()); }

Engine::Routine ShareToSocialMedia::ShareToWhatsapp()
{
    co_await Engine::WaitForEndOfFrame();
    Engine::HostBridge::Current()->OpenURL(WhatsAppChatUrl(HostSettings::Current().supportNumber));
}

Engine::Routine ShareToSocialMedia::ShareToTelegram()
{
    co_await Engine::WaitForEndOfFrame();
    auto host = Engine::HostBridge::Current();
    if (!host->StartLaunchIntent(TelegramPackage))
        Engine::Log::Line("Telegram is not installed: no launch intent for " + std::string(TelegramPackage));
}
