/*
 * Wires the engine, the host bridge, the preference store and the JSON-lines control channel into
 * one session and runs it headless. Each turn of the loop applies the waiting control lines, runs
 * one frame and then waits. Events go out through listeners that write to the one ControlOutput. A
 * quit command, the end of the control input and a finish request from the host can each end the
 * run; they share quitQueued, so the session queues a quit only once.
 */
#include "frontend/headless/ClientSession.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include <boost/json.hpp>
#include <sys/stat.h>

#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/InputField.h"
#include "engine/host/HeadlessHost.h"
#include "engine/http/Http.h"
#include "engine/net/WebSocket.h"
#include "engine/prefs/PlayerPrefs.h"
#include "frontend/headless/ControlInput.h"
#include "frontend/headless/ControlOutput.h"
#include "frontend/headless/FramePacer.h"
#include "frontend/headless/StateDump.h"
#include "game/Hotkeys.h"
#include "scenes/Scenes.h"

namespace Frontend {

namespace {

boost::json::value HostCallJson(const Engine::HostCall& call)
{
    boost::json::array args;
    for (const auto& arg : call.args)
        args.emplace_back(arg);
    return boost::json::object{{"call", call.name}, {"args", std::move(args)}};
}

// The mask is process-wide and must be set before the folder and the store are created: a file
// asked for as 0666 ends up as 0666 & ~077 = 0600. A folder that cannot be made is logged and
// start-up goes on.
void PrepareDataDir(const std::string& dir)
{
    // Everything the client writes (the store, the session file, pictures,
    // screenshots) is the user's alone: new files 0600, new folders 0700.
    ::umask(S_IRWXG | S_IRWXO);
    if (std::string error; !Engine::DataFolders::MakePrivateFolder(dir, &error))
        Engine::Log::Line("Cannot create the data folder " + dir + ": " + error);
}

} // namespace

ClientSession::ClientSession(const ClientOptions& clientOptions, std::shared_ptr<Engine::Clock> clock,
                             std::shared_ptr<Engine::HeadlessHost> host)
    : options(clientOptions)
{
    // The sink goes in before the steps below can log, so a failure to make the data folder or use
    // the CA file already reaches the control channel.
    if (options.control) {
        output = std::make_unique<ControlOutput>();
        // Every log line, from any thread, becomes a control line; nothing
        // else may write to stdout.
        Engine::Log::SetSink(
            [out = output.get()](std::string_view line) { out->Write("log", boost::json::string(line)); });
    }

    PrepareDataDir(options.dataDir);
    Engine::DataFolders::SetPersistentDataPath(options.dataDir);
    // The folder has to be prepared by now, as the store is a file inside it.
    Engine::PlayerPrefs::Open(std::filesystem::path(options.dataDir) / Engine::PlayerPrefs::FileName);

    HostSettings::Current() = options.hosts;
    if (std::string error; !Engine::Http::SetExtraCaFile(options.hosts.caFile, &error))
        Engine::Log::Line("Cannot use the CA file " + options.hosts.caFile + ": " + error);
    Engine::WebSocket::SetExtraCaFile(options.hosts.caFile);

    engine = std::make_unique<Engine::Runtime>(std::move(clock));

    hostBridge = host ? std::move(host) : std::make_shared<Engine::HeadlessHost>();
    hostBridge->SetExtras(options.extras);
    if (output) {
        hostBridge->SetCallListener(
            [out = output.get()](const Engine::HostCall& call) { out->Write("host", HostCallJson(call)); });
        hostBridge->SetToastListener(
            [out = output.get()](std::string_view text) { out->Write("toast", boost::json::string(text)); });
        // Subscribed before the first LoadScene below, so that the first scene is announced too.
        engine->sceneLoaded.Add([out = output.get()](const Engine::Scene& scene) {
            out->Write("scene", boost::json::object{{"index", scene.buildIndex}, {"name", scene.name}});
        });
        input = std::make_unique<ControlInput>(0);
    }
    Engine::HostBridge::SetCurrent(hostBridge);

    Scenes::RegisterAll();
    bool loaded =
        options.scene.empty() ? Engine::SceneManager::LoadScene(0) : Engine::SceneManager::LoadScene(options.scene);
    // A named scene that fails to load falls back to scene 0, so a mistyped name still starts the
    // client.
    if (!loaded) {
        Engine::Log::Line("No scene named \"" + options.scene + "\"; starting on the launch screen");
        Engine::SceneManager::LoadScene(0);
    }
}

ClientSession::~ClientSession()
{
    // Order matters: the reader thread is joined first, then the engine goes while the host is
    // still installed, and the bridge is cleared last.
    input.reset();
    engine.reset();
    Engine::HostBridge::SetCurrent(nullptr);
    // The sink holds a raw pointer to output, which is destroyed after this body, so logging must
    // move to stderr first.
    if (output)
        Engine::Log::SetSink(Engine::Log::Stderr());
}

void ClientSession::PumpControl()
{
    if (!input)
        return;
    while (auto line = input->Next()) {
        auto parsed = ParseControlCommand(*line);
        if (!parsed.command) {
            Error(parsed.error);
            continue;
        }
        Apply(*parsed.command);
    }
    // The end of the control input closes the application.
    if (input->Ended() && !quitQueued) {
        // Ended() also needs an empty queue, so commands sent just before the input closed are
        // applied ahead of this quit.
        quitQueued = true;
        engine->QueueQuit();
    }
}

void ClientSession::Apply(const ControlCommand& command)
{
    // The visitor is compiled once per alternative of ControlCommand and keeps the matching
    // branch. There is no final else: a new command type without a branch here would compile and
    // do nothing.
    std::visit(
        [this](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, PressCommand>) {
                std::string error;
                if (!engine->QueuePress(c.name, &error))
                    Error(error);
            } else if constexpr (std::is_same_v<T, TypeCommand>) {
                ApplyType(c);
            } else if constexpr (std::is_same_v<T, KeyCommand>) {
                // A game key is a press on its object, as a click there is.
                std::string error;
                const auto target = Zorel::Gameplay::HotkeyTarget(c.key);
                // Back is tested first and goes to the engine as a key; other names become
                // presses. ParseControlCommand has already refused names without a target.
                if (c.key == "back")
                    engine->QueueKey(Engine::Key::Back);
                else if (target && !engine->QueuePress(std::string(*target), &error))
                    Error(error);
            } else if constexpr (std::is_same_v<T, PauseCommand>) {
                engine->QueuePause(c.paused);
            } else if constexpr (std::is_same_v<T, FocusCommand>) {
                engine->QueueFocus(c.focused);
            } else if constexpr (std::is_same_v<T, NetworkCommand>) {
                hostBridge->SetReachable(c.reachable);
            } else if constexpr (std::is_same_v<T, PickCommand>) {
                hostBridge->SetNextPick(c.path);
            } else if constexpr (std::is_same_v<T, StateCommand>) {
                WriteState();
            } else if constexpr (std::is_same_v<T, QuitCommand>) {
                if (!quitQueued) {
                    quitQueued = true;
                    engine->QueueQuit();
                }
            }
        },
        command);
}

void ClientSession::ApplyType(const TypeCommand& command)
{
    auto* object = Engine::GameObject::Find(command.name);
    auto* field = object ? object->GetComponent<Engine::UI::InputField>() : nullptr;
    if (!field) {
        Error("no active input field \"" + command.name + "\"");
        return;
    }
    field->Type(command.text);
}

void ClientSession::WriteState()
{
    // Runs inside PumpControl, so the dump shows the client before the coming frame: a press
    // queued just ahead of it has not had its frame yet.
    if (output)
        output->Write("state", DumpState(*engine));
}

void ClientSession::Error(const std::string& text)
{
    if (output)
        output->Write("error", boost::json::string(text));
    else
        Engine::Log::Line("control: " + text);
}

void ClientSession::Frame()
{
    engine->Frame();
    if (hostBridge->IsFinishRequested() && !quitQueued) {
        // finish() closes the activity: the application quits as it would
        // on the phone, so the socket still says goodbye.
        quitQueued = true;
        engine->QueueQuit();
    }
}

bool ClientSession::Finished() const { return engine->IsQuitRequested(); }

void ClientSession::Shutdown() { Engine::PlayerPrefs::Save(); }

int RunHeadless(const ClientOptions& options)
{
    ClientSession session(options, std::make_shared<Engine::RealClock>());
    // Declared after the session and so destroyed before it: the pacer's waker is removed before
    // the session joins its reader thread.
    FramePacer pacer(options.fps);
    while (!session.Finished()) {
        session.PumpControl();
        session.Frame();
        // The wait ends early when a control line arrives, so a command need not sit out the frame
        // period, about 16.7 ms at 60 fps.
        pacer.WaitForNextFrame();
    }
    session.Shutdown();
    return 0;
}

} // namespace Frontend
