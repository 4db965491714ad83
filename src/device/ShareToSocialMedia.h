#pragma once
// The support contact buttons: a chat with the support number in WhatsApp,
// or the Telegram app. Both hand over to the system at the end of the
// frame in which the button was pressed. Main thread only.

#include <string>
#include <string_view>

#include "engine/core/Component.h"

class ShareToSocialMedia : public Engine::Component {
public:
    // The WhatsApp button: opens the support chat (ShareToWhatsapp).
    void Share();
    // The Telegram button: launches Telegram when installed (ShareToTelegram).
    void ShareT();

    // WhatsApp's click-to-chat address for `phone`, with an empty text. The
    // number is percent-encoded: its leading '+' would read as a space.
    static std::string WhatsAppChatUrl(std::string_view phone);

private:
    Engine::Routine ShareToWhatsapp();
    Engine::Routine ShareToTelegram();
};
