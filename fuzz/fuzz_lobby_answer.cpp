// libFuzzer target: every answer the lobby reads from the web services, the
// account server and the coin-seller directory. The input is an answer's
// body; each record is read with the reader mode its screen uses, the
// account server's envelopes included, and the body also goes through the
// masking that answers and requests take on their way into the log.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "game/CoinSellerRecords.h"
#include "lobby/net/LobbyRecords.h"
#include "lobby/net/SecretMask.h"
#include "lobby/net/WebRequestHandler.h"
#include "net/socket/Utility.h"

namespace {

using Engine::Json::ReadMode;
using Handler = Com::Kolvar::WebUtils::WebRequestHandler;

template <class T>
void ReadAs(std::string_view text, ReadMode mode)
{
    static_cast<void>(Engine::Json::Read<T>(text, mode));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Engine::Log::SetSink(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The web services' envelopes.
    ReadAs<LobbyScripts::RankDataResponce>(text, ReadMode::General);
    ReadAs<LobbyScripts::SafeRoot>(text, ReadMode::General);
    ReadAs<LobbyScripts::ShopRes>(text, ReadMode::General);
    ReadAs<LobbyScripts::OfferDaimondResponse>(text, ReadMode::Plain);
    ReadAs<LobbyScripts::OnDiamondOfferResponse>(text, ReadMode::General);
    ReadAs<LobbyScripts::ProfileUpdateResponce>(text, ReadMode::General);
    ReadAs<LobbyScripts::LoginFormRoot>(text, ReadMode::Plain);
    ReadAs<LobbyScripts::GuestRes>(text, ReadMode::Plain);
    ReadAs<LobbyScripts::BackEndData<LobbyScripts::emptyClass>>(text, ReadMode::Plain);
    // The account server's envelopes.
    ReadAs<Handler::LoginFormData>(text, ReadMode::Plain);
    ReadAs<Handler::POSTApiClass>(text, ReadMode::Plain);
    ReadAs<Handler::POSTBankClass>(text, ReadMode::Plain);
    ReadAs<Handler::FetchUPIBankClass>(text, ReadMode::Plain);
    // The coin-seller directory, read with the settings reader.
    static_cast<void>(Zorel::Utility::Utility::GetObjectOfType<Zorel::UI::Zorel_UiHandler_coinResponseClass>(text));
    static_cast<void>(LobbyScripts::SecretMask::MaskJson(text));
    return 0;
}
