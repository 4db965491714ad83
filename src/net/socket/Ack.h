#pragma once
// An acknowledgement callback waiting for the server's answer to one emit.

#include <boost/json/value.hpp>

#include "engine/core/Notification.h"

namespace SocketIO {

struct Ack {
    // Takes the acknowledgement's argument array. A callback bound to a
    // component (Engine::Bind) or made with its lifetime token does nothing
    // once that component died, so an answer that comes after a scene
    // change never reaches a dead object.
    using Action = Engine::Callback<const boost::json::value&>;

    // The id the emit carried; the answer carries the same one.
    int packetId = 0;
    // Real seconds on the runtime's clock when the emit was made; the age
    // that expires it is measured on the same clock.
    double time = 0.0;
    Action action;
};

} // namespace SocketIO
