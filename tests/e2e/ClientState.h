#pragma once
// One answer of the client's control channel to {"do":"state"}: the scene,
// every object (name, active, text, touch area...) and every preference,
// with lookups that answer "absent" instead of throwing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace E2e {

class ClientState {
public:
    // `state` is the member "state" of a state line.
    explicit ClientState(boost::json::object state);

    int SceneIndex() const;
    // The client's frame counter at the dump (-1 when absent).
    int64_t Frame() const;
    // The first object of that name (list rows share names), or null.
    const boost::json::object* Object(const std::string& name) const;
    // Active in the hierarchy; false for an absent object.
    bool Active(const std::string& name) const;
    // The object's text; nothing when absent or without text.
    std::optional<std::string> Text(const std::string& name) const;
    // Whether its touch area is on; nothing when it has none.
    std::optional<bool> Touch(const std::string& name) const;
    // A stored int preference; nothing when absent or of another type.
    std::optional<int64_t> PrefInt(const std::string& key) const;
    std::optional<std::string> PrefString(const std::string& key) const;

private:
    boost::json::object state;
    std::map<std::string, size_t> byName;
};

} // namespace E2e
