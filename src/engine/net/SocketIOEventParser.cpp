/*
 * Narrows the text step by step with Boost.JSON: valid JSON, an array, not empty, a string first,
 * then at most one object. The first check that fails ends the parse through Refuse, so the result
 * is built only after the name and the count have passed.
 */
#include "engine/net/SocketIOEventParser.h"

#include <utility>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace Engine::Sio {

namespace {

std::optional<EventArguments> Refuse(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

} // namespace

std::optional<EventArguments> ParseEvent(std::string_view json, std::string* error)
{
    // The default depth limit of the parser keeps hostile nesting from
    // exhausting the stack.
    boost::json::error_code ec;
    boost::json::value value = boost::json::parse(json, ec);
    if (ec)
        return Refuse(error, "event arguments are not JSON: " + ec.message());
    auto* array = value.if_array();
    if (!array)
        return Refuse(error, "event arguments are not an array");
    if (array->empty())
        return Refuse(error, "event arguments are empty");
    auto* name = (*array)[0].if_string();
    if (!name)
        return Refuse(error, "event name is not a string");
    if (array->size() > 2)
        return Refuse(error, "event has more than one argument");

    EventArguments event;
    event.name.assign(name->data(), name->size());
    if (array->size() == 2) {
        auto* object = (*array)[1].if_object();
        if (!object)
            return Refuse(error, "event argument is not an object");
        // The object can be moved because the parsed tree is local and ends with this call. The
        // name was copied, since a JSON string is not a std::string.
        event.data = std::move(*object);
    }
    return event;
}

} // namespace Engine::Sio
