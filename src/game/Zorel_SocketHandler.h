#pragma once
// Base of the game screen's socket users: the socket component they talk
// through and a connection flag for derived classes. Also the one place the
// round-play code sends through, so that a missing socket is reported the
// same way everywhere. Main thread only, except where a function says so.

#include <atomic>
#include <memory>
#include <string_view>

#include <boost/json/value.hpp>

#include "engine/core/Component.h"
#include "engine/core/Lifetime.h"
#include "net/socket/SocketIOComponent.h"

namespace Zorel::ServerStuff {

class Zorel_SocketHandler : public Engine::Component {
public:
    // The object that carries the surviving socket component.
    static constexpr std::string_view socketObjectName = "SocketIOComponents";

    // Whether the link is up as this handler last heard. Shared, so that a
    // callback on the socket's network thread may set it even after this
    // component is gone. Any thread.
    std::shared_ptr<std::atomic<bool>> isConnected = std::make_shared<std::atomic<bool>>(false);
    // The socket component; may be set in the scene, else found by
    // FindSocket.
    Engine::WeakRef<SocketIO::SocketIOComponent> socket;

    // Sends `ev` (with `data`) on the registered socket; without one, logs
    // and sends nothing.
    static void EmitToServer(std::string_view ev);
    static void EmitToServer(std::string_view ev, const boost::json::value& data);
    // Raise the socket's class-wide connect or close notification when it
    // has subscribers.
    static void RaiseSocketConnect();
    static void RaiseSocketDisconnect();
    // The payload of `event` as text, for log lines ("null" for none).
    static std::string PayloadText(const SocketIO::SocketIOEvent& event);

protected:
    // Takes the registered socket component, else the one on the object
    // named "SocketIOComponents", unless the scene set one. False (and a
    // log line) when there is none.
    bool FindSocket();
};

} // namespace Zorel::ServerStuff
