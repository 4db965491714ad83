#pragma once
// Where the account server's form calls (WebRequestHandler) tell the lobby
// screens what an answer means. A screen that owns a result subscribes with
// Engine::Bind(this, &Screen::Method) when it is created; a bound component
// that died is skipped and dropped, so a reloaded scene never reaches a dead
// screen. Raised on the main thread, once per answer, after the routine has
// written whatever preference keys the answer carries.

#include <cstdint>
#include <string>

#include "engine/core/Notification.h"
#include "lobby/net/WebRequestHandler.h"

namespace Com::Kolvar::WebUtils {

struct FormAnswers {
    // Sign-up accepted (status 200): the server's message.
    static inline Engine::Action<std::string> SignUpAccepted;
    // Sign-up refused with status 401: the server's message.
    static inline Engine::Action<std::string> SignUpRefused;
    // E-mail verified (status 200): the address sent and the server's message.
    static inline Engine::Action<std::string, std::string> EmailVerified;
    // E-mail verification refused (any other status): the server's message.
    static inline Engine::Action<std::string> EmailRefused;
    // Sign-in accepted (status 200): the answer's user. "email", "balance"
    // and "username" are stored and saved already.
    static inline Engine::Action<WebRequestHandler::user> LoginAccepted;
    // Sign-in answered with any other status: the server's message.
    static inline Engine::Action<std::string> LoginRefused;
    // A reset code was asked for (status 200): the server's message.
    static inline Engine::Action<std::string> ResetCodeSent;
    // New password accepted (status 200).
    static inline Engine::Action<> PasswordReset;
    // UPI account accepted (status 200).
    static inline Engine::Action<> UpiAccountAnswered;
    // Bank account accepted (status 200).
    static inline Engine::Action<> BankAccountSaved;
    // Withdrawal accepted (status 200): the balance after the hold, or -1.
    static inline Engine::Action<int64_t> WithdrawAccepted;
    // The saved payout accounts (status 200).
    static inline Engine::Action<WebRequestHandler::FetchData> PayoutAccountsFetched;
};

} // namespace Com::Kolvar::WebUtils
