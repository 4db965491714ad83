#include "device/SoundSettings.h"

#include <set>
#include <string>

#include "engine/base/Log.h"
#include "state/ParseError.h"
#include "state/UtilityModel.h"

namespace DravenuPlugin {

namespace {

// Reads one setting; a text that is no boolean gives `fallback`. Each bad
// text of a key is reported once: the components read the settings on every
// effect, and one line says all there is to say.
template <typename Read>
bool ReadOr(Read read, bool fallback)
{
    try {
        return read();
    } catch (const ParseError& error) {
        static std::set<std::string> reported;
        if (reported.insert(error.Key() + '\n' + error.Text()).second)
            Engine::Log::Line("Setting " + error.Key() + " holds \"" + error.Text() + "\", which is not a " +
                              error.Expected() + "; using the default until it is switched");
        return fallback;
    }
}

} // namespace

bool SoundSettings::Music()
{
    return ReadOr([] { return UtilityModel::GetMusic(); }, UtilityModel::Is_Music);
}

bool SoundSettings::Sound()
{
    return ReadOr([] { return UtilityModel::GetSound(); }, UtilityModel::Is_Sound);
}

bool SoundSettings::Vibration()
{
    return ReadOr([] { return UtilityModel::GetVibration(); }, UtilityModel::Is_Vibration);
}

} // namespace DravenuPlugin
