/*
 * Keeps a list of voices, advances them in beginFrame and hands the backend a fresh mix in
 * endFrame, so a voice started between the two is in that same frame's mix. Position is counted
 * here and not read back from the device. New voices get rising ids and are appended, and removals
 * keep the order, so the list stays sorted by id, which the binary search in findVoice and
 * AudioBackend::submit need.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

constexpr size_t kMaxRecords = 4096;
// Playback ends within this of the clip's end, so whole frames that add up
// to the length in floating point do end it.
constexpr double kEndSlack = 1e-4;

std::unique_ptr<AudioBackend> chooseBackend() {
  bool headless = !Runtime::exists() || Runtime::current().options().headless;
  if (headless) return std::make_unique<SilentAudioBackend>();
  return openDeviceAudioBackend();
}

}  // namespace

AudioSystem::AudioSystem() : AudioSystem(chooseBackend()) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  // backend_ is not null after this, so the calls through it need no check.
  if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
  voices_.reserve(64);
  mix_.reserve(64);
}

AudioSystem::~AudioSystem() {
  // The device must stop pulling from voices before they go.
  backend_.reset();
}

AudioSystem& AudioSystem::get() {
  return Runtime::current().service<AudioSystem>();
}

AudioSystem* AudioSystem::find() {
  return Runtime::exists() ? Runtime::current().findService<AudioSystem>() : nullptr;
}

void AudioSystem::setMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

int AudioSystem::countPlayed(std::string_view clipName) const {
  int n = 0;
  for (const PlayRecord& r : played_) n += r.clip == clipName ? 1 : 0;
  return n;
}

AudioSystem::VoiceId AudioSystem::startVoice(AudioSource& source, std::shared_ptr<AudioClip> clip,
                                             bool oneShot, float volumeScale) {
  if (!clip) return 0;
  Voice v;
  v.id = nextId_++;
  v.source = &source;
  // Only compared in stopAllOf, never dereferenced, so the pointer may outlive the source.
  v.owner = &source;
  v.clip = std::move(clip);
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  // Drops the oldest 2048 at once, so the costly erase at the front runs once per 2048 plays
  // rather than on each one.
  if (played_.size() >= kMaxRecords)
    played_.erase(played_.begin(), played_.begin() + kMaxRecords / 2);
  played_.push_back({source.object().name(), v.clip->name(),
                     Runtime::exists() ? Runtime::current().time() : 0.0,
                     Runtime::exists() ? Runtime::current().realTime() : 0.0, oneShot,
                     source.volume * volumeScale,
                     Runtime::exists() ? Runtime::current().frameCount() : 0});
  VoiceId id = v.id;
  voices_.push_back(std::move(v));
  return id;
}

AudioSystem::Voice* AudioSystem::findVoice(VoiceId id) {
  if (id == 0) return nullptr;
  auto it = std::lower_bound(voices_.begin(), voices_.end(), id,
                             [](const Voice& v, VoiceId i) { return v.id < i; });
  return it != voices_.end() && it->id == id ? &*it : nullptr;
}

const AudioSystem::Voice* AudioSystem::findVoice(VoiceId id) const {
  return const_cast<AudioSystem*>(this)->findVoice(id);
}

void AudioSystem::stopVoice(VoiceId id) {
  if (id == 0) return;
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioSystem::stopAllOf(const AudioSource& source) {
  std::erase_if(voices_, [&source](const Voice& v) { return v.owner == &source; });
}

void AudioSystem::setPaused(VoiceId id, bool paused) {
  if (Voice* v = findVoice(id)) v->paused = paused;
}

bool AudioSystem::isPlaying(VoiceId id) const {
  const Voice* v = findVoice(id);
  return v && !v->paused;
}

double AudioSystem::timeOf(VoiceId id) const {
  const Voice* v = findVoice(id);
  return v ? v->position : 0.0;
}

void AudioSystem::addListener(AudioListener& listener) {
  // Removing first keeps one entry per listener and moves a reactivated one to the back, where
  // activeListener looks first.
  removeListener(listener);
  listeners_.emplace_back(&listener);
}

void AudioSystem::removeListener(AudioListener& listener) {
  std::erase_if(listeners_,
                [&listener](const Ref<AudioListener>& r) { return !r || r.get() == &listener; });
}

AudioListener* AudioSystem::activeListener() const {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (AudioListener* l = it->get(); l && l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioSystem::beginFrame() {
  const double dt = Runtime::exists() ? Runtime::current().unscaledDeltaTime() : 0.0;
  std::erase_if(voices_, [dt](Voice& v) {
    AudioSource* src = v.source.get();
    if (!src) return true;
    if (v.paused) return false;
    const double length = v.clip->lengthSeconds();
    v.position += dt * std::max(0.0f, src->pitch);
    if (v.position + kEndSlack < length) return false;
    // The main voice follows the source's loop flag as it is now.
    if (!v.oneShot && src->loop && length > 0) {
      // Keeps the overshoot so loops stay in step: length 2 at position 2.1 restarts at 0.1.
      // Ending early within the slack would give a negative value, hence the 0.
      v.position = std::max(0.0, v.position - length);
      // A frame longer than the clip can pass several loops: length 0.1 at 0.35 leaves 0.25, then
      // 0.05.
      if (v.position >= length) v.position = std::fmod(v.position, length);
      return false;
    }
    // Cleared only if the source still names this voice; from then on it reads as not playing, at
    // time 0.
    if (!v.oneShot && src->voice_ == v.id) src->voice_ = 0;
    return true;
  });
}

Vec2 AudioSystem::gains(const Voice& v) const {
  const AudioSource* src = v.source.get();
  if (!src || muted_ || src->mute) return {0, 0};
  float g = masterVolume_ * std::max(0.0f, src->volume) * v.volumeScale;
  if (!src->spatial) return {g, g};
  AudioListener* listener = activeListener();
  if (!listener) return {g, g};
  const Transform& lt = listener->transform();
  Vec3 offset = src->transform().position() - lt.position();
  float d = offset.length();
  // The floor avoids 0 / 0 for a source at the listener, and raising maxD to minD keeps the clamp
  // bounds in order.
  float minD = std::max(1e-3f, src->minDistance);
  float maxD = std::max(minD, src->maxDistance);
  // With minDistance 1 and maxDistance 500, a distance of 4 gives a quarter of g, and 800 gives
  // the same 1/500 as 500.
  g *= minD / std::clamp(d, minD, maxD);
  // Constant-power pan, scaled so a sound straight ahead has both gains at g.
  float pan = d > 1e-4f ? std::clamp(dot(offset / d, lt.right()), -1.0f, 1.0f) : 0.0f;
  // Maps pan -1 .. 1 to 0 .. pi/2. Pan 0 gives both sides 0.707 * 1.414 = 1; pan 0.5 gives left
  // 0.54 and right 1.31, capped at 1.
  float angle = (pan + 1.0f) * (kPi / 4.0f);
  float l = std::min(1.0f, std::cos(angle) * std::sqrt(2.0f));
  float r = std::min(1.0f, std::sin(angle) * std::sqrt(2.0f));
  return {g * l, g * r};
}

Vec2 AudioSystem::gainsOf(const AudioSource& source) const {
  const Voice* v = findVoice(source.voice_);
  return v ? gains(*v) : Vec2{0, 0};
}

void AudioSystem::endFrame() {
  mix_.clear();
  for (const Voice& v : voices_) {
    const AudioSource* src = v.source.get();
    // A source can be destroyed after beginFrame; its voice is skipped now and erased next frame.
    if (!src) continue;
    Vec2 g = gains(v);
    MixVoice m;
    m.id = v.id;
    m.clip = v.clip;
    m.gainLeft = g.x;
    m.gainRight = g.y;
    m.pitch = std::max(0.0f, src->pitch);
    m.loop = !v.oneShot && src->loop;
    m.paused = v.paused;
    m.startSeconds = v.position;
    mix_.push_back(std::move(m));
  }
  // Sent even when empty, which is how the backend learns that the last voice has stopped.
  backend_->submit(mix_);
}

}  // namespace engine
