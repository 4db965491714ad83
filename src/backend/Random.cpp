/*
 * Draws random bytes, text and numbers from libsodium, with each generating function calling Init
 * first so that callers need no set-up of their own.
 */
#include "backend/Random.h"

#include <sodium.h>

namespace Backend::Random {

bool Init()
{
    // The static runs sodium_init once, even with several threads arriving together. It returns 1
    // when the library was already initialised, hence the test for 0 or more.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string Hex(size_t bytes)
{
    Init();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (char c : raw) {
        auto u = static_cast<unsigned char>(c);
        out += kHex[u >> 4];
        out += kHex[u & 0x0f];
    }
    return out;
}

std::string Digits(int digits)
{
    Init();
    std::string out;
    for (int i = 0; i < digits; ++i)
        out += static_cast<char>('0' + randombytes_uniform(10));
    return out;
}

std::string UpperAlnum(size_t length)
{
    Init();
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    // `sizeof` counts the closing NUL, so 1 is taken off to draw from the 36 real characters.
    for (size_t i = 0; i < length; ++i)
        out += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return out;
}

uint32_t Below(uint32_t upperBound)
{
    Init();
    return upperBound == 0 ? 0 : randombytes_uniform(upperBound);
}

uint64_t Seed()
{
    Init();
    uint64_t seed = 0;
    randombytes_buf(&seed, sizeof seed);
    return seed;
}

} // namespace Backend::Random
