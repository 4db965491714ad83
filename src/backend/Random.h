#pragma once
// Secrets and ids from libsodium's generator (never a seeded one): session
// ids, order tokens, one-time passwords, referral ids, file names.
// Thread-safe.

#include <cstdint>
#include <string>

namespace Backend::Random {

// Initialises libsodium once; false when it cannot be used.
bool Init();
// 2 × `bytes` lower-case hex digits.
std::string Hex(size_t bytes);
// `digits` decimal digits, leading zeros kept (uniform over 10^digits).
std::string Digits(int digits);
// `length` characters of A-Z and 0-9.
std::string UpperAlnum(size_t length);
// A uniform value in [0, upperBound).
uint32_t Below(uint32_t upperBound);
// 64 random bits, for seeding the draw when no seed is given.
uint64_t Seed();

} // namespace Backend::Random
