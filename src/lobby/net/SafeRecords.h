/*
 * Shapes of the safe locker exchange: SafeForm goes out with its amount as text, and SafeRoot
 * wraps the answer, whose SafeData brings both balances back as integers.
 */
#pragma once
// The safe locker service (safeLocker): request and answer records.

#include <string>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

struct SafeForm {
    std::string user_id;
    // "DEPOSITE" or "TAKE".
    std::string action;
    // Decimal text, unlike the integer balances in SafeData, so arithmetic between them needs a
    // conversion first.
    std::string amount;
    BOOST_DESCRIBE_CLASS(SafeForm, (), (user_id, action, amount), (), ())
};

struct SafeData {
    int chip_balance = 0;
    int safe_balance = 0;
    BOOST_DESCRIBE_CLASS(SafeData, (), (chip_balance, safe_balance), (), ())
};

struct SafeResponse {
    bool status = false;
    std::string message;
    SafeData data;
    BOOST_DESCRIBE_CLASS(SafeResponse, (), (status, message, data), (), ())
};

struct SafeRoot {
    SafeResponse response;
    BOOST_DESCRIBE_CLASS(SafeRoot, (), (response), (), ())
};

} // namespace LobbyScripts
