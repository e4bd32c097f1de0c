// Trigger and collision events: found in the manifolds after a step,
// compared with the last step, and delivered to the behaviours of both
// sides, each call checked against the colliders still registered.
#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Turns Bullet's contact manifolds into trigger and collision callbacks. After a step,
// collectEvents sorts the touching pairs into trigger keys and solid contacts, then compares both
// with the pairs kept from the step before to fill the enter, stay, exit and collision lists.
// dispatchEvents walks those lists and calls the behaviours on each side, checking the colliders
// before each call because a handler may remove them. The sorted triggerPairs list links the two
// halves: its announced flag records that an enter was fully delivered, and decides whether an
// exit is owed when the pair ends or a collider is removed.
constexpr btScalar kTriggerDepth = 0.0f;  // overlap needed for a trigger pair

// The smaller slot goes in the high half, so (7, 3) and (3, 7) give one key, and keys sort by
// their lower slot first.
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}
uint32_t keyLo(uint64_t k) {
  return static_cast<uint32_t>(k >> 32);
}
uint32_t keyHi(uint64_t k) {
  return static_cast<uint32_t>(k & 0xffffffffu);
}

void callTriggerHook(Behaviour* b, HookBit bit, Collider& other) {
  if (bit == kHookTriggerEnter)
    callHook(*b, "onTriggerEnter", [&] { b->onTriggerEnter(other); });
  else if (bit == kHookTriggerStay)
    callHook(*b, "onTriggerStay", [&] { b->onTriggerStay(other); });
  else
    callHook(*b, "onTriggerExit", [&] { b->onTriggerExit(other); });
}

// Calls the hook on the target's behaviours while `stillValid()`; false
// when it stopped early. `reached(b)` hears of every behaviour called.
template <class Valid, class Reached>
bool deliverTo(SceneObject& target, HookBit bit, Collider& other, const Valid& stillValid,
               const Reached& reached) {
  auto& comps = target.components();
  // Handlers may add components: index over the live list.
  for (size_t i = 0; i < comps.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(comps[i].get());
    if (!b || !b->hasHook(bit) || !b->isActiveAndEnabled()) continue;
    // Checked before each call, because the previous handler may have removed either collider. A
    // removal by the last handler is not seen here, so a result of true does not prove that the
    // pair still exists.
    if (!stillValid()) return false;
    // Noted before the call, so a behaviour whose own handler removes the collider still counts as
    // having heard the event.
    reached(b);
    callTriggerHook(b, bit, other);
  }
  return true;
}

template <class Valid>
bool deliverTo(SceneObject& target, HookBit bit, Collider& other, const Valid& stillValid) {
  return deliverTo(target, bit, other, stillValid, [](Behaviour*) {});
}

// The four receivers of a pair's event: each collider's object and its
// rigid body's object when that is another one.
struct Receivers {
  // Entries 0 and 1 hear about b, entries 2 and 3 about a; callers rely on that with k < 2. Null
  // entries are skipped.
  SceneObject* targets[4];
  Receivers(Collider& a, SceneObject* aBody, Collider& b, SceneObject* bBody)
      : targets{&a.object(), aBody, &b.object(), bBody} {
    if (targets[1] == targets[0]) targets[1] = nullptr;
    if (targets[3] == targets[2]) targets[3] = nullptr;
  }
};

SceneObject* rigidbodyObjectOf(const Collider& c) {
  Rigidbody* rb = c.attachedRigidbody();
  return rb ? &rb->object() : nullptr;
}

}  // namespace

// Clears the output lists but not triggerPairs and contactPairs, which still hold the last step's
// pairs to compare with.
void PhysicsWorld::Impl::collectEvents() {
  curTriggerKeys.clear();
  curContacts.clear();
  enters.clear();
  stays.clear();
  exits.clear();
  collisions.clear();
  contactPool.clear();

  const int n = dispatcher.getNumManifolds();
  lastManifolds = n;
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    // The first point's child indices name the two colliders for the whole manifold.
    const btManifoldPoint& p0 = m->getContactPoint(0);
    ColliderRec* a = colliderOf(m->getBody0(), p0.m_index0);
    ColliderRec* b = colliderOf(m->getBody1(), p0.m_index1);
    if (!a || !b || a == b) continue;
    if (a->trigger || b->trigger) {
      // Bullet also keeps points that are close but apart, with a positive distance; one point at
      // or below zero is enough for an overlap.
      bool overlap = false;
      for (int k = 0; k < points && !overlap; ++k)
        overlap = m->getContactPoint(k).getDistance() <= kTriggerDepth;
      if (overlap) curTriggerKeys.push_back(pairKey(a->slot, b->slot));
    } else {
      curContacts.push_back({pairKey(a->slot, b->slot), m});
    }
  }

  compareTriggerPairs();
  findNewContacts();
}

// Enters, stays and exits from this step's overlapping trigger pairs
// against the last step's.
void PhysicsWorld::Impl::compareTriggerPairs() {
  std::sort(curTriggerKeys.begin(), curTriggerKeys.end());
  curTriggerKeys.erase(std::unique(curTriggerKeys.begin(), curTriggerKeys.end()),
                       curTriggerKeys.end());
  nextTriggerPairs.clear();
  auto event = [this](uint64_t key) {
    uint32_t lo = keyLo(key), hi = keyHi(key);
    return TriggerEvent{lo, colliders[lo]->gen, hi, colliders[hi]->gen};
  };
  size_t i = 0, j = 0;
  // Walks two sorted lists together. With last pairs 3 and 5 and current pairs 5 and 8, 3 exits, 5
  // stays and 8 enters; the new list comes out sorted as well.
  while (i < triggerPairs.size() || j < curTriggerKeys.size()) {
    if (j == curTriggerKeys.size() ||
        (i < triggerPairs.size() && triggerPairs[i].key < curTriggerKeys[j])) {
      // A pair whose enter was never fully delivered ends silently.
      if (triggerPairs[i].announced) {
        uint64_t k = triggerPairs[i].key;
        exits.push_back({colliders[keyLo(k)]->collider, colliders[keyHi(k)]->collider});
      }
      ++i;
    } else if (i == triggerPairs.size() || curTriggerKeys[j] < triggerPairs[i].key) {
      enters.push_back(event(curTriggerKeys[j]));
      nextTriggerPairs.push_back({curTriggerKeys[j], false});
      ++j;
    } else {
      // An enter not yet completed is sent again as an enter rather than a stay.
      if (triggerPairs[i].announced)
        stays.push_back(event(curTriggerKeys[j]));
      else
        enters.push_back(event(curTriggerKeys[j]));
      nextTriggerPairs.push_back(triggerPairs[i]);
      ++i;
      ++j;
    }
  }
  triggerPairs.swap(nextTriggerPairs);
}

// Collision enters for solid pairs that touch now and did not last step.
void PhysicsWorld::Impl::findNewContacts() {
  std::sort(curContacts.begin(), curContacts.end(),
            [](const ContactCandidate& x, const ContactCandidate& y) { return x.key < y.key; });
  nextContactPairs.clear();
  for (size_t k = 0; k < curContacts.size(); ++k) {
    uint64_t key = curContacts[k].key;
    if (!nextContactPairs.empty() && nextContactPairs.back() == key) continue;
    // Recorded before the check for an old contact, or a lasting touch would be forgotten and
    // raise a new enter every other step.
    nextContactPairs.push_back(key);
    if (std::binary_search(contactPairs.begin(), contactPairs.end(), key)) continue;
    btPersistentManifold* m = curContacts[k].manifold;
    const btManifoldPoint& p0 = m->getContactPoint(0);
    // Read from the manifold again because the sorted key no longer tells which collider is body
    // 0, and the normals depend on that.
    ColliderRec* a = colliderOf(m->getBody0(), p0.m_index0);
    ColliderRec* b = colliderOf(m->getBody1(), p0.m_index1);
    CollisionEvent e{
        a->slot, a->gen, b->slot, b->gen, {}, {}, static_cast<uint32_t>(contactPool.size()), 0};
    if (a->body) e.velA = toVec(a->body->preVelocity);
    if (b->body) e.velB = toVec(b->body->preVelocity);
    for (int k2 = 0; k2 < m->getNumContacts(); ++k2) {
      const btManifoldPoint& p = m->getContactPoint(k2);
      // Stores the midpoint between the two surface points. The normal is the one on B, pointing
      // towards A.
      contactPool.push_back({toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                             toVec(p.m_normalWorldOnB)});
      ++e.numContacts;
    }
    collisions.push_back(e);
  }
  contactPairs.swap(nextContactPairs);
}

void PhysicsWorld::Impl::dispatchTrigger(HookBit bit, const TriggerEvent& e) {
  ColliderRec* a = liveCollider(e.slotA, e.genA);
  ColliderRec* b = liveCollider(e.slotB, e.genB);
  if (!a || !b) return;
  if (!a->trigger && b->trigger) std::swap(a, b);
  // Objects are only freed at the end of the frame, and a live record means
  // a live collider: raw pointers are safe while the records check out.
  Collider* ca = a->collider;
  Collider* cb = b->collider;
  Receivers r(*ca, bodyObject(*a), *cb, bodyObject(*b));
  // Copied, since the record's own generation changes on removal and comparing it with itself
  // would prove nothing.
  uint32_t slotA = a->slot, genA = a->gen, slotB = b->slot, genB = b->gen;
  auto valid = [&] { return liveCollider(slotA, genA) && liveCollider(slotB, genB); };
  if (bit != kHookTriggerEnter) {
    for (int k = 0; k < 4; ++k)
      if (r.targets[k] && !deliverTo(*r.targets[k], bit, k < 2 ? *cb : *ca, valid)) return;
    return;
  }

  // An enter counts once every receiver has it; if a handler removes either
  // collider first, exactly the receivers that heard the enter hear the exit.
  reached.clear();
  Ref<Collider> refA(ca), refB(cb);
  bool complete = true;
  for (int k = 0; k < 4 && complete; ++k) {
    if (!r.targets[k]) continue;
    bool first = k < 2;
    complete = deliverTo(*r.targets[k], bit, first ? *cb : *ca, valid, [&](Behaviour* beh) {
      reached.push_back({beh, first});
    });
  }
  // The last handler may have removed a collider, which deliverTo does not report. Until announced
  // is set, removeCollider sends no exit for this pair, so the exits below are not doubled.
  if (complete && valid()) {
    uint64_t key = pairKey(slotA, slotB);
    // Searched by key, as handlers may have removed pairs and shifted the list since collecting.
    auto it = std::lower_bound(triggerPairs.begin(), triggerPairs.end(), key,
                               [](const PairEntry& p, uint64_t k) { return p.key < k; });
    if (it != triggerPairs.end() && it->key == key) it->announced = true;
    return;
  }
  std::vector<Reached> owed;
  // Taken into a local list so that exit handlers cannot disturb the loop; the emptied storage is
  // handed back at the end.
  owed.swap(reached);
  for (Reached& rc : owed) {
    Behaviour* beh = rc.behaviour.get();
    if (!beh || !refA.get() || !refB.get() || !beh->hasHook(kHookTriggerExit) ||
        !beh->isActiveAndEnabled())
      continue;
    callTriggerHook(beh, kHookTriggerExit, rc.firstSide ? *refB.get() : *refA.get());
  }
  owed.clear();
  reached.swap(owed);
}

// Works from references instead of slots, so the exit is still sent for a collider that was
// unregistered after collecting but still exists.
void PhysicsWorld::Impl::dispatchExit(const ExitEvent& e) {
  Collider* ca = e.a.get();
  Collider* cb = e.b.get();
  if (!ca || !cb) return;
  if (!ca->isTrigger_ && cb->isTrigger_) std::swap(ca, cb);
  Ref<Collider> refA(ca), refB(cb);
  Receivers r(*ca, rigidbodyObjectOf(*ca), *cb, rigidbodyObjectOf(*cb));
  auto valid = [&] { return refA.get() && refB.get(); };
  for (int k = 0; k < 4; ++k)
    if (r.targets[k] && !deliverTo(*r.targets[k], kHookTriggerExit, k < 2 ? *cb : *ca, valid))
      return;
}

void PhysicsWorld::Impl::dispatchCollision(const CollisionEvent& e) {
  ColliderRec* a = liveCollider(e.slotA, e.genA);
  ColliderRec* b = liveCollider(e.slotB, e.genB);
  if (!a || !b) return;
  Collider* ca = a->collider;
  Collider* cb = b->collider;
  SceneObject* targets[4] = {&ca->object(), bodyObject(*a), &cb->object(), bodyObject(*b)};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  if (targets[3] == targets[2]) targets[3] = nullptr;
  uint32_t slotA = a->slot, genA = a->gen, slotB = b->slot, genB = b->gen;
  auto valid = [&] { return liveCollider(slotA, genA) && liveCollider(slotB, genB); };
  for (int side = 0; side < 2; ++side) {
    if (!valid()) return;
    // Receiver side 0 is A (hears about B), side 1 is B.
    ColliderRec* other = side == 0 ? b : a;
    // One shared object is refilled for each side, so a handler that wants to keep the data must
    // copy it.
    Collision& c = scratch;
    c.collider = other->collider;
    c.object = &other->collider->object();
    c.rigidbody = other->body ? other->body->rb : nullptr;
    // The other's velocity as seen by the receiver: if A moves at 5 along x into a resting B, A is
    // told -5 and B is told 5.
    c.relativeVelocity = side == 0 ? e.velB - e.velA : e.velA - e.velB;
    c.contacts.clear();
    for (uint32_t k = 0; k < e.numContacts; ++k) {
      ContactPoint p = contactPool[e.firstContact + k];
      // The stored normal points towards A; flipped, it points towards B, so each receiver gets
      // one pointing at itself. p is a copy, so the pool keeps its sign.
      if (side == 1) p.normal = -p.normal;
      c.contacts.push_back(p);
    }
    for (int k = side * 2; k < side * 2 + 2; ++k) {
      SceneObject* target = targets[k];
      if (!target) continue;
      auto& comps = target->components();
      for (size_t i = 0; i < comps.size(); ++i) {
        auto* beh = dynamic_cast<Behaviour*>(comps[i].get());
        if (!beh || !beh->hasHook(kHookCollisionEnter) || !beh->isActiveAndEnabled()) continue;
        if (!valid()) return;
        callHook(*beh, "onCollisionEnter", [&] { beh->onCollisionEnter(c); });
      }
    }
  }
}

void PhysicsWorld::Impl::dispatchEvents() {
  dispatching = true;
  // Handlers may add or remove colliders (nested exits are sent at once and
  // do not touch these lists); every event is checked against live records.
  for (size_t i = 0; i < enters.size(); ++i) dispatchTrigger(kHookTriggerEnter, enters[i]);
  for (size_t i = 0; i < stays.size(); ++i) dispatchTrigger(kHookTriggerStay, stays[i]);
  for (size_t i = 0; i < exits.size(); ++i) dispatchExit(exits[i]);
  for (size_t i = 0; i < collisions.size(); ++i) dispatchCollision(collisions[i]);
  dispatching = false;
}

// Compacts in place and keeps the order that the key searches rely on. Removing slot 5 from (2,
// 5), (3, 4), (5, 9) leaves (3, 4) and reports 2 and 9 where announced.
void PhysicsWorld::Impl::purgePairs(uint32_t slot, std::vector<uint32_t>* announcedOthers) {
  auto& tp = triggerPairs;
  size_t w = 0;
  for (size_t r = 0; r < tp.size(); ++r) {
    uint32_t lo = keyLo(tp[r].key), hi = keyHi(tp[r].key);
    if (lo == slot || hi == slot) {
      if (announcedOthers && tp[r].announced) announcedOthers->push_back(lo == slot ? hi : lo);
      continue;
    }
    tp[w++] = tp[r];
  }
  tp.resize(w);
  auto& cp = contactPairs;
  cp.erase(std::remove_if(cp.begin(), cp.end(),
                          [slot](uint64_t k) { return keyLo(k) == slot || keyHi(k) == slot; }),
           cp.end());
}

void PhysicsWorld::Impl::removeCollider(Collider& c, bool notify) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  std::vector<uint32_t> others;
  purgePairs(r->slot, notify && !unloading ? &others : nullptr);
  // Read before detach clears r->body; the exits below still need it.
  Ref<SceneObject> selfBody = bodyObject(*r);
  detach(*r);
  r->live = false;
  r->collider = nullptr;
  r->needsResolve = false;
  // Makes queued events that name this slot with the old generation fail their lookup.
  ++r->gen;
  freeSlots.push_back(r->slot);
  c.rec_ = nullptr;
  if (others.empty()) return;

  // Exits for the pairs it was in, now, while the collider still exists.
  Ref<Collider> self(&c);
  std::vector<Ref<Collider>> partners;
  // Resolved to references before any handler runs, as a handler could free a slot and let another
  // collider take it.
  for (uint32_t s : others) partners.emplace_back(colliders[s]->collider);
  for (Ref<Collider>& partner : partners) {
    Collider* oc = partner.get();
    if (!oc || !self.get()) continue;
    Receivers rc(*oc, rigidbodyObjectOf(*oc), c, selfBody.get());
    auto valid = [&] { return self.get() && partner.get(); };
    // The partner's side is listed first, so it hears about c. A failed check ends only this
    // partner's exits, and the outer loop goes on to the next.
    for (int k = 0; k < 4; ++k)
      if (rc.targets[k] && !deliverTo(*rc.targets[k], kHookTriggerExit, k < 2 ? c : *oc, valid))
        break;
  }
}

}  // namespace engine
