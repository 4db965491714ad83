/*
 * Registers the component as the shared instance from Awake to OnDestroy and switches the panel's
 * active state, doing nothing when no panel is set.
 */
#include "device/HudScript.h"

namespace DravenuPlugin {

void HudScript::Awake() { Instance.Set(this); }

void HudScript::OnDestroy() { Instance.ClearIf(this); }

void HudScript::HudActivated()
{
    if (HudPanel != nullptr)
        HudPanel->SetActive(true);
}

void HudScript::HudDeactivated()
{
    if (HudPanel != nullptr)
        HudPanel->SetActive(false);
}

} // namespace DravenuPlugin
