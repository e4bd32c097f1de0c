/*
 * Turns the JSON text of an animator controller into an AnimatorController, and samples its
 * keyframe tracks at a given time. Loading runs from a content path to a file path to parse(),
 * which reads the parameters first and then the layers; within a layer, states come before
 * transitions. That order matters because names are resolved to indices as they are read, so a
 * name must already be in the controller or layer when something refers to it. The readers throw
 * an error carrying the position in the document, and parse() turns it into a null result plus a
 * message. The sampling functions at the end work on finished tracks and rely on the key order set
 * up during loading.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Content.h"
#include "engine/core/Registry.h"
#include "engine/data/JsonFields.h"

namespace engine {

namespace {

using json = nlohmann::json;

using Error = JsonFieldError;

std::string inQuotes(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

float number(const json& j, const char* key, float fallback, const std::string& where) {
  return jsonNumber(j, key, fallback, where);
}

bool boolean(const json& j, const char* key, bool fallback, const std::string& where) {
  return jsonBool(j, key, fallback, where);
}

// A missing optional key and a key set to "" both come back as an empty string, so callers treat
// empty as "not given". A required key must be present, but its value may still be empty.
std::string text(const json& j, const char* key, const std::string& where, bool required) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) throw Error{where + ": missing " + inQuotes(key)};
    return {};
  }
  if (!it->is_string()) throw Error{where + "." + key + ": expected a string"};
  return it->get<std::string>();
}

// Returns a reference, either into `j` or to one shared empty array, so nothing is copied and `j`
// must outlive the result. A missing key reads as an empty list, while an explicit null is an
// error because it is not an array.
const json& list(const json& j, const char* key, const std::string& where) {
  static const json empty = json::array();
  auto it = j.find(key);
  if (it == j.end()) return empty;
  if (!it->is_array()) throw Error{where + "." + key + ": expected a list"};
  return *it;
}

void readParameters(const json& doc, AnimatorController& c) {
  const json& ps = list(doc, "parameters", "controller");
  for (size_t i = 0; i < ps.size(); ++i) {
    std::string where = "parameters[" + std::to_string(i) + "]";
    const json& p = ps[i];
    if (!p.is_object()) throw Error{where + ": expected an object"};
    AnimatorParameter out;
    out.name = text(p, "name", where, true);
    // The new parameter is not in the list yet, so this compares it with the earlier ones. Unique
    // names let conditions and speed parameters be stored as plain indices.
    if (c.findParameter(out.name) >= 0)
      throw Error{where + ": parameter " + inQuotes(out.name) + " appears twice"};
    std::string type = text(p, "type", where, true);
    where += " (" + out.name + ")";
    auto def = p.find("default");
    if (type == "float") {
      out.type = AnimatorParameterType::Float;
      out.defaultFloat = number(p, "default", 0.0f, where);
    } else if (type == "int") {
      out.type = AnimatorParameterType::Int;
      // The check goes by how the number is written: 2 passes, while 2.0 is stored by the JSON
      // library as a float and is refused. A null default is refused too.
      if (def != p.end() && !def->is_number_integer())
        throw Error{where + ".default: expected a whole number"};
      out.defaultInt = def != p.end() ? def->get<int>() : 0;
    } else if (type == "bool" || type == "trigger") {
      // Bool and trigger share defaultBool; the type field alone tells them apart later.
      out.type = type == "bool" ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
      out.defaultBool = boolean(p, "default", false, where);
    } else {
      throw Error{where + ".type: expected float, int, bool or trigger"};
    }
    c.parameters.push_back(std::move(out));
  }
}

// Reads position or rotation keys, with `convert` turning the three numbers into the key's value
// type. A key is either [seconds, x, y, z] or an object with "t" and "v", and "t" defaults to 0.
// The result is sorted by time, which bracket() depends on for its binary search, so the file may
// list keys in any order.
template <class Key, class Convert>
std::vector<Key> readKeys(const json& j, const char* key, const std::string& where,
                          Convert convert) {
  std::vector<Key> keys;
  const json& ks = list(j, key, where);
  for (size_t i = 0; i < ks.size(); ++i) {
    std::string w = where + "." + key + "[" + std::to_string(i) + "]";
    const json& k = ks[i];
    float t;
    Vec3 v;
    // Reads three numbers starting at index `from` and demands that the array ends right after
    // them: from = 1 needs exactly 4 elements, from = 0 exactly 3. `v` is written after all three
    // have been checked.
    auto vec = [&](const json& a, size_t from) {
      if (!a.is_array() || a.size() != from + 3) return false;
      for (size_t n = from; n < from + 3; ++n)
        if (!a[n].is_number()) return false;
      v = {a[from].get<float>(), a[from + 1].get<float>(), a[from + 2].get<float>()};
      return true;
    };
    if (k.is_array()) {
      // The empty test must come first, since indexing a const JSON array past its end is
      // undefined. The length is then checked by vec().
      if (k.empty() || !k[0].is_number() || !vec(k, 1))
        throw Error{w + ": expected [seconds, x, y, z]"};
      t = k[0].get<float>();
    } else if (k.is_object()) {
      t = number(k, "t", 0.0f, w);
      auto val = k.find("v");
      if (val == k.end() || !vec(*val, 0)) throw Error{w + ".v: expected [x, y, z]"};
    } else {
      throw Error{w + ": expected [seconds, x, y, z]"};
    }
    if (t < 0) throw Error{w + ": time before the state starts"};
    keys.push_back({t, convert(v)});
  }
  // A stable sort keeps keys with equal times in file order. Two keys at 1.0 therefore make a
  // jump: sampling just before 1.0 heads for the first, and between 1.0 and the following key it
  // starts from the second.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
  return keys;
}

// Gives each distinct path one slot in trackPaths, shared by all states and layers. Paths are
// appended and not reordered, so indices handed out earlier stay valid: reading "", "Door", ""
// yields 0, 1, 0.
int pathIndex(AnimatorController& c, const std::string& path) {
  auto it = std::find(c.trackPaths.begin(), c.trackPaths.end(), path);
  if (it != c.trackPaths.end()) return static_cast<int>(it - c.trackPaths.begin());
  c.trackPaths.push_back(path);
  return static_cast<int>(c.trackPaths.size() - 1);
}

// The integer test has to precede the general number test, which integers also pass. So 1 becomes
// an int value and 1.0 a float. An explicit null gives the same empty Value as leaving "arg" out.
Value eventArg(const json& a, const std::string& where) {
  if (a.is_null()) return {};
  if (a.is_boolean()) return Value(a.get<bool>());
  if (a.is_number_integer()) return Value(a.get<int32_t>());
  if (a.is_number()) return Value(a.get<float>());
  if (a.is_string()) return Value(a.get<std::string>());
  throw Error{where + ".arg: expected a number, a string or true/false"};
}

// Checks the type by building a throwaway instance and casting it, so the type must be registered
// before the controller is parsed and its constructor runs during loading. A type without a create
// function leaves `probe` null, the cast gives null, and it is rejected like a type of the wrong
// class.
void checkBehaviour(const std::string& type, const std::string& where) {
  const TypeInfo* info = TypeRegistry::instance().find(type);
  if (!info) throw Error{where + ": " + inQuotes(type) + " is not a registered type"};
  std::unique_ptr<Component> probe = info->create ? info->create() : nullptr;
  if (!dynamic_cast<StateBehaviour*>(probe.get()))
    throw Error{where + ": " + inQuotes(type) + " is not a StateBehaviour"};
}

// Reads one state, using `c` both to look up parameters and to collect track paths. Parameters
// must already be loaded, or "speedParameter" would not resolve.
AnimatorState readState(const json& s, AnimatorController& c, const std::string& where) {
  if (!s.is_object()) throw Error{where + ": expected an object"};
  AnimatorState st;
  st.name = text(s, "name", where, true);
  std::string w = where + " (" + st.name + ")";
  st.length = number(s, "length", 1.0f, w);
  // Progress through a state is time divided by its length, so zero cannot be allowed.
  if (!(st.length > 0)) throw Error{w + ".length: expected seconds > 0"};
  st.loop = boolean(s, "loop", false, w);
  st.speed = number(s, "speed", 1.0f, w);
  // When the key is absent, speedParameter keeps its default of -1, meaning no parameter scales
  // the speed.
  std::string sp = text(s, "speedParameter", w, false);
  if (!sp.empty()) {
    st.speedParameter = c.findParameter(sp);
    if (st.speedParameter < 0 ||
        c.parameters[static_cast<size_t>(st.speedParameter)].type != AnimatorParameterType::Float)
      throw Error{w + ".speedParameter: " + inQuotes(sp) + " is not a float parameter"};
  }
  const json& bs = list(s, "behaviours", w);
  for (size_t i = 0; i < bs.size(); ++i) {
    std::string bw = w + ".behaviours[" + std::to_string(i) + "]";
    if (!bs[i].is_string()) throw Error{bw + ": expected a type name"};
    checkBehaviour(bs[i].get<std::string>(), bw);
    st.behaviours.push_back(bs[i].get<std::string>());
  }
  const json& es = list(s, "events", w);
  for (size_t i = 0; i < es.size(); ++i) {
    std::string ew = w + ".events[" + std::to_string(i) + "]";
    if (!es[i].is_object()) throw Error{ew + ": expected an object"};
    AnimationEvent e;
    e.time = number(es[i], "time", 0.0f, ew);
    if (e.time < 0 || e.time > 1) throw Error{ew + ".time: expected a normalized time 0 .. 1"};
    e.method = text(es[i], "method", ew, true);
    if (auto a = es[i].find("arg"); a != es[i].end()) e.arg = eventArg(*a, ew);
    st.events.push_back(std::move(e));
  }
  const json& ts = list(s, "tracks", w);
  for (size_t i = 0; i < ts.size(); ++i) {
    std::string tw = w + ".tracks[" + std::to_string(i) + "]";
    const json& t = ts[i];
    if (!t.is_object()) throw Error{tw + ": expected an object"};
    AnimationTrack track;
    track.path = text(t, "path", tw, false);
    std::string interp = text(t, "interpolation", tw, false);
    if (!interp.empty() && interp != "linear" && interp != "step")
      throw Error{tw + ".interpolation: expected \"linear\" or \"step\""};
    track.step = interp == "step";
    track.position = readKeys<PositionKey>(t, "position", tw, [](Vec3 v) { return v; });
    // Euler angles become quaternions once, at load, so sampling blends quaternions and does no
    // angle conversion per frame.
    track.rotation =
        readKeys<RotationKey>(t, "rotation", tw, [](Vec3 v) { return Quat::euler(v); });
    if (track.position.empty() && track.rotation.empty())
      throw Error{tw + ": a track needs \"position\" or \"rotation\" keys"};
    track.target = pathIndex(c, track.path);
    st.tracks.push_back(std::move(track));
  }
  return st;
}

// Resolves the parameter name to an index and checks that the mode suits its type, so a mismatch
// is reported at load. The short form ["Speed", "Greater", 0.1] and the object form end up the
// same, and an omitted threshold is 0 in both.
AnimatorCondition readCondition(const json& j, const AnimatorController& c,
                                const std::string& where) {
  std::string param, mode;
  float threshold = 0.0f;
  if (j.is_array()) {
    if (j.size() < 2 || j.size() > 3 || !j[0].is_string() || !j[1].is_string() ||
        (j.size() == 3 && !j[2].is_number()))
      throw Error{where + ": expected [parameter, mode, threshold]"};
    param = j[0].get<std::string>();
    mode = j[1].get<std::string>();
    if (j.size() == 3) threshold = j[2].get<float>();
  } else if (j.is_object()) {
    param = text(j, "parameter", where, true);
    mode = text(j, "mode", where, true);
    threshold = number(j, "threshold", 0.0f, where);
  } else {
    throw Error{where + ": expected a condition"};
  }
  AnimatorCondition out;
  out.parameter = c.findParameter(param);
  if (out.parameter < 0) throw Error{where + ": no parameter " + inQuotes(param)};
  out.threshold = threshold;
  auto type = c.parameters[static_cast<size_t>(out.parameter)].type;
  bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  if (mode == "If" || mode == "IfNot") {
    out.mode = mode == "If" ? ConditionMode::If : ConditionMode::IfNot;
    if (!flag)
      throw Error{where + ": " + mode + " needs a bool or trigger parameter, " + inQuotes(param) +
                  " is not"};
  } else if (mode == "Greater" || mode == "Less") {
    out.mode = mode == "Greater" ? ConditionMode::Greater : ConditionMode::Less;
    if (flag)
      throw Error{where + ": " + mode + " needs a float or int parameter, " + inQuotes(param) +
                  " is not"};
  } else if (mode == "Equals" || mode == "NotEqual") {
    out.mode = mode == "Equals" ? ConditionMode::Equals : ConditionMode::NotEqual;
    // Floats are refused here because exact equality on a computed float is unreliable; they have
    // to use Greater or Less.
    if (type != AnimatorParameterType::Int)
      throw Error{where + ": " + mode + " needs an int parameter, " + inQuotes(param) + " is not"};
  } else {
    throw Error{where + ".mode: expected If, IfNot, Greater, Less, Equals or NotEqual"};
  }
  return out;
}

AnimatorLayer readLayer(const json& l, AnimatorController& c, const std::string& where) {
  if (!l.is_object()) throw Error{where + ": expected an object"};
  AnimatorLayer layer;
  layer.name = text(l, "name", where, false);
  // The layer being read is not in c.layers yet, so the size is its own index: an unnamed first
  // layer is "Base Layer" and an unnamed second one is "Layer 1". A clash with an explicit name is
  // caught by parse().
  if (layer.name.empty())
    layer.name = c.layers.empty() ? "Base Layer" : "Layer " + std::to_string(c.layers.size());
  const json& ss = list(l, "states", where);
  if (ss.empty()) throw Error{where + ": a layer needs at least one state"};
  for (size_t i = 0; i < ss.size(); ++i) {
    AnimatorState st = readState(ss[i], c, where + ".states[" + std::to_string(i) + "]");
    if (layer.findState(st.name) >= 0)
      throw Error{where + ": state " + inQuotes(st.name) + " appears twice"};
    layer.states.push_back(std::move(st));
  }
  std::string entry = text(l, "entry", where, false);
  // Without "entry", layer.entry stays 0, the first state; the list was already checked to be
  // non-empty.
  if (!entry.empty()) {
    layer.entry = layer.findState(entry);
    if (layer.entry < 0) throw Error{where + ".entry: no state " + inQuotes(entry)};
  }
  const json& ts = list(l, "transitions", where);
  for (size_t i = 0; i < ts.size(); ++i) {
    std::string tw = where + ".transitions[" + std::to_string(i) + "]";
    const json& t = ts[i];
    if (!t.is_object()) throw Error{tw + ": expected an object"};
    AnimatorTransition tr;
    std::string from = text(t, "from", tw, true), to = text(t, "to", tw, true);
    tw += " (" + from + " -> " + to + ")";
    // -1 means any state, but findState() also returns -1 for an unknown name, so the next check
    // must exclude "Any" before treating it as an error. As a source, "Any" is a reserved word
    // even if a state has that name.
    tr.from = from == "Any" ? -1 : layer.findState(from);
    if (from != "Any" && tr.from < 0) throw Error{tw + ".from: no state " + inQuotes(from)};
    tr.to = layer.findState(to);
    if (tr.to < 0) throw Error{tw + ".to: no state " + inQuotes(to)};
    const json& cs = list(t, "conditions", tw);
    for (size_t k = 0; k < cs.size(); ++k)
      tr.conditions.push_back(
          readCondition(cs[k], c, tw + ".conditions[" + std::to_string(k) + "]"));
    tr.hasExitTime = boolean(t, "hasExitTime", false, tw);
    tr.exitTime = number(t, "exitTime", 1.0f, tw);
    // There is no upper limit because normalized time keeps growing past 1: an exit time of 2.5
    // means halfway through the third pass.
    if (tr.exitTime < 0) throw Error{tw + ".exitTime: expected a normalized time >= 0"};
    tr.duration = number(t, "duration", 0.0f, tw);
    if (tr.duration < 0) throw Error{tw + ".duration: expected seconds >= 0"};
    tr.offset = number(t, "offset", 0.0f, tw);
    tr.canTransitionToSelf = boolean(t, "canTransitionToSelf", false, tw);
    // Such a transition would fire on every frame.
    if (tr.conditions.empty() && !tr.hasExitTime)
      throw Error{tw + ": a transition needs conditions or an exit time"};
    layer.transitions.push_back(std::move(tr));
  }
  return layer;
}

// "animators/door.json" -> "door".
std::string stem(const std::string& path) {
  // Both slash styles are accepted. The name is cut at the first dot, not the last, so
  // "door.left.json" gives "door"; a name without a dot is kept whole.
  size_t slash = path.find_last_of("/\\");
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.substr(0, file.find('.'));
}

}  // namespace

// Linear search by exact name, returning -1 when nothing matches. Callers must test for that
// before using the result as an index.
int AnimatorLayer::findState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findLayer(std::string_view n) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == n) return static_cast<int>(i);
  return -1;
}

// Builds the controller in a local object, so a failure at any point drops the half-filled one and
// the caller gets null. `error` is written on failure and left alone on success.
std::shared_ptr<AnimatorController> AnimatorController::parse(std::string_view text,
                                                              std::string name,
                                                              std::string& error) {
  // The two flags make malformed text yield a discarded value instead of an exception, and let the
  // file contain comments.
  json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name = std::move(name);
  try {
    readParameters(doc, *c);
    if (doc.contains("layers")) {
      const json& ls = list(doc, "layers", "controller");
      if (ls.empty()) throw Error{"layers: expected at least one layer"};
      for (size_t i = 0; i < ls.size(); ++i) {
        AnimatorLayer l = readLayer(ls[i], *c, "layers[" + std::to_string(i) + "]");
        // Names must be unique because a state can be addressed with its layer's name as a prefix.
        if (c->findLayer(l.name) >= 0)
          throw Error{"layers[" + std::to_string(i) + "]: layer " + inQuotes(l.name) +
                      " appears twice"};
        c->layers.push_back(std::move(l));
      }
    } else if (doc.contains("states")) {
      // In the short form the document itself serves as the layer, so a top-level "name" becomes
      // the layer's name. If "layers" is also present, that branch wins and top-level states are
      // not read.
      c->layers.push_back(readLayer(doc, *c, "controller"));
    } else {
      throw Error{"a controller needs \"layers\" or \"states\""};
    }
  } catch (const Error& e) {
    error = e.message;
    return nullptr;
  } catch (const json::exception& e) {
    error = e.what();
    return nullptr;
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::loadFile(const std::string& path,
                                                                 std::string& error) {
  std::string body;
  if (!readWholeFile(path, body)) {
    error = "cannot read animator controller " + path;
    return nullptr;
  }
  std::string why;
  // parse() does not know the file, so its message goes into `why` and gets the path put in front.
  auto c = parse(body, stem(path), why);
  if (!c) error = path + ": " + why;
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::loadContent(const std::string& path,
                                                                    std::string& error) {
  return loadFile(contentPath(path), error);
}

namespace {
std::shared_ptr<AnimatorController> loadControllerAsset(const std::string& path,
                                                        std::string& error) {
  return AnimatorController::loadContent(path, error);
}
}  // namespace

ENGINE_REGISTER_ASSET(AnimatorController, loadControllerAsset)

// ---------------------------------------------------------------- sampling

namespace {
// Finds the keys around time `t` and the blend factor `u` from key `a` to key `b`, or returns
// false when there are no keys. Times outside the range hold the first or last key, reported as a
// == b with u = 0. With keys at 0, 1 and 3 seconds, t = 1.5 gives a = 1, b = 2 and u = 0.5 / 2 =
// 0.25.
template <class Key>
bool bracket(const std::vector<Key>& keys, float t, bool step, size_t& a, size_t& b, float& u) {
  if (keys.empty()) return false;
  if (t <= keys.front().time || keys.size() == 1) {
    a = b = 0;
    u = 0;
    return true;
  }
  if (t >= keys.back().time) {
    a = b = keys.size() - 1;
    u = 0;
    return true;
  }
  // Finds the first key strictly later than `t`. The early returns above guarantee that one exists
  // and that it is not the first, so b - 1 is valid. At exactly a key's time, that key becomes
  // `a`.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Key& k) { return v < k.time; });
  b = static_cast<size_t>(it - keys.begin());
  a = b - 1;
  float span = keys[b].time - keys[a].time;
  u = span > 0 ? (t - keys[a].time) / span : 1.0f;
  // Step tracks hold the earlier key until the next key's time is reached.
  if (step) {
    b = a;
    u = 0;
  }
  return true;
}
}  // namespace

// `seconds` is time within the state, not normalized time. Returns false and leaves `out`
// untouched when the track has no position keys, so a rotation-only track need not disturb the
// position.
bool sampleTrackPosition(const AnimationTrack& track, float seconds, Vec3& out) {
  size_t a, b;
  float u;
  if (!bracket(track.position, seconds, track.step, a, b, u)) return false;
  out = lerp(track.position[a].value, track.position[b].value, u);
  return true;
}

bool sampleTrackRotation(const AnimationTrack& track, float seconds, Quat& out) {
  size_t a, b;
  float u;
  if (!bracket(track.rotation, seconds, track.step, a, b, u)) return false;
  // When both indices are the same key, its value is used directly and the slerp is skipped.
  out =
      a == b ? track.rotation[a].value : slerp(track.rotation[a].value, track.rotation[b].value, u);
  return true;
}

}  // namespace engine
