/*
 * Stores an event's name and payload by move, and formats both for logs.
 */
#include "net/socket/SocketIOEvent.h"

#include <utility>

#include "engine/json/Json.h"

namespace SocketIO {

// Keep the parentheses: brace-initialising data could wrap the payload in a one-element array.
SocketIOEvent::SocketIOEvent(std::string eventName, boost::json::value payload)
    : name(std::move(eventName)), data(std::move(payload))
{}

std::string SocketIOEvent::ToString() const
{
    return "[SocketIOEvent: name=" + name + ", data=" + Engine::Json::Serialize(data) + "]";
}

} // namespace SocketIO
