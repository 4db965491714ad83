/*
 * Starts the client as a child process, writes it JSON commands and sorts what it prints into two
 * places: state dumps go to a single slot, other lines to a growing history. Output is read only
 * while a caller waits or skips, and the waiting methods share one reader, so log lines that
 * arrive during a state request are kept for a later line wait. A cursor into the history marks
 * how far line waits have looked. The free functions at the end unpack logged JSON.
 */
#include "e2e/ControlledClient.h"

#include <chrono>

#include <boost/json.hpp>

namespace E2e {

namespace {

using Clock = std::chrono::steady_clock;

// Compared with the very start of a line, so a log line that merely quotes this text is not taken
// for a dump.
constexpr std::string_view kStatePrefix = R"({"state":)";

double SecondsLeft(Clock::time_point deadline)
{
    // Clamped at zero, so a deadline that has just passed never turns into a negative time-out.
    return std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
}

Clock::time_point DeadlineIn(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

ControlledClient::ControlledClient(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{ZOREL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    process = std::make_unique<TestSupport::ChildProcess>(Orphanless(std::move(argv)));
}

std::vector<std::string> ControlledClient::GameArgs(const BackendEndpoints& backend, const std::string& dataDir,
                                                    const std::string& userId)
{
    // The demo player's socket URL carries its credential; anyone else only watches.
    const std::string socketUrl = userId == backend.demoUserId ? backend.demoSocketUrl : backend.game;
    return {"client",
            "--headless",
            "--control",
            "--data-dir",
            dataDir,
            "--userId",
            userId,
            "--url",
            backend.balance,
            "--GameId",
            "4",
            "--socketUrl",
            socketUrl,
            "--account-host",
            HostOf(backend.account),
            "--balance-host",
            HostOf(backend.balance),
            "--web-host",
            HostOf(backend.web),
            "--seller-host",
            HostOf(backend.web),
            "--ca-file",
            backend.ca};
}

std::vector<std::string> ControlledClient::SceneArgs(const BackendEndpoints& backend, const std::string& dataDir,
                                                     const std::string& userId, const std::string& scene)
{
    auto args = GameArgs(backend, dataDir, userId);
    args.insert(args.end(), {"--scene", scene});
    return args;
}

// Serialized JSON escapes line breaks inside strings, so each command stays on one line whatever
// text it carries.
void ControlledClient::Send(const boost::json::value& command) { process->WriteLine(boost::json::serialize(command)); }

void ControlledClient::Press(const std::string& name) { Send(boost::json::object{{"do", "press"}, {"name", name}}); }

void ControlledClient::Type(const std::string& name, const std::string& text)
{
    Send(boost::json::object{{"do", "type"}, {"name", name}, {"text", text}});
}

void ControlledClient::Quit() { Send(boost::json::object{{"do", "quit"}}); }

bool ControlledClient::ReadOne(double seconds)
{
    auto line = process->ReadLine(seconds);
    if (!line)
        return false;
    // A new dump replaces one nobody took, while other lines are only ever appended, which keeps
    // the cursor's index valid.
    if (line->rfind(kStatePrefix, 0) == 0)
        pendingState = std::move(*line);
    else
        lines.push_back(std::move(*line));
    return true;
}

std::optional<std::string> ControlledClient::WaitForLine(const std::string& fragment, double seconds)
{
    const auto deadline = DeadlineIn(seconds);
    for (;;) {
        for (; cursor < lines.size(); ++cursor) {
            if (lines[cursor].find(fragment) != std::string::npos)
                return lines[cursor++];
        }
        if (Clock::now() >= deadline || !ReadOne(SecondsLeft(deadline)))
            return std::nullopt;
    }
}

void ControlledClient::SkipSeen()
{
    // Takes in what is ready without waiting; otherwise output already printed would count as new.
    while (ReadOne(0.0)) {}
    cursor = lines.size();
}

std::optional<ClientState> ControlledClient::State(double seconds)
{
    const auto deadline = DeadlineIn(seconds);
    // A dump stored earlier must go before the request, or the loop below would end at once with
    // old figures.
    pendingState.reset();
    Send(boost::json::object{{"do", "state"}});
    while (!pendingState) {
        if (Clock::now() >= deadline || !ReadOne(SecondsLeft(deadline)))
            return std::nullopt;
    }
    boost::system::error_code ec;
    auto value = boost::json::parse(*pendingState, ec);
    pendingState.reset();
    const auto* top = ec ? nullptr : value.if_object();
    const auto* state = top ? top->if_contains("state") : nullptr;
    if (!state || !state->is_object())
        return std::nullopt;
    return ClientState(state->get_object());
}

std::optional<ClientState> ControlledClient::WaitForState(const std::function<bool(const ClientState&)>& condition,
                                                          double seconds)
{
    const auto deadline = DeadlineIn(seconds);
    while (Clock::now() < deadline) {
        // Each request gets only the time that remains, so the whole wait keeps to one deadline.
        auto state = State(SecondsLeft(deadline));
        if (!state)
            return std::nullopt;
        if (condition(*state))
            return state;
        // A line read here enters the history without moving the cursor, so WaitForLine can still
        // find it.
        ReadOne(std::min(0.1, SecondsLeft(deadline)));
    }
    return std::nullopt;
}

std::string ControlledClient::Tail(size_t count) const
{
    std::string text;
    // The size is compared first because the subtraction is unsigned: 40 lines with a count of 30
    // start at 10, and 5 lines start at 0.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += lines[i].substr(0, 400) + "\n";
    return text;
}

std::vector<std::string> ControlledClient::Errors() const
{
    std::vector<std::string> errors;
    for (const auto& line : lines) {
        if (line.rfind(R"({"error":)", 0) == 0)
            errors.push_back(line);
    }
    return errors;
}

std::optional<std::string> LogText(const std::string& line)
{
    boost::system::error_code ec;
    auto value = boost::json::parse(line, ec);
    const auto* top = ec ? nullptr : value.if_object();
    const auto* log = top ? top->if_contains("log") : nullptr;
    if (!log || !log->is_string())
        return std::nullopt;
    return std::string(log->get_string());
}

// LogText has already undone the outer escaping, so what follows the prefix parses as plain JSON.
// {"log":"OnWinNo: {\"winNo\":3}"} becomes OnWinNo: {"winNo":3}, and dropping the 9 characters of
// "OnWinNo: " leaves the object. Text after the JSON makes the parse fail and gives nothing.
std::optional<boost::json::value> LogPayload(const std::string& line, const std::string& prefix)
{
    auto text = LogText(line);
    if (!text || text->rfind(prefix, 0) != 0)
        return std::nullopt;
    boost::system::error_code ec;
    auto value = boost::json::parse(std::string_view(*text).substr(prefix.size()), ec);
    if (ec)
        return std::nullopt;
    return value;
}

} // namespace E2e
