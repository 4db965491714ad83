#pragma once
// The web-services sign-ins (loginPassword, Guestlogin): request and answer
// records. The account server's sign-in has its own records in
// WebRequestHandler.

#include <cstdint>
#include <string>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

// NOTE: carries a password; never log it unmasked (SecretMask).
struct LoginForm {
    std::string mobile_number;
    std::string password;
    std::string language;
    BOOST_DESCRIBE_CLASS(LoginForm, (), (mobile_number, password, language), (), ())
};

// The details of a signed-in player (profile); answered as LoginFormRoot.
struct ProfileForm {
    std::string user_id;
    BOOST_DESCRIBE_CLASS(ProfileForm, (), (user_id), (), ())
};

struct GuestForm {
    std::string device_id;
    std::string language;
    BOOST_DESCRIBE_CLASS(GuestForm, (), (device_id, language), (), ())
};

// The keys both sign-in answers carry. After the catalogue's keys, those a
// newer server adds: the game's user id, the safe, the picture address and
// the player's credentials (absent: empty, 0).
struct SignedInPlayer {
    int user_id = 0;
    std::string name;
    int chip_balance = 0;
    int profile_id = 0;
    std::string refer_id;
    std::string userId;
    int safe_balance = 0;
    std::string profile_pic;
    // The player's credentials (SessionCredential): secrets, never logged.
    // A profile answer carries a fresh socket credential only.
    std::string token;
    std::string socket_token;
    int64_t socket_token_expires = 0;
    BOOST_DESCRIBE_CLASS(SignedInPlayer, (),
                         (user_id, name, chip_balance, profile_id, refer_id, userId, safe_balance, profile_pic, token,
                          socket_token, socket_token_expires),
                         (), ())
};

// An account's answer: its id is a number, and it has a phone number.
struct LoginFormData : SignedInPlayer {
    int id = 0;
    std::string mobile_number;
    BOOST_DESCRIBE_CLASS(LoginFormData, (SignedInPlayer), (id, mobile_number), (), ())
};

struct LoginFormResponse {
    bool status = false;
    std::string message;
    LoginFormData data;
    BOOST_DESCRIBE_CLASS(LoginFormResponse, (), (status, message, data), (), ())
};

struct LoginFormRoot {
    LoginFormResponse response;
    BOOST_DESCRIBE_CLASS(LoginFormRoot, (), (response), (), ())
};

// A guest's answer: its id is text.
struct GuestData : SignedInPlayer {
    std::string id;
    BOOST_DESCRIBE_CLASS(GuestData, (SignedInPlayer), (id), (), ())
};

struct GuestResponse {
    bool status = false;
    std::string message;
    GuestData data;
    BOOST_DESCRIBE_CLASS(GuestResponse, (), (status, message, data), (), ())
};

struct GuestRes {
    GuestResponse response;
    BOOST_DESCRIBE_CLASS(GuestRes, (), (response), (), ())
};

} // namespace LobbyScripts
