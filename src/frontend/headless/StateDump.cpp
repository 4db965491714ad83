/*
 * Builds a JSON snapshot of the active scene, the frame count, the engine's objects and the stored
 * preferences. DumpState passes the objects through ObjectJson and adds the result of PrefsJson,
 * which masks the value of a secret entry whole and, in the socket URL, only the token.
 */
#include "frontend/headless/StateDump.h"

#include <cmath>

#include <boost/json.hpp>

#include "engine/base/Values.h"
#include "engine/core/BoxCollider2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/ui/Image.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/Selectable.h"
#include "engine/core/ui/Text.h"
#include "engine/prefs/PlayerPrefs.h"
#include "state/PrefKeys.h"

namespace Frontend {

namespace {

boost::json::array ColorJson(const Engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

boost::json::object ObjectJson(const Engine::GameObject& object)
{
    boost::json::object out;
    out["name"] = object.name();
    out["active"] = object.activeInHierarchy();
    // A field's text is its content; its placeholder goes apart, so that a
    // script can tell an empty field from one holding the placeholder's words.
    if (auto* field = object.GetComponent<Engine::UI::InputField>()) {
        // The masked form keeps a password's characters out of the dump.
        out["text"] = field->MaskedText();
        if (!field->placeholder.empty())
            out["placeholder"] = field->placeholder;
    } else if (auto* text = object.GetComponent<Engine::UI::Text>())
        out["text"] = text->text;
    // One "color" member serves both kinds: an object with an image and a text reports the
    // image's.
    if (auto* image = object.GetComponent<Engine::UI::Image>()) {
        out["sprite"] = image->sprite;
        out["color"] = ColorJson(image->color);
    } else if (auto* label = object.GetComponent<Engine::UI::Text>()) {
        out["color"] = ColorJson(label->color);
    }
    float rotation = object.transform().eulerAngles().z;
    // Zero counts as unrotated and is left out; NaN and infinity have no JSON number.
    if (rotation != 0.0f && std::isfinite(rotation))
        out["rotation"] = rotation;
    if (auto* selectable = object.GetComponent<Engine::UI::Selectable>())
        out["interactable"] = selectable->IsInteractable();
    if (auto* collider = object.GetComponent<Engine::BoxCollider2D>())
        out["touch"] = collider->enabled();
    return out;
}

// A float as the double that prints like it (0.1f as 0.1, not
// 0.10000000149011612), so the dump shows what the game stored.
boost::json::value FloatJson(float v)
{
    // JSON cannot hold NaN or infinity, so they become null.
    if (!std::isfinite(v))
        return nullptr;
    // Goes through the short decimal text and back; plain widening is the fallback if that text
    // does not parse.
    return Engine::ParseDouble(Engine::FormatGeneral(v)).value_or(static_cast<double>(v));
}

// A URL with the value of its "token" query parameter masked: the game
// socket's URL carries the player's credential there.
std::string WithoutCredential(std::string url)
{
    for (size_t at = url.find("token="); at != std::string::npos; at = url.find("token=", at + 1)) {
        // Only a whole parameter name counts: in "p?mytoken=1" the character before the match is
        // y, so the value stays as it is.
        if (at == 0 || (url[at - 1] != '?' && url[at - 1] != '&'))
            continue;
        const size_t start = at + 6;
        // For "p?token=abc&x=1" at is 2, start 8 and end 11, giving "p?token=***&x=1". Without a
        // following & or # the rest of the URL is replaced.
        const size_t end = url.find_first_of("&#", start);
        url.replace(start, (end == std::string::npos ? url.size() : end) - start, "***");
    }
    return url;
}

boost::json::object PrefsJson()
{
    boost::json::object prefs;
    for (const auto& entry : Engine::PlayerPrefs::Snapshot()) {
        boost::json::value value;
        if (PrefKeys::IsSecret(entry.key)) {
            // Shown as set or not, never in the clear.
            const auto* text = std::get_if<std::string>(&entry.value);
            // A value of another type than string is masked as well, so only an empty string shows
            // as empty.
            value = boost::json::string(text != nullptr && text->empty() ? "" : "***");
            prefs[entry.key] =
                boost::json::object{{"type", Engine::PrefTypeName(entry.Type())}, {"value", std::move(value)}};
            continue;
        }
        // The socket URL is not hidden as a whole: its other parts stay readable and only the
        // token is masked.
        const bool url = entry.key == PrefKeys::socketurl;
        // Strings and floats need their own treatment; the other types convert to JSON as they
        // are.
        std::visit(
            [&value, url](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                    value = boost::json::string(url ? WithoutCredential(v) : v);
                else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
                    value = FloatJson(v);
                else
                    value = v;
            },
            entry.value);
        prefs[entry.key] =
            boost::json::object{{"type", Engine::PrefTypeName(entry.Type())}, {"value", std::move(value)}};
    }
    return prefs;
}

} // namespace

boost::json::object DumpState(Engine::Runtime& runtime)
{
    auto scene = Engine::SceneManager::GetActiveScene();
    boost::json::array objects;
    for (auto* object : Engine::AllObjects())
        objects.push_back(ObjectJson(*object));
    return {
        {"scene", boost::json::object{{"index", scene.buildIndex}, {"name", scene.name}}},
        {"frame", runtime.frameCount()},
        {"objects", std::move(objects)},
        {"prefs", PrefsJson()},
    };
}

} // namespace Frontend
