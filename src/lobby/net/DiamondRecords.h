#pragma once
// The diamond services: the offer purchase and offer list under the newer
// tree, and the older AddDiamond call of the diamond screen.
//
// The diamond screen's own records are declared here at namespace scope
// under prefixed names; DiamondScript takes them in with
//     using AddDiamond = LobbyScripts::DiamondScript_AddDiamond;
// (and the same for AddDaimondResponse, Response, Data), so that the lobby
// network layer does not depend on the screen.

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

// ---- Offer purchase (dralo_game_new AddDiamond) -----------------------------

struct OfferFormData {
    std::string user_id;
    std::string diamond_id = "8";
    std::string free_fire_id = "123456789";
    BOOST_DESCRIBE_CLASS(OfferFormData, (), (user_id, diamond_id, free_fire_id), (), ())
};

struct OfferData {
    BOOST_DESCRIBE_CLASS(OfferData, (), (), (), ())
};

struct OfferResponse {
    bool status = false;
    std::string message;
    OfferData data;
    BOOST_DESCRIBE_CLASS(OfferResponse, (), (status, message, data), (), ())
};

struct OfferDaimondResponse {
    OfferResponse response;
    BOOST_DESCRIBE_CLASS(OfferDaimondResponse, (), (response), (), ())
};

// ---- Offer list (DiamondOfferDatails) ----------------------------------------

struct DiamondFormData {
    std::string user_id;
    BOOST_DESCRIBE_CLASS(DiamondFormData, (), (user_id), (), ())
};

// One offer row.
struct Data {
    int diamond_id = 0;
    // A whole number as text.
    std::string buy_amt;
    int qty = 0;
    // Picture address.
    std::string image;
    BOOST_DESCRIBE_CLASS(Data, (), (diamond_id, buy_amt, qty, image), (), ())
};

struct ResponseData {
    bool status = false;
    std::string message;
    std::vector<Data> data;
    BOOST_DESCRIBE_CLASS(ResponseData, (), (status, message, data), (), ())
};

struct OnDiamondOfferResponse {
    ResponseData response;
    BOOST_DESCRIBE_CLASS(OnDiamondOfferResponse, (), (response), (), ())
};

// ---- Pack purchase (dralo_game_new BuyDiamond) -------------------------------
// Coins for a pack, spent at the server: `purchase_id` names this one
// purchase, so a request sent again buys once.

struct BuyDiamondForm {
    std::string user_id;
    std::string diamond_id;
    std::string purchase_id;
    BOOST_DESCRIBE_CLASS(BuyDiamondForm, (), (user_id, diamond_id, purchase_id), (), ())
};

struct BuyDiamondData {
    int chip_balance = 0;
    int diamond_balance = 0;
    BOOST_DESCRIBE_CLASS(BuyDiamondData, (), (chip_balance, diamond_balance), (), ())
};

struct BuyDiamondResponse {
    bool status = false;
    std::string message;
    BuyDiamondData data;
    BOOST_DESCRIBE_CLASS(BuyDiamondResponse, (), (status, message, data), (), ())
};

struct BuyDiamondRoot {
    BuyDiamondResponse response;
    BOOST_DESCRIBE_CLASS(BuyDiamondRoot, (), (response), (), ())
};

// ---- The diamond screen's AddDiamond (dralo_game AddDiamond) -----------------

struct DiamondScript_AddDiamond {
    std::string user_id;
    std::string diamond_id = "8";
    std::string free_fire_id = "123456789";
    BOOST_DESCRIBE_CLASS(DiamondScript_AddDiamond, (), (user_id, diamond_id, free_fire_id), (), ())
};

struct DiamondScript_Data {
    BOOST_DESCRIBE_CLASS(DiamondScript_Data, (), (), (), ())
};

struct DiamondScript_Response {
    bool status = false;
    std::string message;
    DiamondScript_Data data;
    BOOST_DESCRIBE_CLASS(DiamondScript_Response, (), (status, message, data), (), ())
};

struct DiamondScript_AddDaimondResponse {
    DiamondScript_Response response;
    BOOST_DESCRIBE_CLASS(DiamondScript_AddDaimondResponse, (), (response), (), ())
};

} // namespace LobbyScripts
