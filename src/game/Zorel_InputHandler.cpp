#include "game/Zorel_InputHandler.h"

#include "engine/core/BoxCollider2D.h"
#include "engine/core/Input.h"
#include "engine/core/Physics2D.h"
#include "game/AndroidExit.h"
#include "game/Zorel_CardController.h"

void Zorel_InputHandler::OnPointerDown()
{
    auto* exit = Zorel::UI::AndroidExit::instance.Get();
    if (exit != nullptr && exit->isExit)
        return;
    ProjectRay();
}

void Zorel_InputHandler::ProjectRay()
{
    Engine::Camera* view = camera != nullptr ? camera : Engine::Camera::main();
    if (view == nullptr || cardController == nullptr)
        return;
    const Engine::Vector3 world = view->ScreenToWorldPoint(Engine::Input::mousePosition());
    // The ray runs along the view axis, so its in-plane part is zero and the
    // test reduces to the touch area that contains the point.
    Engine::BoxCollider2D* hit = Engine::Physics2D::OverlapPoint(world.xy());
    if (hit == nullptr)
        return;
    cardController->OnUserInput.Invoke(&hit->transform(), Engine::Vector3(world.x, world.y, 0.0f));
}
