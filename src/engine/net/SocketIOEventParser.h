#pragma once
// Turns the JSON argument array of a Socket.IO event packet into the event's
// name and its payload. The game only accepts events of the shape
// ["name"] or ["name", {...}]; every other shape is refused with a reason,
// which the caller logs before dropping the packet. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace Engine::Sio {

struct EventArguments {
    std::string name;
    // The single object argument; none when the event carried no payload.
    std::optional<boost::json::object> data;
};

// Parses `json` (the packet's argument array, unchanged). Returns no event
// and sets `error` (when given) for text that is not JSON, is not an array,
// is empty, whose first element is not a string, or that holds more than one
// argument or an argument that is not an object. Never throws.
std::optional<EventArguments> ParseEvent(std::string_view json, std::string* error = nullptr);

} // namespace Engine::Sio
