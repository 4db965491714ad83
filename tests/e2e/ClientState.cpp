/*
 * Wraps a JSON dump of the client's state and answers questions about its scene, frame, named
 * objects and preferences. The constructor takes over the dump and indexes its objects by name;
 * the object queries go through that index, the others read the dump directly. Absent or wrongly
 * typed data does not throw but comes back as null, nothing, false or -1, so a test can query a
 * dump that is not yet complete.
 */
#include "e2e/ClientState.h"

#include <boost/json.hpp>

namespace E2e {

namespace {

// A missing key and a value that is not an object both give null, which lets callers chain lookups
// with a single check.
const boost::json::object* Member(const boost::json::object& object, const char* key)
{
    const auto* value = object.if_contains(key);
    return value ? value->if_object() : nullptr;
}

} // namespace

// Positions are stored instead of pointers, so the index stays right when a ClientState is copied
// or moved. Without an objects array the index stays empty and lookups by name find nothing.
ClientState::ClientState(boost::json::object dump) : state(std::move(dump))
{
    const auto* objects = state.if_contains("objects");
    if (!objects || !objects->is_array())
        return;
    const auto& list = objects->get_array();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto* object = list[i].if_object();
        const auto* name = object ? object->if_contains("name") : nullptr;
        // Entries without a string name are skipped. emplace keeps the first entry for a name: if
        // positions 0 and 3 share one, lookups return position 0.
        if (name && name->is_string())
            byName.emplace(std::string(name->get_string()), i);
    }
}

int ClientState::SceneIndex() const
{
    const auto* scene = Member(state, "scene");
    const auto* index = scene ? scene->if_contains("index") : nullptr;
    return index && index->is_int64() ? static_cast<int>(index->get_int64()) : -1;
}

int64_t ClientState::Frame() const
{
    const auto* frame = state.if_contains("frame");
    if (frame && frame->is_int64())
        return frame->get_int64();
    // The parser may hold the number as unsigned, so that form is read as well.
    if (frame && frame->is_uint64())
        return static_cast<int64_t>(frame->get_uint64());
    return -1;
}

// The pointer leads into the stored dump and is valid only as long as this ClientState is.
const boost::json::object* ClientState::Object(const std::string& name) const
{
    auto found = byName.find(name);
    if (found == byName.end())
        return nullptr;
    // An index entry exists only if the array and this element passed the constructor's checks, so
    // at and get_array cannot fail here.
    return state.at("objects").get_array()[found->second].if_object();
}

// False covers an inactive object as well as one that is not in the dump; Object tells them apart.
bool ClientState::Active(const std::string& name) const
{
    const auto* object = Object(name);
    const auto* active = object ? object->if_contains("active") : nullptr;
    return active && active->is_bool() && active->get_bool();
}

// Nothing means no such object or no text on it, whereas an empty label comes back as an empty
// string.
std::optional<std::string> ClientState::Text(const std::string& name) const
{
    const auto* object = Object(name);
    const auto* text = object ? object->if_contains("text") : nullptr;
    if (!text || !text->is_string())
        return std::nullopt;
    return std::string(text->get_string());
}

// Three outcomes: true, false, or nothing when the object is absent or carries no touch flag.
std::optional<bool> ClientState::Touch(const std::string& name) const
{
    const auto* object = Object(name);
    const auto* touch = object ? object->if_contains("touch") : nullptr;
    if (!touch || !touch->is_bool())
        return std::nullopt;
    return touch->get_bool();
}

std::optional<int64_t> ClientState::PrefInt(const std::string& key) const
{
    const auto* prefs = Member(state, "prefs");
    const auto* entry = prefs ? Member(*prefs, key.c_str()) : nullptr;
    // Presence is tested before at, which throws on a missing key. The declared type must match
    // too, so a number saved as another type is not returned as an int.
    if (!entry || entry->if_contains("type") == nullptr || entry->at("type") != "int")
        return std::nullopt;
    const auto* value = entry->if_contains("value");
    return value && value->is_int64() ? std::optional<int64_t>(value->get_int64()) : std::nullopt;
}

std::optional<std::string> ClientState::PrefString(const std::string& key) const
{
    const auto* prefs = Member(state, "prefs");
    const auto* entry = prefs ? Member(*prefs, key.c_str()) : nullptr;
    // The same type rule applies here: an entry marked "int" gives nothing, not its digits as
    // text.
    if (!entry || entry->if_contains("type") == nullptr || entry->at("type") != "string")
        return std::nullopt;
    const auto* value = entry->if_contains("value");
    return value && value->is_string() ? std::optional<std::string>(std::string(value->get_string())) : std::nullopt;
}

} // namespace E2e
