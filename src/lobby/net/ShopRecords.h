/*
 * Shapes of the AddChips exchange: ShopForm is sent as text fields, and ShopRes wraps the answer,
 * whose ShopData carries the chip total.
 */
#pragma once
// The coin purchase service (AddChips): request and answer records.

#include <string>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

struct ShopForm {
    std::string user_id;
    std::string chip_amount;
    BOOST_DESCRIBE_CLASS(ShopForm, (), (user_id, chip_amount), (), ())
};

struct ShopData {
    // A number here, although ShopForm sends the same key as text, so comparing the two needs a
    // conversion.
    int user_id = 0;
    int total_chip_balance = 0;
    BOOST_DESCRIBE_CLASS(ShopData, (), (user_id, total_chip_balance), (), ())
};

struct ShopResponse {
    bool status = false;
    std::string message;
    ShopData data;
    BOOST_DESCRIBE_CLASS(ShopResponse, (), (status, message, data), (), ())
};

struct ShopRes {
    ShopResponse response;
    BOOST_DESCRIBE_CLASS(ShopRes, (), (response), (), ())
};

} // namespace LobbyScripts
