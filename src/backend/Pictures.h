#pragma once
// The pictures the backend hosts: avatars and coin-seller portraits that it
// draws itself (PNG), and players' uploads, which must be real PNG images
// of bounded size. Pure except EnsureGenerated; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace Backend::Pictures {

inline constexpr int kAvatarCount = 8;
inline constexpr int kSellerCount = 3;
inline constexpr int kDiamondCount = 4;
// Uploads: at most this many bytes and this many pixels a side.
inline constexpr size_t kMaxUploadBytes = 2 * 1024 * 1024;
inline constexpr int kMaxUploadSide = 2048;

struct PngInfo {
    int width = 0;
    int height = 0;
};

// A drawn avatar (0..kAvatarCount-1) or seller portrait, as PNG bytes.
std::string Avatar(int index);
std::string SellerPortrait(int index);
// A drawn gem badge of diamond pack `index`, as PNG bytes.
std::string DiamondBadge(int index);

// Decodes `data` fully as PNG. None (and `error` set) when it is not a
// PNG, is damaged, or is larger than the upload bounds.
std::optional<PngInfo> CheckUpload(std::string_view data, std::string* error = nullptr);

// Writes the drawn pictures under `folder` ("avatar/N.png",
// "seller/N.png", "diamond/N.png") when missing. False (and `error` set) when it cannot.
bool EnsureGenerated(const std::string& folder, std::string* error = nullptr);

} // namespace Backend::Pictures
