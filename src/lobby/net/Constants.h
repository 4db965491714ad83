#pragma once
// The lobby's shared address table. Every entry is built from the web host
// setting (HostSettings::Current()) at the time of the call, so a host set
// on the command line applies everywhere; the table itself has no state
// and no static initialisation order. Main thread (the settings are).

#include <string>

namespace LobbyScripts {

class Constants {
public:
    // "https://<web host>/dralo_game/WebServices/" (with the trailing slash).
    static std::string BaseURL();
    static std::string LoginURL();         // BaseURL + "loginPassword"
    static std::string GuestURL();         // BaseURL + "Guestlogin"
    static std::string UpdateProfileURL(); // BaseURL + "updateProfile"
    static std::string ProfileURL();       // BaseURL + "profile" (no request uses it)
    static std::string RankURL();          // BaseURL + "myRank"
    static std::string SafeLockerURL();    // BaseURL + "safeLocker"
    static std::string AddDiamondURL();    // BaseURL + "AddDiamond"
    static std::string DiamondOfferURL();  // BaseURL + "DiamondOfferDatails"
    // The picture upload: "http://<account host>:5000/uploadImage", the same
    // address as ServiceUrls::uploadImageURL().
    static std::string UPLOAD_PROFILE_URL();
};

} // namespace LobbyScripts
