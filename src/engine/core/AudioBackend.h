#pragma once
// What an AudioSource tells the sound output. The default backend is silent
// (every call does nothing); a front end implements it (SDL_mixer) and sets
// it with Runtime::SetAudioBackend. Whether a source is playing is decided
// by the model (AudioSource::isPlaying), the same for every backend. A
// backend may read a source's volume, mute and loop while it plays; the
// source pointer is valid until SourceGone. Main thread only.

namespace Engine {

class AudioClip;
class AudioSource;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The source's clip starts from its beginning.
    virtual void Play(const AudioSource& /*source*/, const AudioClip& /*clip*/) {}
    virtual void Pause(const AudioSource& /*source*/) {}
    virtual void UnPause(const AudioSource& /*source*/) {}
    // Stops the clip and every one-shot of the source.
    virtual void Stop(const AudioSource& /*source*/) {}
    // Plays `clip` once over whatever the source plays, at `volume`
    // (source volume x scale).
    virtual void PlayOneShot(const AudioSource& /*source*/, const AudioClip& /*clip*/, float /*volume*/) {}
    // The source is being destroyed; forget it.
    virtual void SourceGone(const AudioSource& /*source*/) {}
};

} // namespace Engine
