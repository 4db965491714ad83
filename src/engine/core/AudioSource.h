#pragma once
// A sound channel on an object. Under any backend a non-looping clip stops
// playing after its length in real time; one-shots count as playing while
// they last. Disabling the component stops it. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/AudioClip.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioSource : public Cloneable<AudioSource> {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false; // plays `clip` when enabled

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Plays `clip` from the start (nothing without a clip).
    void Play();
    void Pause();
    void UnPause();
    // Stops the clip and the one-shots.
    void Stop();
    // Plays `oneShot` once at volume * volumeScale, over the current clip.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // Playing the clip (not paused, looping or within its length) or a
    // one-shot still within its length.
    bool isPlaying() const;
    // Seconds into the current clip (0 when stopped).
    double time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    double Now() const;

    State state = State::Stopped;
    double startedAt = 0.0; // real time the clip would have started, pauses taken out
    double pausedAt = 0.0;
    std::vector<double> oneShotEnds;
};

} // namespace Engine
