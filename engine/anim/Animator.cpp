/*
 * Runs the layered state machines of an AnimatorController on one object and writes the sampled
 * tracks to local positions and rotations. The run-time state sits in a Machine that bind() builds
 * on activation or first use; update() then moves each layer's time, fires events, takes at most
 * one transition per layer and poses the targets or leaves the pose owed. Events and state hooks
 * can call back into the animator and replace the Machine. Code that calls them therefore compares
 * generation_ before and after, and drops its references when it has changed.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace engine {

ENGINE_REGISTER_TYPE(Animator, "Animator") {
  type.field("controller", &Animator::controller)
      .field("speed", &Animator::speed)
      .method("Rebind", &Animator::rebind)
      .method("SetTrigger", &Animator::setTriggerNamed)
      .method("Play", &Animator::playNamed);
}

// One slot per controller parameter, in the controller's order, so an index from findParameter()
// or a condition fits both. The type decides which member counts; bools and triggers share b.
struct Animator::Param {
  AnimatorParameterType type = AnimatorParameterType::Float;
  float f = 0.0f;
  int i = 0;
  bool b = false;
};

struct Animator::Layer {
  int state = 0;
  // Time in state lengths, not wrapped: 2.25 in a looping state is a quarter into the third pass.
  float nt = 0.0f;
  bool entered = true;  // events at the entry time still fire
  int from = -1;        // state blended out of, -1 for none
  float fromNt = 0.0f;
  // Both in seconds, unlike the normalized times above.
  float blend = 0.0f, blendTime = 0.0f;
  bool entering = false;  // switched to, enter callbacks not yet run
};

struct Animator::Machine {
  std::shared_ptr<AnimatorController> controller;
  std::vector<Param> params;
  using Layer = Animator::Layer;
  std::vector<Layer> layers;
  // The layers as of the last update whose pose was not written; the
  // channels a state poses change only when it is left, so the owed pose is
  // written then (or when drawn) and nothing sees a difference.
  std::vector<Layer> owedLayers;
  bool poseOwed = false;
  bool alwaysPose = false;  // a target carries a collider: physics reads the pose
  // [layer][state] -> the state's behaviours, in data order.
  std::vector<std::vector<std::vector<std::unique_ptr<StateBehaviour>>>> behaviours;
  std::vector<Ref<Transform>> targets;  // by controller track path
  // Above zero while enter or exit hooks run. bind() then only sets pendingRebind, so the
  // behaviours being called are not destroyed under their own feet.
  int callbackDepth = 0;
  bool pendingRebind = false;
};

namespace {

// Triggers pass as flags too, so setBool() and getBool() also work on them. The tests take an int
// to fit the accepts pointer of param().
bool isFlag(int t) {
  auto type = static_cast<AnimatorParameterType>(t);
  return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
}
bool isTrigger(int t) {
  return static_cast<AnimatorParameterType>(t) == AnimatorParameterType::Trigger;
}
bool isInt(int t) {
  return static_cast<AnimatorParameterType>(t) == AnimatorParameterType::Int;
}
bool isFloat(int t) {
  return static_cast<AnimatorParameterType>(t) == AnimatorParameterType::Float;
}

// Frame times are floats: fifty 0.02 s frames add up to a hair under 1 s,
// and that still counts as having reached 1.
constexpr float kSlack = 1e-5f;

// Without a loop this stays true once the time is reached. In a loop with exit time 0.75, a step
// from 1.7 to 1.8 gives floor(0.95) = 0 < floor(1.05) = 1 and is true; the next step to 1.9 gives
// 1 and 1 and is false.
bool exitReached(float prev, float now, float exitTime, bool loop) {
  if (!loop || exitTime >= 1.0f) return now + kSlack >= exitTime;
  // A looping state offers its exit time once per pass.
  return std::floor(prev + kSlack - exitTime) < std::floor(now + kSlack - exitTime);
}

// With a length of 2 s, a looping state at 2.25 samples at 0.5 s, while one that does not loop
// holds its end at 2 s.
float stateSeconds(const AnimatorState& s, float nt) {
  if (s.loop) return (nt - std::floor(nt)) * s.length;
  return std::clamp(nt, 0.0f, 1.0f) * s.length;
}

const AnimationTrack* trackFor(const AnimatorState& s, int target) {
  for (const AnimationTrack& t : s.tracks)
    if (t.target == target) return &t;
  return nullptr;
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// Keyed by the whole text, so a bad name used every frame is logged once and another bad name
// still gets its own line.
void Animator::warnOnce(const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
  warned_.push_back(message);
  Log::warning("Animator on '" + object().name() + "': " + message);
}

// ---------------------------------------------------------------- binding

bool Animator::ensureBound() {
  // A newly assigned controller is noticed here, at the next use, because it differs from the one
  // the machine was built from.
  if (machine_ && machine_->controller == controller) return true;
  if (!controller) {
    machine_.reset();
    warnOnce("no controller");
    return false;
  }
  // Inside a hook this only leaves a request, and the old machine with its old controller stays in
  // use until the hooks are done.
  bind();
  return machine_ != nullptr;
}

void Animator::bind() {
  if (machine_ && machine_->callbackDepth > 0) {
    machine_->pendingRebind = true;
    return;
  }
  // The owed pose is held by the machine and would be lost with it.
  catchUp();
  // Tells callers further up the stack that their references into the old machine are dead.
  ++generation_;
  machine_.reset();
  if (!controller) return;
  auto m = std::make_unique<Machine>();
  const AnimatorController& c = *controller;
  m->controller = controller;
  for (const AnimatorParameter& p : c.parameters)
    m->params.push_back({p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
  m->layers.resize(c.layers.size());
  m->behaviours.resize(c.layers.size());
  for (size_t l = 0; l < c.layers.size(); ++l) {
    m->layers[l].state = c.layers[l].entry;
    m->behaviours[l].resize(c.layers[l].states.size());
    for (size_t s = 0; s < c.layers[l].states.size(); ++s) {
      for (const std::string& type : c.layers[l].states[s].behaviours) {
        const TypeInfo* info = TypeRegistry::instance().find(type);
        std::unique_ptr<Component> made = info && info->create ? info->create() : nullptr;
        // Ownership moves to the list only after the cast succeeds; a component of another kind is
        // still held by made and is destroyed with it.
        if (auto* sb = dynamic_cast<StateBehaviour*>(made.get())) {
          made.release();
          m->behaviours[l][s].emplace_back(sb);
        } else {
          warnOnce("state behaviour \"" + type + "\" cannot be made");
        }
      }
    }
  }
  // An empty path is the animator's own object. A missing child still gets a null slot, since
  // tracks find their target by its index here.
  for (const std::string& path : c.trackPaths) {
    Transform* t = path.empty() ? &transform() : transform().find(path);
    if (!t) warnOnce("no child \"" + path + "\" for an animation track");
    if (t && t->object().getComponentInChildren<Collider>(true)) m->alwaysPose = true;
    m->targets.emplace_back(t);
  }
  // Put in place before the enter hooks run, so that they can already read and set parameters or
  // play states.
  machine_ = std::move(m);
  needsReset_ = false;
  // If a hook leads to a rebind, the nested bind() has already entered the new machine's states,
  // and going on here would enter them a second time.
  const uint32_t gen = generation_;
  for (size_t l = 0; l < c.layers.size() && gen == generation_; ++l)
    callEnter(static_cast<int>(l), c.layers[l].entry);
}

void Animator::rebind() {
  if (!controller) {
    machine_.reset();
    return;
  }
  bind();
}

void Animator::onActivate() {
  AnimationSystem::get().add(*this);
  // Switching off and on starts over from the entry states with default parameters. A machine
  // built before the first activation, say by an early setBool(), is kept with its values, as
  // bind() clears needsReset_.
  if (needsReset_ || !machine_) {
    needsReset_ = false;
    if (controller) bind();
  }
}

void Animator::onDeactivate() {
  catchUp();  // it stops in the pose it had
  if (AnimationSystem* sys = AnimationSystem::find()) sys->remove(*this);
  needsReset_ = true;
}

// The system's list holds plain pointers, so this one must not stay in it. Removing it again after
// onDeactivate() does nothing.
void Animator::onDestroy() {
  if (AnimationSystem* sys = AnimationSystem::find()) sys->remove(*this);
}

// ---------------------------------------------------------------- callbacks

void Animator::callExit(int layer, int state) {
  Machine& m = *machine_;
  ++m.callbackDepth;
  auto& list = m.behaviours[static_cast<size_t>(layer)][static_cast<size_t>(state)];
  for (size_t i = 0; i < list.size(); ++i) {
    callHook(*this, "onStateExit", [&] { list[i]->onStateExit(*this, layer); });
  }
  // May rebind and free the machine, so neither m nor list can be used after it.
  endCallback();
}

void Animator::callEnter(int layer, int state) {
  Machine& m = *machine_;
  ++m.callbackDepth;
  auto& list = m.behaviours[static_cast<size_t>(layer)][static_cast<size_t>(state)];
  for (size_t i = 0; i < list.size(); ++i) {
    callHook(*this, "onStateEnter", [&] { list[i]->onStateEnter(*this, layer); });
  }
  endCallback();
}

void Animator::endCallback() {
  Machine& m = *machine_;
  // Hooks nest when one of them plays a state, so a pending rebind waits until the outermost call
  // is done.
  if (--m.callbackDepth == 0 && m.pendingRebind) {
    m.pendingRebind = false;
    bind();
  }
}

void Animator::switchState(int layer, int state, float normalizedTime, float blend) {
  catchUp();  // the state left may pose channels the next one does not
  Machine::Layer& ly = machine_->layers[static_cast<size_t>(layer)];
  const int old = ly.state;
  // Without a blend time the change is a cut. With one, the old state's time is kept in fromNt so
  // that it can play on while it fades.
  ly.from = blend > 0.0f ? old : -1;
  ly.fromNt = ly.nt;
  ly.blend = blend;
  ly.blendTime = 0.0f;
  ly.state = state;
  ly.nt = normalizedTime;
  ly.entered = true;
  // A state left before it was entered (an exit hook played another) gets
  // no exit call either.
  const bool oldEntered = !ly.entering;
  // Say A is left for B and A's exit hook plays C. The inner call finds this flag set, skips B's
  // exit, enters C and clears the flag; the outer call then sees C in place of B and returns.
  ly.entering = true;
  const uint32_t gen = generation_;
  if (oldEntered) callExit(layer, old);
  // An exit callback may have restarted the machine or played another state.
  if (gen != generation_ || machine_->layers[static_cast<size_t>(layer)].state != state) return;
  // Cleared before the enter hooks, so that if one of them plays another state, this one gets its
  // exit call.
  machine_->layers[static_cast<size_t>(layer)].entering = false;
  callEnter(layer, state);
}

// ---------------------------------------------------------------- parameters

Animator::Param* Animator::param(std::string_view name, bool (*accepts)(int), const char* kind) {
  // Null means a warning was logged or the animator has no machine; setters then do nothing and
  // getters return false or zero.
  if (!ensureBound()) return nullptr;
  int i = machine_->controller->findParameter(name);
  if (i < 0) {
    warnOnce("parameter \"" + std::string(name) + "\" does not exist");
    return nullptr;
  }
  Param& p = machine_->params[static_cast<size_t>(i)];
  if (!accepts(static_cast<int>(p.type))) {
    warnOnce("parameter \"" + std::string(name) + "\" is not " + kind);
    return nullptr;
  }
  return &p;
}

void Animator::setBool(std::string_view name, bool value) {
  if (Param* p = param(name, isFlag, "a bool")) p->b = value;
}
bool Animator::getBool(std::string_view name) const {
  // Reading can build the machine first, hence the cast.
  Param* p = const_cast<Animator*>(this)->param(name, isFlag, "a bool");
  return p && p->b;
}
void Animator::setInteger(std::string_view name, int value) {
  if (Param* p = param(name, isInt, "an int")) p->i = value;
}
int Animator::getInteger(std::string_view name) const {
  Param* p = const_cast<Animator*>(this)->param(name, isInt, "an int");
  return p ? p->i : 0;
}
void Animator::setFloat(std::string_view name, float value) {
  if (Param* p = param(name, isFloat, "a float")) p->f = value;
}
float Animator::getFloat(std::string_view name) const {
  Param* p = const_cast<Animator*>(this)->param(name, isFloat, "a float");
  return p ? p->f : 0.0f;
}
void Animator::setTrigger(std::string_view name) {
  if (Param* p = param(name, isTrigger, "a trigger")) p->b = true;
}
void Animator::resetTrigger(std::string_view name) {
  if (Param* p = param(name, isTrigger, "a trigger")) p->b = false;
}

// Asks the assigned controller directly, without binding or warning, so it suits probing for a
// parameter that may not exist.
bool Animator::hasParameter(std::string_view name) const {
  return controller && controller->findParameter(name) >= 0;
}

int Animator::layerCount() const {
  return controller ? static_cast<int>(controller->layers.size()) : 0;
}

// ---------------------------------------------------------------- states

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  if (!ensureBound()) return;
  const AnimatorController& c = *machine_->controller;
  if (layer < 0 || layer >= static_cast<int>(c.layers.size())) {
    warnOnce("no layer " + std::to_string(layer));
    return;
  }
  const AnimatorLayer& cl = c.layers[static_cast<size_t>(layer)];
  // The name may carry its layer: in a layer "Base", "Base.Run" is cut to "Run". The size test
  // keeps the dot's index in range and wants at least one character after it.
  std::string_view name = state;
  if (name.size() > cl.name.size() + 1 && name.substr(0, cl.name.size()) == cl.name &&
      name[cl.name.size()] == '.')
    name.remove_prefix(cl.name.size() + 1);
  int s = cl.findState(name);
  if (s < 0) {
    warnOnce("no state \"" + std::string(state) + "\" in layer \"" + cl.name + "\"");
    return;
  }
  Machine::Layer& ly = machine_->layers[static_cast<size_t>(layer)];
  if (s == ly.state) {
    // Same state: only its time moves; it is not left and entered again.
    ly.nt = normalizedTime;
    // Events exactly at the new time fire at the next update, and a blend in progress is dropped.
    ly.entered = true;
    ly.from = -1;
    return;
  }
  switchState(layer, s, normalizedTime, 0.0f);
}

float Animator::normalizedTime(int layer) const {
  if (!const_cast<Animator*>(this)->ensureBound()) return 0.0f;
  if (layer < 0 || layer >= static_cast<int>(machine_->layers.size())) return 0.0f;
  return machine_->layers[static_cast<size_t>(layer)].nt;
}

bool Animator::isInState(std::string_view state, int layer) const {
  if (!const_cast<Animator*>(this)->ensureBound()) return false;
  if (layer < 0 || layer >= static_cast<int>(machine_->layers.size())) return false;
  const AnimatorLayer& cl = machine_->controller->layers[static_cast<size_t>(layer)];
  const std::string& current =
      cl.states[static_cast<size_t>(machine_->layers[static_cast<size_t>(layer)].state)].name;
  // During a blend the incoming state is the current one. The qualified form is compared piece by
  // piece, and the size test comes first so that the index and substr calls stay in range.
  if (state == current) return true;
  return state.size() == cl.name.size() + 1 + current.size() &&
         state.substr(0, cl.name.size()) == cl.name && state[cl.name.size()] == '.' &&
         state.substr(cl.name.size() + 1) == current;
}

std::string Animator::currentStateName(int layer) const {
  if (!const_cast<Animator*>(this)->ensureBound()) return {};
  if (layer < 0 || layer >= static_cast<int>(machine_->layers.size())) return {};
  const AnimatorLayer& cl = machine_->controller->layers[static_cast<size_t>(layer)];
  return cl.states[static_cast<size_t>(machine_->layers[static_cast<size_t>(layer)].state)].name;
}

// ---------------------------------------------------------------- update

void Animator::fireEvents(int layer, float from, float to, bool inclusiveStart) {
  const AnimatorLayer& cl = machine_->controller->layers[static_cast<size_t>(layer)];
  const AnimatorState& st =
      cl.states[static_cast<size_t>(machine_->layers[static_cast<size_t>(layer)].state)];
  // Time running backwards fires nothing.
  if (st.events.empty() || to < from) return;
  const uint32_t gen = generation_;
  // An event at 0.25 and a step from 0.9 to 1.3 give k = floor(0.65) + 1 = 1, so it fires once,
  // for 1.25. On entry at exactly 0.25, k is 0 and it fires at once.
  for (const AnimationEvent& e : st.events) {
    // Passes k whose event time k + e falls in (from, to], or [from, to] on entry.
    float k = inclusiveStart ? std::ceil(from - e.time - kSlack)
                             : std::floor(from + kSlack - e.time) + 1.0f;
    // Entry at 0 with an event at 1 gives k = -1, but there is no pass before the first.
    if (k < 0) k = 0;
    // The cap of eight passes bounds the calls when one step covers very many loops.
    for (int n = 0; n < 8 && k + e.time <= to + kSlack; ++n, k += 1.0f) {
      // The time of a state that does not loop also runs on past 1, and its events must not come
      // round again.
      if (!st.loop && k > 0) break;
      object().sendMessage(e.method, e.arg);
      if (gen != generation_) return;
    }
  }
}

void Animator::update(float dt, bool drawn) {
  if (!ensureBound()) return;
  const uint32_t gen = generation_;
  const auto controllerRef = machine_->controller;  // kept alive for this pass
  const AnimatorController& c = *controllerRef;
  for (size_t l = 0; l < c.layers.size(); ++l) {
    const AnimatorLayer& cl = c.layers[l];
    Machine::Layer& ly = machine_->layers[l];
    const AnimatorState& st = cl.states[static_cast<size_t>(ly.state)];
    float rate = st.speed * speed;
    if (st.speedParameter >= 0) rate *= machine_->params[static_cast<size_t>(st.speedParameter)].f;
    const float prev = ly.nt;
    // Seconds become state lengths: 0.02 s at rate 1 in a state of 0.5 s adds 0.04.
    ly.nt += dt * rate / st.length;
    if (ly.from >= 0) {
      const AnimatorState& fs = cl.states[static_cast<size_t>(ly.from)];
      ly.fromNt += dt * fs.speed * speed / fs.length;
      ly.blendTime += dt;
      if (ly.blendTime >= ly.blend) ly.from = -1;
    }
    const bool entered = ly.entered;
    // Cleared before the events go out, because a handler that calls play() sets it again for the
    // new time.
    ly.entered = false;
    fireEvents(static_cast<int>(l), prev, ly.nt, entered);
    // The machine was replaced, so ly is dead; the new one starts moving at its next update.
    if (gen != generation_) return;

    Machine::Layer& now = machine_->layers[l];
    // After such a switch prev and st still describe the old state, so the new state's transitions
    // wait for the next update.
    if (now.state != static_cast<int>(&st - cl.states.data())) continue;  // an event switched state
    const AnimatorTransition* fire = nullptr;
    // Transitions from any state (from is -1) are tried first, then those of the current state;
    // within a pass the first match in data order wins.
    for (int pass = 0; pass < 2 && !fire; ++pass) {
      for (const AnimatorTransition& t : cl.transitions) {
        if (pass == 0 ? t.from != -1 : t.from != now.state) continue;
        // Otherwise a bool that stays set would restart its own state at every update.
        if (t.from == -1 && t.to == now.state && !t.canTransitionToSelf) continue;
        if (t.hasExitTime && !exitReached(prev, now.nt, t.exitTime, st.loop)) continue;
        // All conditions must hold, and a transition without conditions passes on its exit time
        // alone.
        bool ok = true;
        for (const AnimatorCondition& cond : t.conditions) {
          const Param& p = machine_->params[static_cast<size_t>(cond.parameter)];
          float v = p.type == AnimatorParameterType::Int ? static_cast<float>(p.i) : p.f;
          switch (cond.mode) {
            case ConditionMode::If:
              ok = p.b;
              break;
            case ConditionMode::IfNot:
              ok = !p.b;
              break;
            case ConditionMode::Greater:
              ok = v > cond.threshold;
              break;
            case ConditionMode::Less:
              ok = v < cond.threshold;
              break;
            case ConditionMode::Equals:
              // The threshold is a float, so it is rounded to the nearest integer before the exact
              // comparison, which reads only the int value.
              ok = p.i == static_cast<int>(std::lround(cond.threshold));
              break;
            case ConditionMode::NotEqual:
              ok = p.i != static_cast<int>(std::lround(cond.threshold));
              break;
          }
          if (!ok) break;
        }
        if (ok) {
          fire = &t;
          break;
        }
      }
    }
    if (!fire) continue;
    // Only the transition taken uses up its triggers; others stay set for later updates. Layers
    // share the parameters, so a later layer no longer sees a trigger used here. Clearing before
    // the switch lets a hook set it again.
    for (const AnimatorCondition& cond : fire->conditions) {
      Param& p = machine_->params[static_cast<size_t>(cond.parameter)];
      if (p.type == AnimatorParameterType::Trigger) p.b = false;
    }
    switchState(static_cast<int>(l), fire->to, fire->offset, fire->duration);
    if (gen != generation_) return;
  }
  Machine& m = *machine_;
  if (drawn || m.alwaysPose) {
    m.poseOwed = false;
    pose(m.layers);
  } else {
    // A copy, because a play() before the next update moves the live layers, while the debt is
    // this frame's pose.
    m.owedLayers = m.layers;
    m.poseOwed = true;
  }
}

void Animator::catchUp() {
  if (!machine_ || !machine_->poseOwed) return;
  machine_->poseOwed = false;
  pose(machine_->owedLayers);
}

void Animator::pose(const std::vector<Layer>& layers) {
  const AnimatorController& c = *machine_->controller;
  // Layers are written in order, so where two of them pose the same channel the later one wins.
  for (size_t l = 0; l < c.layers.size(); ++l) {
    const AnimatorLayer& cl = c.layers[l];
    const Layer& ly = layers[l];
    const AnimatorState& st = cl.states[static_cast<size_t>(ly.state)];
    if (st.tracks.empty()) continue;
    const float secs = stateSeconds(st, ly.nt);
    const AnimatorState* from = ly.from >= 0 ? &cl.states[static_cast<size_t>(ly.from)] : nullptr;
    // With 0.05 s of a 0.2 s blend gone, w is 0.25: a quarter of the new state and three quarters
    // of the old.
    const float w = from && ly.blend > 0 ? std::clamp(ly.blendTime / ly.blend, 0.0f, 1.0f) : 1.0f;
    const float fromSecs = from ? stateSeconds(*from, ly.fromNt) : 0.0f;
    for (const AnimationTrack& track : st.tracks) {
      Transform* t = machine_->targets[static_cast<size_t>(track.target)].get();
      if (!t) continue;
      // A target that the old state does not animate has nothing to blend from and takes the new
      // value at once.
      const AnimationTrack* old = from && w < 1.0f ? trackFor(*from, track.target) : nullptr;
      Vec3 p;
      // When the track yields no position, the local position is left as it was; rotation below is
      // handled separately in the same way.
      if (sampleTrackPosition(track, secs, p)) {
        Vec3 q;
        if (old && sampleTrackPosition(*old, fromSecs, q)) p = lerp(q, p, w);
        t->setLocalPosition(p);
      }
      Quat r;
      if (sampleTrackRotation(track, secs, r)) {
        Quat q;
        if (old && sampleTrackRotation(*old, fromSecs, q)) r = slerp(q, r, w);
        t->setLocalRotation(r);
      }
    }
  }
}

}  // namespace engine
