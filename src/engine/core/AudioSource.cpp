/*
 * Models playback with timestamps instead of a running counter: Play and Pause record times, and
 * isPlaying and time work out their answers from Now(). Each change is made in the model first and
 * then passed to the backend, whose state is never read back. Enabling may start the clip, and
 * disabling goes through Stop, which also ends the one-shots.
 */
#include "engine/core/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/detail/RuntimeState.h"

namespace Engine {

using detail::RuntimeAccess;

namespace {

// The backend of the current runtime; null while the runtime itself ends.
AudioBackend* Backend()
{
    auto* st = RuntimeAccess::Current();
    return st && st->audio ? st->audio.get() : nullptr;
}

} // namespace

// Copies settings only: the state, times and one-shots keep their defaults, so a copy of a playing
// source starts out stopped.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable<AudioSource>(other), clip(other.clip), volume(other.volume), loop(other.loop), mute(other.mute),
      playOnAwake(other.playOnAwake)
{}

AudioSource::~AudioSource()
{
    if (AudioBackend* backend = Backend())
        backend->SourceGone(*this);
}

double AudioSource::Now() const
{
    // The frame's real time: every reader in a frame sees the same state.
    return Time::unscaledTimeAsDouble();
}

void AudioSource::Play()
{
    if (!clip)
        return;
    if (!isActiveAndEnabled()) {
        Log::Line("Can not play a disabled audio source");
        return;
    }
    state = State::Playing;
    startedAt = Now();
    pausedAt = 0.0;
    if (AudioBackend* backend = Backend())
        backend->Play(*this, *clip);
}

void AudioSource::Pause()
{
    if (state != State::Playing)
        return;
    state = State::Paused;
    pausedAt = Now();
    if (AudioBackend* backend = Backend())
        backend->Pause(*this);
}

void AudioSource::UnPause()
{
    if (state != State::Paused)
        return;
    // Moves the start forward by the length of the pause: started at 10, paused at 12 and resumed
    // at 15 gives 13, so time() goes on from 2.
    startedAt += Now() - pausedAt;
    state = State::Playing;
    if (AudioBackend* backend = Backend())
        backend->UnPause(*this);
}

void AudioSource::Stop()
{
    // The state stays Playing after a clip runs out, so the backend is still told to stop in that
    // case.
    const bool wasSounding = state != State::Stopped || !oneShotEnds.empty();
    state = State::Stopped;
    oneShotEnds.clear();
    if (!wasSounding)
        return;
    if (AudioBackend* backend = Backend())
        backend->Stop(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale)
{
    if (!oneShot)
        return;
    if (!isActiveAndEnabled()) {
        Log::Line("Can not play a disabled audio source");
        return;
    }
    const double now = Now();
    // Drops ended one-shots, so the list doesn't grow with every call.
    std::erase_if(oneShotEnds, [now](double end) { return end <= now; });
    oneShotEnds.push_back(now + oneShot->length());
    if (AudioBackend* backend = Backend())
        backend->PlayOneShot(*this, *oneShot, volume * volumeScale);
}

bool AudioSource::isPlaying() const
{
    const double now = Now();
    // A 3 second clip started at 10 plays until just before 13; with loop set, the length isn't
    // checked.
    if (state == State::Playing && clip && (loop || now - startedAt < clip->length()))
        return true;
    return std::any_of(oneShotEnds.begin(), oneShotEnds.end(), [now](double end) { return end > now; });
}

double AudioSource::time() const
{
    if (state == State::Stopped || !clip)
        return 0.0;
    const double elapsed = (state == State::Paused ? pausedAt : Now()) - startedAt;
    const double length = clip->length();
    if (length <= 0.0)
        return 0.0;
    // With a 3 second loop, 7.5 seconds elapsed reads as 1.5.
    if (loop)
        return std::fmod(elapsed, length);
    return elapsed < length ? elapsed : 0.0;
}

void AudioSource::OnEnable()
{
    if (playOnAwake && clip)
        Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace Engine
