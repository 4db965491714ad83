#pragma once
// A sound asset: a name, a length and where the front end finds its data.
// Immutable; shared by shared_ptr<const AudioClip>. Any thread.

#include <memory>
#include <string>
#include <utility>

namespace Engine {

class AudioClip {
public:
    AudioClip(std::string name, double seconds, std::string path = {})
        : clipName(std::move(name)), lengthSeconds(seconds > 0.0 ? seconds : 0.0), dataPath(std::move(path))
    {}

    static std::shared_ptr<const AudioClip> Create(std::string name, double lengthSeconds, std::string path = {})
    {
        return std::make_shared<const AudioClip>(std::move(name), lengthSeconds, std::move(path));
    }

    const std::string& name() const { return clipName; }
    // Seconds (never negative).
    double length() const { return lengthSeconds; }
    // A file the front end plays (may be empty: the front end picks by name).
    const std::string& path() const { return dataPath; }

private:
    std::string clipName;
    double lengthSeconds = 0.0;
    std::string dataPath;
};

} // namespace Engine
