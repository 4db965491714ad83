#pragma once
// A layout check over the objects of a scene as they stand: labels that do
// not fit their rectangle at the reference size, pressable objects that
// overlap, and pressable objects outside the topmost modal panel that a
// press still reaches. Text is measured with DejaVu Sans Bold's average
// advances (the window's font), so a label near its limit may pass here and
// still be tight on screen; one well over it fails.
//
// NOTE: the game scene's helper builds a shared check in tests/support; this
// one is the lobby's own until that lands.

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace LayoutCheckLobby {

// Every fault found, one readable line each ("label X: 3 lines in 1").
std::vector<std::string> Faults();

// The topmost modal panel: the last active pressable object (in drawing
// order) that holds active pressable objects of its own; null when none.
Engine::GameObject* TopmostModal();

} // namespace LayoutCheckLobby
