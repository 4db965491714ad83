/*
 * Outgoing events and the per-component socket reference take separate routes here. Each send
 * looks up the class-wide registered component at that moment and ignores the `socket` member, so
 * it needs no earlier FindSocket. FindSocket fills that member for derived classes and reports
 * whether they have a socket to work with.
 */
#include "game/Zorel_SocketHandler.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace Zorel::ServerStuff {

namespace {

SocketIO::SocketIOComponent* RegisteredSocket(std::string_view ev)
{
    auto* socket = SocketIO::SocketIOComponent::Instance.Get();
    // Nothing is queued: an event sent while no component is registered is dropped, and the log
    // line names it.
    if (socket == nullptr)
        Engine::Log::Line("No socket component: \"" + std::string(ev) + "\" not sent");
    return socket;
}

} // namespace

void Zorel_SocketHandler::EmitToServer(std::string_view ev)
{
    if (auto* socket = RegisteredSocket(ev))
        socket->Emit(std::string(ev));
}

void Zorel_SocketHandler::EmitToServer(std::string_view ev, const boost::json::value& data)
{
    if (auto* socket = RegisteredSocket(ev))
        socket->Emit(std::string(ev), data);
}

void Zorel_SocketHandler::RaiseSocketConnect()
{
    if (!SocketIO::SocketIOComponent::SocketConnect.Empty())
        SocketIO::SocketIOComponent::SocketConnect.Invoke();
}

void Zorel_SocketHandler::RaiseSocketDisconnect()
{
    if (!SocketIO::SocketIOComponent::SocketDisconnect.Empty())
        SocketIO::SocketIOComponent::SocketDisconnect.Invoke();
}

std::string Zorel_SocketHandler::PayloadText(const SocketIO::SocketIOEvent& event)
{
    return Engine::Json::Serialize(event.data);
}

bool Zorel_SocketHandler::FindSocket()
{
    if (socket)
        return true;
    // The registered component is the one in use: a duplicate on a reloaded
    // scene's own "SocketIOComponents" object destroys itself.
    if (auto* registered = SocketIO::SocketIOComponent::Instance.Get()) {
        socket = registered;
        return true;
    }
    // Reached only while no component is registered. An object that lacks the component ends in
    // the same log line and false as a missing object.
    if (auto* object = Engine::GameObject::Find(socketObjectName)) {
        if (auto* component = object->GetComponent<SocketIO::SocketIOComponent>()) {
            socket = component;
            return true;
        }
    }
    Engine::Log::Line(std::string(name()) + ": no socket component on \"" + std::string(socketObjectName) + "\"");
    return false;
}

} // namespace Zorel::ServerStuff
