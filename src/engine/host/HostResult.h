#pragma once
// The answer of a host call that can fail on the host's side (where the
// Android bridge would throw): a value, or the host's error message for the
// caller to log. Nothing is thrown across the bridge.

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace Engine {

template <typename T>
class HostResult {
public:
    static HostResult Success(T value)
    {
        HostResult result;
        result.value = std::move(value);
        return result;
    }
    static HostResult Failure(std::string message)
    {
        HostResult result;
        result.error = std::move(message);
        return result;
    }

    bool Ok() const { return value.has_value(); }
    // Only when Ok().
    const T& Value() const
    {
        assert(value.has_value());
        return *value;
    }
    T ValueOr(T fallback) const { return value.value_or(std::move(fallback)); }
    // The host's message; empty when Ok().
    const std::string& Error() const { return error; }

private:
    HostResult() = default;
    std::optional<T> value;
    std::string error;
};

} // namespace Engine
