/*
 * Turns one control line into a typed command or an error text. The line is parsed as JSON, "do"
 * picks the branch, and that branch checks the members it needs before building its command.
 * Members it does not need are ignored. Failures go through Fail, so a result carries either a
 * command or an error.
 */
#include "frontend/headless/ControlCommand.h"

#include <boost/json.hpp>

#include "game/Hotkeys.h"

namespace Frontend {

namespace {

ParsedCommand Fail(std::string error) { return {std::nullopt, std::move(error)}; }

// Null stands for both a missing member and one of another type, so callers report the two alike.
// The pointer refers into the parsed object and is valid only while that lives.
const boost::json::string* StringMember(const boost::json::object& object, std::string_view key)
{
    auto* value = object.if_contains(key);
    return value ? value->if_string() : nullptr;
}

const bool* BoolMember(const boost::json::object& object, std::string_view key)
{
    auto* value = object.if_contains(key);
    return value ? value->if_bool() : nullptr;
}

} // namespace

ParsedCommand ParseControlCommand(std::string_view line)
{
    // With an error code passed in, a syntax error is returned in ec instead of thrown.
    boost::system::error_code ec;
    auto value = boost::json::parse(line, ec);
    if (ec)
        return Fail("not JSON: " + ec.message());
    auto* object = value.if_object();
    if (!object)
        return Fail("a command is a JSON object");
    auto* verb = StringMember(*object, "do");
    if (!verb)
        return Fail("missing \"do\"");

    if (*verb == "press" || *verb == "type") {
        auto* name = StringMember(*object, "name");
        if (!name)
            return Fail(std::string(*verb) + " needs a string \"name\"");
        if (*verb == "press")
            return {PressCommand{std::string(*name)}, {}};
        auto* text = StringMember(*object, "text");
        if (!text)
            return Fail("type needs a string \"text\"");
        return {TypeCommand{std::string(*name), std::string(*text)}, {}};
    }
    if (*verb == "key") {
        auto* key = StringMember(*object, "key");
        // Unknown keys are refused here, so ClientSession::Apply can count on a target for each
        // parsed name but "back".
        if (!key || (*key != "back" && !Zorel::Gameplay::HotkeyTarget(*key)))
            return Fail(
                "key needs \"key\": \"back\" or a game key (1-9, y, u, i, o, r, d, backspace, c, l, s, h, v, f1, ?)");
        return {KeyCommand{std::string(*key)}, {}};
    }
    if (*verb == "pause" || *verb == "focus" || *verb == "network") {
        std::string_view member = *verb == "pause" ? "paused" : *verb == "focus" ? "focused" : "reachable";
        auto* flag = BoolMember(*object, member);
        if (!flag)
            return Fail(std::string(*verb) + " needs a boolean \"" + std::string(member) + "\"");
        if (*verb == "pause")
            return {PauseCommand{*flag}, {}};
        if (*verb == "focus")
            return {FocusCommand{*flag}, {}};
        return {NetworkCommand{*flag}, {}};
    }
    if (*verb == "pick") {
        // Absent and null both count as a cancel; a value of another type is an error and not a
        // cancel.
        auto* path = object->if_contains("path");
        if (!path || path->is_null())
            return {PickCommand{std::nullopt}, {}};
        if (!path->is_string())
            return Fail("pick needs a string \"path\" or null");
        return {PickCommand{std::string(path->get_string())}, {}};
    }
    if (*verb == "state")
        return {StateCommand{}, {}};
    if (*verb == "quit")
        return {QuitCommand{}, {}};
    return Fail("unknown command \"" + std::string(*verb) + "\"");
}

} // namespace Frontend
