/*
 * Fills one row of the pack list and turns a press on it into a choice on the DiamondOffer panel.
 * SetBuyDetails writes the texts and picture, parses the price into rowPrice and binds the press,
 * which hands that price and diamondId to DiamondOffer::ChooseOffer. Both values are read at press
 * time, so diamondId may be set before or after SetBuyDetails. The picture download runs beside
 * this path as a coroutine and ends in the same DiamondImage.
 */
#include "lobby/BuyDiamond.h"

#include <array>
#include <cstdint>

#include "device/PanelUi.h"
#include "engine/base/Log.h"
#include "engine/base/Values.h"
#include "engine/http/MainClient.h"
#include "engine/http/PictureDownload.h"
#include "engine/image/Textures.h"
#include "lobby/DiamondOffer.h"

namespace LobbyScripts {

namespace {

// UTF-8 text to ISO-8859-1 bytes; a character beyond it (or a broken
// sequence) becomes '?', as the platform's encoder does.
std::string ToLatin1(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The lead byte gives the sequence length; a stray continuation byte (80 to BF) counts as
        // 1 and becomes a single '?'.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off by the end of the text is shortened, so a lone C3 gets length 1 and
        // text[i + 1] is not read below.
        if (i + length > text.size())
            length = text.size() - i;
        const bool twoByteLatin =
            length == 2 && lead <= 0xC3 && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (twoByteLatin) {
            const auto low = static_cast<unsigned char>(text[i + 1]);
            // Two bits of the lead and six of the second byte form the character: C3 A9 gives (3
            // << 6) | 29 hex = E9, which is é.
            out += static_cast<char>(((lead & 0x03u) << 6) | (low & 0x3Fu));
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

std::string Base64(std::string_view bytes)
{
    static constexpr std::array<char, 64> alphabet = {
        'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V',
        'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r',
        's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes fill 24 bits from the top and are read out as four 6-bit indexes. "Ma" gives
        // 4D6100 hex, indexes 19, 22 and 4, then one '=' for the absent third byte: "TWE=".
        uint32_t chunk = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            chunk |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            chunk |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[(chunk >> 18) & 0x3Fu];
        out += alphabet[(chunk >> 12) & 0x3Fu];
        out += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 0x3Fu] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 0x3Fu] : '=';
    }
    return out;
}

} // namespace

void BuyDiamond::Start()
{
    // A row starts the frame after it was made, after that frame's presses:
    // a pack chosen in between keeps its confirm button.
    auto* offer = DiamondOffer::Instance.Get();
    if (offer != nullptr && !offer->PackChosen())
        PanelUi::SetInteractable(offer->AddGemsButton, false);
}

// Passes the widget pointers through the clone map, so a copied row writes to its own texts and
// picture and not to the template's.
void BuyDiamond::RemapReferences(const Engine::CloneMap& map)
{
    BuyButton = map(BuyButton);
    buy_amt = map(buy_amt);
    qty = map(qty);
    DiamondImage = map(DiamondImage);
}

void BuyDiamond::SetBuyDetails(std::string buy_amt_text, int qty_count, std::string url)
{
    PanelUi::SetText(buy_amt, buy_amt_text);
    PanelUi::SetText(qty, std::to_string(qty_count));
    PanelUi::SetSprite(DiamondImage, std::move(url));
    // A price that does not read, or is not above 0, would credit coins when
    // "spent": such a row is shown but cannot be chosen.
    const std::optional<int32_t> parsed = Engine::ParseInt32(buy_amt_text);
    rowPrice = parsed && *parsed > 0 ? *parsed : -1;
    auto* button = GetComponent<Engine::UI::Button>();
    if (button == nullptr)
        return;
    button->interactable = rowPrice > 0;
    // Assign replaces the earlier handler, so filling a row twice still gives one choice per
    // press.
    button->onClick.Assign(Engine::Callback<>(Lifetime(), [this] { OnBuyButtonClick(rowPrice); }));
    if (rowPrice <= 0)
        Engine::Log::Line("Offer row price is not a whole number: " + buy_amt_text);
}

void BuyDiamond::OnBuyButtonClick(int val)
{
    if (auto* offer = DiamondOffer::Instance.Get())
        offer->ChooseOffer(val, diamondId);
}

void BuyDiamond::DownloadOfferUI(std::string url) { StartCoroutine(DownloadPicture(std::move(url))); }

// The url is taken by value because the coroutine goes on after DownloadOfferUI has returned; a
// reference would dangle.
Engine::Routine BuyDiamond::DownloadPicture(std::string url)
{
    co_await Engine::NextFrame();
    auto transfer = Engine::Http::Start(Engine::Http::PictureRequest(url));
    co_await Engine::WaitFor(transfer);
    const Engine::Http::Response& response = transfer->GetResponse();
    std::string error;
    auto texture = Engine::Http::TakePicture(response, Engine::Textures::Main(), &error);
    if (!texture) {
        Engine::Log::Line(error + ": " + response.body);
        co_return;
    }
    PanelUi::SetSprite(DiamondImage, Engine::Textures::SpriteName(*texture));
}

std::string BuyDiamond::authenticate(std::string username, std::string password)
{
    return "Basic " + Base64(ToLatin1(username + ":" + password));
}

} // namespace LobbyScripts
