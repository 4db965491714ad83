#pragma once
// The control channel's picture of the client: the scene, the frame, every
// object with what a person could see of it, and every preference (secrets
// as "***": the player's session and socket credentials, and the
// credential a socket URL carries).

#include <boost/json/object.hpp>

namespace Engine {
class Runtime;
}

namespace Frontend {

// {"scene":{"index","name"},"frame":F,"objects":[...],"prefs":{...}}; each
// object as {"name","active","text","placeholder","sprite","color",
// "rotation","interactable","touch"} with absent members left out. An input
// field's "text" is its content (masked for passwords, "" when empty) and
// "placeholder" the hint it shows while empty. Main thread.
boost::json::object DumpState(Engine::Runtime& runtime);

} // namespace Frontend
