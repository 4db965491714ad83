/*
 * Builds each lobby address when asked for, mostly by adding a service name to a common base; the
 * picture upload takes its address straight from ServiceUrls.
 */
#include "lobby/net/Constants.h"

#include "lobby/net/ServiceUrls.h"

namespace LobbyScripts {

// The closing slash matters: the names below are appended without a separator, giving for example
// "/dralo_game/WebServices/myRank".
std::string Constants::BaseURL() { return ServiceUrls::WebServices("/dralo_game/WebServices/"); }
std::string Constants::LoginURL() { return BaseURL() + "loginPassword"; }
std::string Constants::GuestURL() { return BaseURL() + "Guestlogin"; }
std::string Constants::UpdateProfileURL() { return BaseURL() + "updateProfile"; }
std::string Constants::ProfileURL() { return BaseURL() + "profile"; }
std::string Constants::RankURL() { return BaseURL() + "myRank"; }
std::string Constants::SafeLockerURL() { return BaseURL() + "safeLocker"; }
std::string Constants::AddDiamondURL() { return BaseURL() + "AddDiamond"; }
std::string Constants::DiamondOfferURL() { return BaseURL() + "DiamondOfferDatails"; }
std::string Constants::UPLOAD_PROFILE_URL() { return ServiceUrls::uploadImageURL(); }

} // namespace LobbyScripts
