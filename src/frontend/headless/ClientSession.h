#pragma once
// Everything a front end sets up around the runtime: the data folder and
// preference store, the host bridge with the launch extras, the log sinks,
// the scenes, and the control channel. Both front ends own one session and
// differ only in how they pace frames, draw and take input.

#include <memory>
#include <string>

#include "frontend/headless/ClientOptions.h"
#include "frontend/headless/ControlCommand.h"

namespace Engine {
class Clock;
class Runtime;
class HeadlessHost;
} // namespace Engine

namespace Frontend {

class ControlInput;
class ControlOutput;

class ClientSession {
public:
    // Opens the store in options.dataDir, installs the host, registers the
    // scenes and requests the first one. Main thread; one session at a time.
    // `host` is the front end's own host (the window's desktop host); null =
    // a plain headless host.
    ClientSession(const ClientOptions& options, std::shared_ptr<Engine::Clock> clock,
                  std::shared_ptr<Engine::HeadlessHost> host = nullptr);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    Engine::Runtime& runtime() { return *engine; }
    Engine::HeadlessHost& host() { return *hostBridge; }

    // Takes every control command that arrived and applies it. Call before
    // each frame.
    void PumpControl();
    // Runs one frame, then turns a finish() of the host or the end of the
    // control input into a quit, as the application would close.
    void Frame();
    // True once the application has closed.
    bool Finished() const;
    // Flushes the store; call once when the loop ends.
    void Shutdown();

    // Applies one command; answers `{"error":...}` for one it cannot take.
    void Apply(const ControlCommand& command);

private:
    void ApplyType(const TypeCommand& command);
    void WriteState();
    void Error(const std::string& text);

    ClientOptions options;
    std::unique_ptr<Engine::Runtime> engine;
    std::shared_ptr<Engine::HeadlessHost> hostBridge;
    std::unique_ptr<ControlOutput> output;
    std::unique_ptr<ControlInput> input;
    bool quitQueued = false;
};

// Runs the client headless at options.fps frames per second of real time
// until it closes. Returns the process exit status.
int RunHeadless(const ClientOptions& options);

} // namespace Frontend
