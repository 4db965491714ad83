#pragma once
// Typed wrappers over the preference store that keep every value as text in
// the key's string slot: ints as decimal text, floats in the general number
// format, bools as "True"/"False". Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DravenuPlugin {

class DBPlayerPrefs {
public:
    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetBool(std::string_view key, bool value);

    // The stored text; "" when absent, empty, or not held as text.
    static std::string GetString(std::string_view key);
    // 0, 0.0 or false when the text is empty; otherwise the text read as that
    // type. Throws ParseError when it does not read.
    static int32_t GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static bool GetBool(std::string_view key);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    // UTF-8 bytes to text; a malformed sequence becomes U+FFFD, so the result
    // is always valid UTF-8.
    static std::string UTF8ByteArrayToString(std::span<const uint8_t> characters);
    // Text to its UTF-8 bytes, with malformed sequences replaced as above.
    static std::vector<uint8_t> StringToUTF8ByteArray(std::string_view pXmlString);
};

} // namespace DravenuPlugin
