#pragma once
// A `zorel client --headless --control` (or `zorel play`) run by a test and
// driven through its control channel: commands go in as JSON lines, and
// every line that comes out is kept so a test can wait for log lines, scene
// loads and state dumps, always with a bounded wait.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "e2e/BackendProcess.h"
#include "e2e/ClientState.h"
#include "support/ChildProcess.h"

namespace E2e {

class ControlledClient {
public:
    // Runs `zorel` with `args` (without the program path).
    explicit ControlledClient(const std::vector<std::string>& args);

    // The usual launch: the game screen of game "4" for `userId`, every host
    // setting pointing at `backend`, its data in `dataDir`. The demo player
    // gets the socket URL with its credential from the listening line.
    static std::vector<std::string> GameArgs(const BackendEndpoints& backend, const std::string& dataDir,
                                             const std::string& userId);
    // The same servers, starting in the scene named `scene`.
    static std::vector<std::string> SceneArgs(const BackendEndpoints& backend, const std::string& dataDir,
                                              const std::string& userId, const std::string& scene);

    bool Started() const { return process->Started(); }

    void Press(const std::string& name);
    void Type(const std::string& name, const std::string& text);
    void Quit();
    // Any other command, as its JSON object.
    void Send(const boost::json::value& command);
    // SIGKILL and reap: the client dies as a killed app does.
    void Kill() { process->Kill(); }
    // Exit status within `seconds`.
    std::optional<int> Wait(double seconds) { return process->Wait(seconds); }

    // The next line (state dumps aside) after the last one matched that
    // contains `fragment`, waiting up to `seconds`.
    std::optional<std::string> WaitForLine(const std::string& fragment, double seconds);
    // Later WaitForLine calls look only at lines that arrive after this.
    void SkipSeen();
    // Asks for a state dump and waits up to `seconds` for it.
    std::optional<ClientState> State(double seconds = 10);
    // Asks for state dumps until `condition` holds (answered) or `seconds`
    // run out (nothing). Between dumps it waits for the client's next line
    // for at most a tenth of a second, so it never spins.
    std::optional<ClientState> WaitForState(const std::function<bool(const ClientState&)>& condition, double seconds);

    // Every line read so far, state dumps aside.
    const std::vector<std::string>& Lines() const { return lines; }
    // The last `count` lines, for failure messages.
    std::string Tail(size_t count = 30) const;
    // The {"error":...} lines so far: commands the client could not take.
    std::vector<std::string> Errors() const;

private:
    // Reads one line within `seconds`; false on time-out or end of output.
    bool ReadOne(double seconds);

    std::unique_ptr<TestSupport::ChildProcess> process;
    std::vector<std::string> lines;
    size_t cursor = 0;
    std::optional<std::string> pendingState;
};

// The text of a {"log":L} line, or nothing for other lines.
std::optional<std::string> LogText(const std::string& line);
// The JSON that a log line carries after `prefix` ("OnWinNo: {...}").
std::optional<boost::json::value> LogPayload(const std::string& line, const std::string& prefix);

} // namespace E2e
