#pragma once
// Where the account server's form calls (WebRequestHandler) tell the lobby
// screens what an answer means. A screen that owns a result subscribes with
// Engine::Bind(this, &Screen::Method) when it is created; a bound component
// that died is skipped and dropped, so a reloaded scene never reaches a dead
// screen. Raised on the main thread, once per answer, after the routine has
// written whatever preference keys the answer carries.

#include <string>

#include "engine/core/Notification.h"

namespace Com::Kolvar::WebUtils {

struct FormAnswers {
    // Sign-up accepted (status 200): the server's message.
    static inline Engine::Action<std::string> SignUpAccepted;
    // Sign-up refused with status 401: the server's message.
    static inline Engine::Action<std::string> SignUpRefused;
    // Sign-in accepted (status 200): the answer's user name. "email",
    // "balance" and "username" are stored and saved already.
    static inline Engine::Action<std::string> LoginAccepted;
    // Sign-in answered with any other status.
    static inline Engine::Action<> LoginRefused;
    // New password accepted (status 200).
    static inline Engine::Action<> PasswordReset;
    // The UPI account answer arrived and read, whatever its status.
    static inline Engine::Action<> UpiAccountAnswered;
    // Bank account accepted (status 200).
    static inline Engine::Action<> BankAccountSaved;
    // Withdrawal accepted (status 200).
    static inline Engine::Action<> WithdrawAccepted;
};

} // namespace Com::Kolvar::WebUtils
