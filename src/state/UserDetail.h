#pragma once
// The signed-in lobby user, for the run of the process: kept in memory only,
// never written to the preference store. Every field starts at 0 or empty
// (an empty text is "no value"). Written by the sign-in answers and the
// wallet screens, read by the lobby screens. Main thread only.

#include <cstdint>
#include <string>

class UserDetail {
public:
    // The numeric id on the web-services server; sent as decimal `user_id`.
    static inline int32_t UserId = 0;
    // The id as text; shown on the profile and the prefix of coin-order ids.
    static inline std::string ID;
    static inline std::string Name;
    // Index of the chosen avatar picture; check it against the list before use.
    static inline int32_t ProfileId = 0;
    static inline std::string refer_id;
    // The lobby's coin balance.
    static inline int32_t Balance = 0;
    // The mobile number; empty = unset.
    static inline std::string MobileNo;
    // Coins kept in the safe locker.
    static inline int32_t Safechip = 0;

    // Back to the start-of-run state (tests, sign-out flows that want it).
    static void Clear();
};
