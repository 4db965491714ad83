#pragma once
// What a balance from a server may be before the client shows or stores it.
// The launch record keeps the balance as text and the game screen as a
// 32-bit float; a figure that is negative, not finite or not held exactly by
// that float would show the player coins they do not have (-500, 3.4e+38,
// a rounded 16777216 for 16777217), so it is refused and the last good
// figure stays. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/fwd.hpp>

namespace BalanceFigure {

// The figure of `text` ("1234.50", "70"; surrounding spaces allowed), or no
// figure with `why` set when it is not a number, negative, not finite or
// not held exactly by a float (its float reads back as another number).
std::optional<float> Accept(std::string_view text, std::string* why = nullptr);
// The same for a JSON value: a number, or a string holding one.
std::optional<float> AcceptJson(const boost::json::value& value, std::string* why = nullptr);

// The same for a number already read (whole numbers exact up to 2^53).
std::optional<float> Accept(double value, std::string* why = nullptr);

// Accept, logging one line "Balance refused (<source>): <why>" on refusal,
// so that the caller only has to keep its last good figure.
std::optional<float> Checked(std::string_view text, std::string_view source);
std::optional<float> CheckedJson(const boost::json::value& value, std::string_view source);
std::optional<float> Checked(double value, std::string_view source);

} // namespace BalanceFigure
