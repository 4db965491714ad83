#pragma once
// The UI components by name only, for headers that hold pointers to them:
// their definitions stay out of every includer's build.

namespace Engine::UI {
class Button;
class CanvasGroup;
class Image; // NOLINT(bugprone-forward-declaration-namespace): not the pixel data, Engine::Image
class InputField;
class ListView;
class RichText;
class ScrollRect;
class Selectable;
class Text;
class Toggle;
} // namespace Engine::UI
