/*
 * Keeps each setting as text in DatabaseScript: a setter turns its value into a word and writes it
 * under the setting's key, and a getter reads the text back through ReadSetting and parses it with
 * the class default as fallback. No value is cached here, so each getter call reads the store
 * again.
 */
#include "state/UtilityModel.h"

#include "state/DatabaseScript.h"
#include "state/DefaultValues.h"

using DravenuPlugin::DefaultValues;
using DravenuPlugin::ParseError;

namespace {

// Both results view string literals, so the view stays valid after the return.
std::string_view BoolText(bool value) { return value ? "true" : "false"; }

// The store's text under `key`, read by `read`; a failure names the key.
template <typename Read>
auto ReadSetting(std::string_view key, Read&& read)
{
    // The text must outlive the call to `read`, which takes it by reference.
    auto stored = DatabaseScript::GetDataWithoutKey(key, "");
    try {
        return read(stored);
    } catch (const ParseError& error) {
        // The parser sees the text but not where it came from, so the error is rebuilt with the
        // key in front. Other exceptions pass through unchanged.
        throw ParseError(std::string(key), error.Text(), error.Expected());
    }
}

bool GetFlag(std::string_view key, bool fallback)
{
    // DefaultValues::Bool takes its fallback as text, so a default of true travels as "true".
    return ReadSetting(
        key, [fallback](const std::string& stored) { return DefaultValues::Bool(stored, BoolText(fallback)); });
}

// `Mode` is deduced from the fallback, so the type of the class default picks the enum to parse.
template <typename Mode>
Mode GetMode(std::string_view key, Mode fallback)
{
    return ReadSetting(key,
                       [fallback](const std::string& stored) { return DefaultValues::Custom<Mode>(stored, fallback); });
}

} // namespace

void UtilityModel::SetMusic(bool _set) { DatabaseScript::SetDataWithoutKey(Key_Music, BoolText(_set), true); }
void UtilityModel::SetSound(bool _set) { DatabaseScript::SetDataWithoutKey(Key_Sound, BoolText(_set), true); }
void UtilityModel::SetVibration(bool _set) { DatabaseScript::SetDataWithoutKey(Key_Vibration, BoolText(_set), true); }

bool UtilityModel::GetMusic() { return GetFlag(Key_Music, Is_Music); }
bool UtilityModel::GetSound() { return GetFlag(Key_Sound, Is_Sound); }
bool UtilityModel::GetVibration() { return GetFlag(Key_Vibration, Is_Vibration); }

void UtilityModel::SetGameGraphics(GraphicsMode _set)
{
    DatabaseScript::SetDataWithoutKey(Key_Graphics, ToString(_set), true);
}
void UtilityModel::SetGameControl(GameControlMode _set)
{
    DatabaseScript::SetDataWithoutKey(Key_GameControl, ToString(_set), true);
}

GraphicsMode UtilityModel::GetGameGraphics() { return GetMode(Key_Graphics, GameGraphics); }
GameControlMode UtilityModel::GetGameControl() { return GetMode(Key_GameControl, GameControl); }
