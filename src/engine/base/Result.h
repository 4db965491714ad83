#pragma once
// The one answer of a call that can fail: a value, or the text of what went
// wrong for the caller to log or show. Nothing is thrown; the text is whole
// (it names what failed and why, e.g. "balance port 4000: bind: Address
// already in use"), so a caller passes it on unchanged instead of writing a
// vaguer one of its own.
//
//   Result<Port> Open();
//   auto port = Open();
//   if (!port)
//       return Result<Server>::Failure(port.Error());
//   Use(port.Value());

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace Engine {

template <typename T>
class [[nodiscard]] Result {
public:
    static Result Success(T value)
    {
        Result result;
        result.value = std::move(value);
        return result;
    }
    static Result Failure(std::string message)
    {
        Result result;
        result.error = std::move(message);
        return result;
    }

    bool Ok() const { return value.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only when Ok(). The mutable form lets a caller move the value out.
    const T& Value() const
    {
        assert(value.has_value());
        return *value;
    }
    T& Value()
    {
        assert(value.has_value());
        return *value;
    }
    T ValueOr(T fallback) const& { return value ? *value : std::move(fallback); }
    // From a result about to go, the value moves out (for move-only values).
    T ValueOr(T fallback) && { return value ? std::move(*value) : std::move(fallback); }
    // What went wrong; empty when Ok().
    const std::string& Error() const { return error; }

private:
    Result() = default;
    std::optional<T> value;
    std::string error;
};

} // namespace Engine
