#pragma once
// The control channel's commands: one JSON object per line on stdin.
// Parsing is pure, so it is tested without a runtime.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Frontend {

struct PressCommand {
    std::string name;
};
struct TypeCommand {
    std::string name;
    std::string text;
};
struct KeyCommand {
    std::string key;
};
struct PauseCommand {
    bool paused = false;
};
struct FocusCommand {
    bool focused = false;
};
struct NetworkCommand {
    bool reachable = true;
};
struct PickCommand {
    std::optional<std::string> path;
}; // no path = the user cancels
struct StateCommand {};
struct QuitCommand {};

using ControlCommand = std::variant<PressCommand, TypeCommand, KeyCommand, PauseCommand, FocusCommand, NetworkCommand,
                                    PickCommand, StateCommand, QuitCommand>;

struct ParsedCommand {
    std::optional<ControlCommand> command;
    std::string error; // set when there is no command
};

// Parses one line. A line that is not a JSON object, names an unknown
// command or lacks a member of the right type yields an error text.
ParsedCommand ParseControlCommand(std::string_view line);

} // namespace Frontend
