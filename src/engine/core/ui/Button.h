#pragma once
// A button: a press on its rect raises onClick while it is interactable.

#include "engine/core/Notification.h"
#include "engine/core/ui/Selectable.h"

namespace Engine::UI {

class Button : public Cloneable<Button, Selectable> {
public:
    Action<> onClick;

    // Raises onClick when IsInteractable().
    void Press() override;
};

} // namespace Engine::UI
