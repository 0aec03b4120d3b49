// The physics backend: Bullet's collision world for the broadphase tree, narrowphase pair tests
// and ray tests; motion, pair bookkeeping and event delivery are ours.
// Slots are never taken out of Bullet's world: a collider that leaves keeps its slot's leaf where
// it was, with a filter that matches nothing (queries skip it), and the next collider to join
// reuses it, so showing and hiding pooled objects allocates nothing and costs no tree update.
// Bullet's pair cache is a null one: candidate pairs come from querying the tree with each
// body-carried collider's leaf.
// Leaves of body-carried colliders are fattened: one that moved gets a leaf reaching a few steps
// of its last motion ahead, and the tree is touched again only once its exact bounds leave it. Candidate
// lists are leaf against leaf, so a querier keeps its list until its own leaf or a leaf it meets
// changes; pairs whose exact bounds are apart are dropped before any pair test.
// Building: the tree inserts a leaf next to its nearest one, so leaves inserted in the order a
// scene lists them (along the track) make a chain as deep as the scene is long, and each insert
// walks all of it. New slots therefore wait for the next query or step and go in as one batch,
// in an order that halves the batch's span at each level (sorted along its widest axis, taken
// in bit-reversed order), which keeps the tree shallow; the step then rebuilds it.
#include "engine/physics/physics.h"

#include "engine/core/frame_path.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace eng {

namespace {

constexpr int kLiveGroup = 1;
constexpr int kAllGroups = -1;
// Longest ray handed to Bullet; an unlimited ray stops here.
constexpr float kMaxRayLength = 10000.0f;
// Friction of dynamic bodies resting on solid colliders: tangential speed lost per unit of
// normal speed taken away.
constexpr float kFriction = 0.6f;
// Leaves (see the top of the file): world units around the exact bounds, steps of the last
// motion reached ahead, and the most that reach may add.
constexpr float kLeafMargin = 0.05f;
constexpr float kLookahead = 4.0f;
constexpr float kMaxAhead = 4.0f;
// Exact bounds closer than this may still touch in a pair test's arithmetic.
constexpr float kBoundsSlack = 1.0e-3f;

float non_negative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

// Bullet's tree sums and halves bounds in floats: a huge or non-finite box there corrupts its
// rebuilds, so such bounds never reach it.
bool within_range(const btVector3& lo, const btVector3& hi) {
  for (int i = 0; i < 3; ++i)
    if (!(lo[i] >= -Physics::max_extent && hi[i] <= Physics::max_extent && lo[i] <= hi[i])) return false;
  return true;
}

bool within_range(const glm::vec3& p) { return within_range(bt::to_bt(p), bt::to_bt(p)); }

std::string type_name(const Collider& c) {
  switch (c.shape()) {
    case Collider::Shape::box: return "BoxCollider";
    case Collider::Shape::sphere: return "SphereCollider";
    case Collider::Shape::capsule: return "CapsuleCollider";
  }
  return "Collider";
}

// What the collider's fields say, to notice edits.
struct ShapeFields {
  glm::vec3 center{0.0f};
  glm::vec3 size{0.0f};  // box: size; sphere: (radius, 0, 0); capsule: (radius, height, axis)
  friend bool operator==(const ShapeFields&, const ShapeFields&) = default;
};

ShapeFields fields_of(const Collider& c) {
  ShapeFields f;
  f.center = c.center;
  switch (c.shape()) {
    case Collider::Shape::box: f.size = static_cast<const BoxCollider&>(c).size; break;
    case Collider::Shape::sphere: f.size.x = static_cast<const SphereCollider&>(c).radius; break;
    case Collider::Shape::capsule: {
      const auto& k = static_cast<const CapsuleCollider&>(c);
      f.size = {k.radius, k.height, float(int(k.direction))};
      break;
    }
  }
  return f;
}

struct Probe : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* a = nullptr;
  btScalar deepest = 0;
  glm::vec3 normal_towards_a{0.0f};

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < deepest) {
      deepest = cp.getDistance();
      // The normal points from the second object towards the first.
      const glm::vec3 n = bt::to_glm(cp.m_normalWorldOnB);
      normal_towards_a = w0->getCollisionObject() == a ? n : -n;
    }
    return 0;
  }
};

}  // namespace

struct Physics::Impl {
  struct Entry {
    btCollisionObject object;
    std::optional<btBoxShape> box;
    std::optional<btSphereShape> sphere;
    std::optional<btCapsuleShapeX> capsule_x;
    std::optional<btCapsuleShape> capsule_y;
    std::optional<btCapsuleShapeZ> capsule_z;

    Collider* collider = nullptr;  // null: a free slot
    std::uint32_t generation = 1;
    std::uint64_t serial = 0;  // order of joining the world
    bool queued = false;       // in `unplaced`: its leaf goes into the tree with the next batch

    // The local transforms of the object and its ancestors it was last synced from (equal
    // locals give an equal world pose, and comparing them is cheaper than building matrices),
    // and its volume in world units.
    struct Link {
      ObjectId id;
      glm::vec3 position, scale;
      glm::quat rotation;
    };
    static constexpr int kChain = 4;
    std::array<Link, kChain> chain;
    int chain_length = -1;  // -1: not recorded, or the object sits deeper than kChain
    ShapeFields fields;
    glm::vec3 position{0.0f};
    glm::vec3 center_xy{0.0f}, center_z{0.0f};  // the world matrix's columns 0-1 and 2 times the centre
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 half{0.0f};  // box half extents
    float radius = 0.0f;   // sphere and capsule
    float half_segment = 0.0f;  // capsule: half the distance between the cap centres
    int axis = 1;

    // The carrying body, resolved again when bodies come or go or the parent changes.
    RigidBody* body = nullptr;
    std::uint64_t body_epoch = 0;
    ObjectId parent{};

    // Changes whenever Bullet's pose or shape of the slot changes or a collider joins it: equal
    // versions of both sides mean a pair test would answer as it did.
    std::uint64_t version = 0;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // exact world bounds; the tree's leaf holds them
    std::uint64_t leaf_version = 0;      // changes whenever the tree's leaf of the slot does
    std::uint64_t gathered_leaf = 0;     // leaf_version as the last gather listed or queried it
    std::uint64_t querier_step = 0;      // the step that last listed it among the queriers
    // A querier's candidates from its last broadphase query, with what each pair test said;
    // valid while `listed` and no leaf that meets its own changed since.
    struct Tested {
      std::uint32_t slot;
      std::uint64_t version;  // the candidate's, when tested; 0: not tested yet
      std::uint64_t own;      // the querier's, when tested
      bool hit;
      glm::vec3 normal;  // towards the querier
      float deepest;
    };
    std::vector<Tested> tested;
    bool listed = false;
    bool dirty = false;
  };

  struct Pair {
    std::uint64_t lo, hi;  // serials, lo < hi
    std::uint32_t lo_slot, lo_gen, hi_slot, hi_gen;
    bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool same(const Pair& o) const { return lo == o.lo && hi == o.hi; }
  };

  struct Contact {
    RigidBody* body;
    std::size_t order;
    glm::vec3 normal;  // out of the solid, towards the body
    float depth;
  };

  Impl() {
    // Sphere against box (bullets against blocks) has an exact test of its own; by default
    // Bullet answers pair tests for it with the general convex solver, several times slower.
    box_sphere.m_swapped = true;
    for (int mode = 0; mode < 2; ++mode) {
      auto reg = [&](int a, int b, btCollisionAlgorithmCreateFunc* f) {
        if (mode == 0) dispatcher.registerCollisionCreateFunc(a, b, f);
        else dispatcher.registerClosestPointsCreateFunc(a, b, f);
      };
      reg(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphere_box);
      reg(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &box_sphere);
    }
    broadphase.m_deferedcollide = true;  // no pair cache to fill when proxies move
    world.getDispatchInfo().m_useContinuous = false;
    query_object.setCollisionShape(&query_sphere);
    entries.reserve(256);
    free.reserve(256);
    current.reserve(256);
    previous.reserve(256);
    enters.reserve(256);
    contacts.reserve(64);
    fresh.reserve(64);
    candidates.reserve(64);
    queriers.reserve(256);
    moved_statics.reserve(64);
    retested.reserve(64);
    unplaced.reserve(256);
    flung.reserve(16);
    ray_candidates.reserve(64);
    stack.reserve(128);
  }

  ~Impl() {
    for (auto& e : entries)
      if (e->object.getBroadphaseHandle()) world.removeCollisionObject(&e->object);
  }

  btSphereBoxCollisionAlgorithm::CreateFunc sphere_box, box_sphere;
  // Pair tests run one at a time (contactPairTest makes its algorithm and manifold and frees them),
  // so the pools hold a few at once; Bullet's defaults (4,096 of each) write 4.4 MB at start.
  // Past a pool's size Bullet takes from the heap.
  static btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }
  btDefaultCollisionConfiguration config{pool_sizes()};
  btCollisionDispatcher dispatcher{&config};
  btNullPairCache null_pairs;
  btDbvtBroadphase broadphase{&null_pairs};
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  btSphereShape query_sphere{1.0f};
  btCollisionObject query_object;

  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<std::uint32_t> free;
  std::uint64_t next_serial = 1;
  std::uint64_t next_version = 0;
  bool full_path = false;  // test every pair every step (see engine/core/frame_path.h)
  std::vector<std::uint32_t> moved_statics;  // colliders no body carries that moved, this step
  std::vector<Entry::Tested> retested;       // scratch of list_candidates
  std::vector<RigidBody*> bodies;
  std::vector<RigidBody*> flung;  // bodies this step moved out of range
  std::uint64_t body_epoch = 1;
  Log* log = nullptr;

  // Joined since the last step: queries sync them first, as callers often place or size an
  // object right after showing it.
  std::vector<ColliderHandle> fresh;
  bool fresh_overflow = false;  // more joined than `fresh` holds: the next query syncs all
  std::vector<std::uint32_t> unplaced;  // new slots without a leaf in the tree yet
  std::vector<Pair> current, previous, enters;
  std::vector<Contact> contacts;
  std::vector<std::uint32_t> queriers;  // slots of body-carried colliders, this step
  mutable std::vector<std::uint32_t> candidates;
  struct RayCandidate {
    float enter;  // where the ray enters the collider's bounds
    std::uint32_t slot;
  };
  std::vector<RayCandidate> ray_candidates;
  mutable btAlignedObjectArray<const btDbvtNode*> stack;

  // Candidates a querier's list holds without growing: a crowd of body-carried colliders, whose
  // fattened leaves meet their neighbours', lists past 8, and a list that grows mid-level allocates.
  static constexpr std::size_t kTestedReserve = 16;
  static constexpr int kRebuildJoins = 32;
  static constexpr std::size_t kSpareSlots = 32;
  std::size_t balanced_for = 0;  // slot count when the tree was last rebuilt
  int joins_since_step = 0;
  double accumulated = 0.0;
  double last_time = 0.0;
  std::uint64_t steps = 0;

  static bool usable(const Entry& e) { return e.collider && !e.collider->object().is_destroyed(); }

  Entry* entry_of(ColliderHandle h) const {
    if (!h || h.index >= entries.size()) return nullptr;
    Entry& e = *entries[h.index];
    return e.collider && e.generation == h.generation ? &e : nullptr;
  }

  // ---------------------------------------------------------------- poses

  btConvexShape* shape_for(Entry& e, const glm::vec3& scale) {
    const glm::vec3 s = glm::abs(scale);
    const ShapeFields& f = e.fields;
    switch (e.collider->shape()) {
      case Collider::Shape::box: {
        const glm::vec3 half(non_negative(f.size.x * s.x) * 0.5f, non_negative(f.size.y * s.y) * 0.5f,
                             non_negative(f.size.z * s.z) * 0.5f);
        if (!e.box || half != e.half) e.box.emplace(bt::to_bt(half));
        e.half = half;
        return &*e.box;
      }
      case Collider::Shape::sphere: {
        const float r = non_negative(f.size.x * std::max({s.x, s.y, s.z}));
        if (!e.sphere || r != e.radius) e.sphere.emplace(r);
        e.radius = r;
        return &*e.sphere;
      }
      case Collider::Shape::capsule: {
        const int axis = std::clamp(int(f.size.z), 0, 2);
        const float other = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = non_negative(f.size.x * other);
        const float length = non_negative(f.size.y * s[axis]);
        const float half_segment = std::max(0.0f, length * 0.5f - r);
        const bool same = r == e.radius && half_segment == e.half_segment && axis == e.axis;
        e.radius = r;
        e.half_segment = half_segment;
        e.axis = axis;
        if (axis == 0) {
          if (!e.capsule_x || !same) e.capsule_x.emplace(r, 2.0f * half_segment);
          return &*e.capsule_x;
        }
        if (axis == 1) {
          if (!e.capsule_y || !same) e.capsule_y.emplace(r, 2.0f * half_segment);
          return &*e.capsule_y;
        }
        if (!e.capsule_z || !same) e.capsule_z.emplace(r, 2.0f * half_segment);
        return &*e.capsule_z;
      }
    }
    return nullptr;
  }

  static bool same_chain(const Entry& e, const GameObject& o) {
    if (e.chain_length < 0) return false;
    const GameObject* g = &o;
    for (int i = 0; i < e.chain_length; ++i, g = g->parent()) {
      const Entry::Link& l = e.chain[std::size_t(i)];
      const Transform& t = g->transform;
      if (g->id() != l.id || t.local_position != l.position || t.local_rotation != l.rotation ||
          t.local_scale != l.scale)
        return false;
    }
    return g == nullptr;
  }

  // The object is still the root it was at the last sync, with the same rotation and scale.
  static bool only_moved(const Entry& e, const GameObject& o) {
    if (e.chain_length != 1) return false;
    const Entry::Link& l = e.chain[0];
    const Transform& t = o.transform;
    return o.id() == l.id && !o.parent() && t.local_rotation == l.rotation && t.local_scale == l.scale;
  }

  static void record_chain(Entry& e, const GameObject& o) {
    int n = 0;
    for (const GameObject* g = &o; g; g = g->parent(), ++n) {
      if (n == Entry::kChain) {
        e.chain_length = -1;
        return;
      }
      const Transform& t = g->transform;
      e.chain[std::size_t(n)] = {g->id(), t.local_position, t.local_scale, t.local_rotation};
    }
    e.chain_length = n;
  }

  // Takes the object's world pose; cheap when neither the pose nor the fields changed. false
  // (and Bullet's object untouched) when the new bounds are out of range.
  bool sync(Entry& e, bool force) {
    const GameObject& o = e.collider->object();
    const Transform& t = o.transform;
    const ShapeFields f = fields_of(*e.collider);
    btCollisionShape* shape;
    if (!force && f == e.fields && only_moved(e, o)) {
      // A root object that only moved: its matrix differs in the translation alone, so the
      // centre is the cached rotated and scaled parts plus the new position, summed as a
      // matrix-vector product sums them (the same floats as the full path).
      if (t.local_position == e.chain[0].position) return true;
      e.chain[0].position = t.local_position;
      e.position = e.center_xy + (e.center_z + t.local_position);
      shape = e.object.getCollisionShape();
    } else {
      if (!force && f == e.fields && same_chain(e, o)) return true;
      record_chain(e, o);
      const glm::mat4 m = t.world_matrix();
      e.fields = f;
      e.rotation = t.rotation();
      e.center_xy = glm::vec3(m[0] * f.center.x + m[1] * f.center.y);
      e.center_z = glm::vec3(m[2] * f.center.z);
      e.position = e.center_xy + (e.center_z + glm::vec3(m[3]));
      shape = shape_for(e, t.lossy_scale());
    }
    const btTransform pose = bt::to_bt(e.rotation, e.position);
    btVector3 lo, hi;
    shape->getAabb(pose, lo, hi);
    if (!within_range(lo, hi)) return false;
    e.object.setCollisionShape(shape);
    e.object.setWorldTransform(pose);
    e.version = ++next_version;
    const btVector3 moved = force ? btVector3(0, 0, 0) : (lo + hi - e.lo - e.hi) * btScalar(0.5);
    e.lo = lo;
    e.hi = hi;
    auto* proxy = static_cast<btDbvtProxy*>(e.object.getBroadphaseHandle());
    if (proxy && (force || !proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi)))) {
      btVector3 fat_lo, fat_hi;
      // Only body-carried colliders get fat leaves: those of colliders no body carries stay
      // as tight as their bounds, so the tree, and the order it lists candidates in, is the
      // one those colliders always made.
      if (!force && e.body) {
        fatten(lo, hi, moved, fat_lo, fat_hi);
      } else {
        fat_lo = lo;
        fat_hi = hi;
      }
      broadphase.setAabb(proxy, fat_lo, fat_hi, &dispatcher);
      e.leaf_version = ++next_version;
    }
    return true;
  }

  // A leaf around exact bounds: a small margin, plus kLookahead steps of the last motion ahead
  // (capped, so a teleport does not stretch it across the level), within range.
  static void fatten(const btVector3& lo, const btVector3& hi, const btVector3& moved, btVector3& fat_lo,
                     btVector3& fat_hi) {
    for (int i = 0; i < 3; ++i) {
      const float ahead = std::clamp(float(moved[i]) * kLookahead, -kMaxAhead, kMaxAhead);
      fat_lo[i] = std::max(-Physics::max_extent, float(lo[i]) - kLeafMargin + std::min(ahead, 0.0f));
      fat_hi[i] = std::min(Physics::max_extent, float(hi[i]) + kLeafMargin + std::max(ahead, 0.0f));
    }
  }

  // Exact bounds apart by more than rounding: no pair test can find the two overlapping.
  static bool bounds_meet(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
    for (int i = 0; i < 3; ++i)
      if (alo[i] > bhi[i] + kBoundsSlack || blo[i] > ahi[i] + kBoundsSlack) return false;
    return true;
  }

  // Keeps a collider whose bounds Bullet cannot hold out of the world: it is disabled (which
  // takes it out), and said once per collider.
  void refuse(Collider& c) {
    if (!c.out_of_range_logged_) {
      c.out_of_range_logged_ = true;
      log->warn("physics: " + type_name(c) + " on '" + c.object().path() +
                "' disabled: its world bounds are not finite or reach beyond " + std::to_string(int(Physics::max_extent)) +
                " units");
    }
    c.set_enabled(false);
  }

  void refuse(RigidBody& b) {
    if (!b.out_of_range_logged_) {
      b.out_of_range_logged_ = true;
      log->warn("physics: RigidBody on '" + b.object().path() + "' disabled: its position is not finite or lies beyond " +
                std::to_string(int(Physics::max_extent)) + " units");
    }
    b.set_enabled(false);
  }

  void sync_all() {
    queriers.clear();
    moved_statics.clear();
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      Entry& e = *entries[i];
      if (!usable(e)) continue;
      if (!sync(e, false)) {
        refuse(*e.collider);
        continue;
      }
      if (body_of(e)) {
        queriers.push_back(i);
        e.querier_step = steps + 1;
      } else {
        e.listed = false;  // its candidates go stale while no body carries it
        if (e.leaf_version != e.gathered_leaf) moved_statics.push_back(i);
      }
    }
    place_unplaced();
    balance();
    fresh.clear();
    fresh_overflow = false;
  }

  void sync_fresh() {
    if (fresh_overflow) return sync_all();
    for (ColliderHandle h : fresh)
      if (Entry* e = entry_of(h); e && usable(*e) && !sync(*e, false)) refuse(*e->collider);
    place_unplaced();
  }

  // Puts the leaves of new slots into the tree (see the top of the file). Slots whose collider
  // left meanwhile stay out until one joins them again.
  void place_unplaced() {
    if (unplaced.empty()) return;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (std::uint32_t i : unplaced) {
      lo = glm::min(lo, entries[i]->position);
      hi = glm::max(hi, entries[i]->position);
    }
    const glm::vec3 span = hi - lo;
    const int axis = span.x >= span.y && span.x >= span.z ? 0 : span.y >= span.z ? 1 : 2;
    std::sort(unplaced.begin(), unplaced.end(), [&](std::uint32_t a, std::uint32_t b) {
      const float pa = entries[a]->position[axis], pb = entries[b]->position[axis];
      return pa != pb ? pa < pb : a < b;
    });
    const std::size_t n = unplaced.size();
    int bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    for (std::size_t k = 0; k < (std::size_t(1) << bits); ++k) {
      std::size_t r = 0;
      for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1u) << (bits - 1 - b);
      if (r >= n) continue;
      Entry& e = *entries[unplaced[r]];
      e.queued = false;
      if (!e.collider) continue;
      world.addCollisionObject(&e.object, kLiveGroup, kAllGroups);
      e.leaf_version = ++next_version;
    }
    unplaced.clear();
  }

  // After a burst of joins, parked slots to spare (each with its leaf), so the colliders that
  // join later in the run (bullets past the last peak in flight, thrown stickmen) take a slot
  // without allocating an entry or Bullet's proxy.
  void keep_spares() {
    while (free.size() < kSpareSlots) {
      const auto index = std::uint32_t(entries.size());
      entries.push_back(std::make_unique<Entry>());
      Entry& e = *entries.back();
      e.object.setUserIndex(int(index));
      e.object.setActivationState(DISABLE_DEACTIVATION);
      e.tested.reserve(kTestedReserve);
      e.sphere.emplace(btScalar(0.01));
      e.object.setCollisionShape(&*e.sphere);
      e.object.setWorldTransform(btTransform::getIdentity());
      world.addCollisionObject(&e.object, 0, 0);  // parked: its filter matches nothing
      free.push_back(index);
    }
  }

  // Leaves inserted one by one in the order a scene lists them (along the track) make a deep
  // tree. After a burst of joins (a scene or a level built) or a quarter more slots, rebuild it
  // (this allocates, so never for the few joins of pooled objects); refine it a little each step.
  void balance() {
    btDbvt& tree = broadphase.m_sets[0];
    if (joins_since_step >= kRebuildJoins || entries.size() >= balanced_for + balanced_for / 4 + 1) {
      keep_spares();
      tree.optimizeTopDown();
      balanced_for = entries.size();
    }
    joins_since_step = 0;
    tree.optimizeIncremental(1);
  }

  bool contains(const Entry& e, const glm::vec3& point) const {
    const glm::vec3 p = glm::inverse(e.rotation) * (point - e.position);
    switch (e.collider->shape()) {
      case Collider::Shape::box:
        return std::abs(p.x) < e.half.x && std::abs(p.y) < e.half.y && std::abs(p.z) < e.half.z;
      case Collider::Shape::sphere: return glm::dot(p, p) < e.radius * e.radius;
      case Collider::Shape::capsule: {
        glm::vec3 q = p;
        q[e.axis] -= std::clamp(p[e.axis], -e.half_segment, e.half_segment);
        return glm::dot(q, q) < e.radius * e.radius;
      }
    }
    return false;
  }

  RigidBody* body_of(Entry& e) {
    const GameObject* parent = e.collider->object().parent();
    const ObjectId pid = parent ? parent->id() : ObjectId{};
    if (e.body_epoch != body_epoch || e.parent != pid) {
      e.body = e.collider->attached_body();
      e.body_epoch = body_epoch;
      e.parent = pid;
    }
    return e.body;
  }

  // ---------------------------------------------------------------- membership

  void add(Collider& c) {
    std::uint32_t index;
    if (!free.empty()) {
      index = free.back();
      free.pop_back();
    } else {
      index = std::uint32_t(entries.size());
      entries.push_back(std::make_unique<Entry>());
      entries.back()->object.setUserIndex(int(index));
      entries.back()->object.setActivationState(DISABLE_DEACTIVATION);
      entries.back()->tested.reserve(kTestedReserve);
    }
    Entry& e = *entries[index];
    e.collider = &c;
    e.serial = next_serial++;
    ++joins_since_step;
    e.body_epoch = 0;
    // The slot's shapes still have the last occupant's sizes: build the new one's afresh.
    e.half = glm::vec3(-1.0f);
    e.radius = e.half_segment = -1.0f;
    if (!sync(e, true)) {
      // Never joined: a new slot stays out of Bullet's world, a reused one stays parked.
      release(e);
      refuse(c);
      return;
    }
    // Its leaf is new to every querier, placed or not yet.
    e.leaf_version = ++next_version;
    if (btBroadphaseProxy* proxy = e.object.getBroadphaseHandle()) {
      proxy->m_collisionFilterGroup = kLiveGroup;
      proxy->m_collisionFilterMask = kAllGroups;
    } else if (!e.queued) {
      e.queued = true;
      unplaced.push_back(index);
    }
    c.handle_ = {index, e.generation};
    if (fresh.size() < fresh.capacity())
      fresh.push_back(c.handle_);
    else
      fresh_overflow = true;
  }

  void remove(Collider& c) {
    Entry* e = entry_of(c.handle_);
    c.handle_ = {};
    if (!e || e->collider != &c) return;
    release(*e);
    if (btBroadphaseProxy* proxy = e->object.getBroadphaseHandle()) {
      proxy->m_collisionFilterGroup = 0;
      proxy->m_collisionFilterMask = 0;
    }
  }

  // Frees a slot for the next collider; handles to it go stale.
  void release(Entry& e) {
    e.collider = nullptr;
    next_generation(e.generation);
    e.body = nullptr;
    e.chain_length = -1;
    e.listed = false;
    free.push_back(std::uint32_t(e.object.getUserIndex()));
  }

  // ---------------------------------------------------------------- queries

  struct Collect : btDbvt::ICollide {
    explicit Collect(std::vector<std::uint32_t>& out) : out(out) {}
    std::vector<std::uint32_t>& out;
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override {
      const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
      if (proxy->m_collisionFilterGroup == 0) return;  // a left slot
      out.push_back(std::uint32_t(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex()));
    }
  };

  // Slots whose leaves meet `volume`, into `candidates`.
  void overlapping(const btDbvtVolume& volume) const {
    candidates.clear();
    Collect collect(candidates);
    for (const btDbvt& tree : broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, volume, stack, collect);
  }

  bool penetrating(Entry& a, btCollisionObject& b, Probe& probe) {
    probe.a = &a.object;
    world.contactPairTest(&a.object, &b, probe);
    return probe.deepest < 0;
  }

  // ---------------------------------------------------------------- step

  void integrate(float dt, const glm::vec3& gravity) {
    flung.clear();
    for (RigidBody* b : bodies) {
      if (b->is_kinematic || b->object().is_destroyed()) continue;
      if (b->use_gravity) b->velocity += gravity * dt;
      if (b->velocity == glm::vec3(0.0f)) continue;
      Transform& t = b->object().transform;
      t.set_position(t.position() + b->velocity * dt);
      if (!within_range(t.position())) flung.push_back(b);
    }
    for (RigidBody* b : flung) refuse(*b);  // after the walk: leaving reorders `bodies`
  }

  // Runs right after sync_all, which listed the body-carried colliders in `queriers`.
  // A querier that has not moved, and whose bounds no moved or joined collider meets, keeps its
  // last candidates; a pair test runs again only when one of its two sides moved since it ran.
  // So bodies resting inside triggers (and the triggers around them) cost a walk of a short
  // list per step. The full path queries and tests everything, every step.
  void gather() {
    current.clear();
    contacts.clear();
    if (full_path) {
      for (std::uint32_t i : queriers) {
        Entry& e = *entries[i];
        overlapping(leaf_of(e));
        for (std::uint32_t j : candidates) consider(i, j, nullptr);
      }
      return;
    }
    const std::uint64_t step = steps + 1;
    // Queriers whose leaf changed query afresh; the queriers their new leaves meet, and those
    // that changed leaves of colliders no body carries meet, must query afresh too (a collider
    // that came near a resting body).
    auto dirty_met = [&](std::uint32_t self) {
      for (std::uint32_t j : candidates) {
        Entry& f = *entries[j];
        if (j != self && f.querier_step == step && f.listed && f.leaf_version == f.gathered_leaf) f.dirty = true;
      }
    };
    for (std::uint32_t i : queriers) {
      Entry& e = *entries[i];
      if (e.listed && e.leaf_version == e.gathered_leaf) continue;
      list_candidates(e);
      dirty_met(i);
    }
    for (std::uint32_t i : moved_statics) {
      Entry& e = *entries[i];
      e.gathered_leaf = e.leaf_version;
      if (!e.object.getBroadphaseHandle()) continue;
      overlapping(leaf_of(e));
      dirty_met(i);
    }
    for (std::uint32_t i : queriers) {
      Entry& e = *entries[i];
      if (e.dirty) list_candidates(e);
      e.dirty = false;
      for (Entry::Tested& t : e.tested) consider(i, t.slot, &t);
    }
  }

  static const btDbvtVolume& leaf_of(const Entry& e) {
    return static_cast<const btDbvtProxy*>(e.object.getBroadphaseHandle())->leaf->volume;
  }

  // The querier's candidates from the tree, in the tree's order, keeping the tests of those it
  // had (each test says which versions of the two sides it saw).
  void list_candidates(Entry& e) {
    overlapping(leaf_of(e));
    retested.assign(e.tested.begin(), e.tested.end());
    e.tested.clear();
    for (std::uint32_t j : candidates) {
      auto was = std::find_if(retested.begin(), retested.end(), [j](const Entry::Tested& t) { return t.slot == j; });
      e.tested.push_back(was != retested.end() ? *was : Entry::Tested{j, 0, 0, false, glm::vec3(0.0f), 0.0f});
    }
    e.listed = true;
    e.gathered_leaf = e.leaf_version;
  }

  // Querier slot i against candidate slot j: a trigger pair into `current`, a solid contact into
  // `contacts`. `memo`, when given, holds the last test of the pair and is reused while neither
  // side moved.
  void consider(std::uint32_t i, std::uint32_t j, Entry::Tested* memo) {
    if (j == i) return;
    Entry& e = *entries[i];
    Entry& f = *entries[j];
    if (!usable(f)) return;
    RigidBody* body = e.body;
    RigidBody* other = body_of(f);
    if (other == body) return;  // parts of one body
    if (other && f.serial < e.serial) return;  // that side's own query finds the pair
    const bool trigger = e.collider->is_trigger || f.collider->is_trigger;
    const bool e_dynamic = !body->is_kinematic;
    const bool f_dynamic = other && !other->is_kinematic;
    // Solid against solid: only a dynamic body against a solid that no dynamic body carries.
    if (!trigger && e_dynamic == f_dynamic) return;
    if (!bounds_meet(e.lo, e.hi, f.lo, f.hi)) return;
    bool hit;
    glm::vec3 normal;
    float deepest;
    if (memo && memo->version != 0 && memo->version == f.version && memo->own == e.version) {
      hit = memo->hit;
      normal = memo->normal;
      deepest = memo->deepest;
    } else {
      Probe probe;
      hit = penetrating(e, f.object, probe);
      normal = probe.normal_towards_a;
      deepest = float(probe.deepest);
      if (memo) *memo = {j, f.version, e.version, hit, normal, deepest};
    }
    if (!hit) return;
    if (trigger) {
      const bool e_first = e.serial < f.serial;
      const Entry& lo = e_first ? e : f;
      const Entry& hi = e_first ? f : e;
      current.push_back({lo.serial, hi.serial, e_first ? i : j, lo.generation, e_first ? j : i, hi.generation});
    } else if (e_dynamic) {
      contacts.push_back({body, contacts.size(), normal, -deepest});
    } else {
      contacts.push_back({other, contacts.size(), -normal, -deepest});
    }
  }

  // Pushes each dynamic body out of the solids it sank into and takes away the velocity into them.
  void resolve_contacts() {
    if (contacts.empty()) return;
    std::sort(contacts.begin(), contacts.end(), [](const Contact& a, const Contact& b) {
      return a.body->slot_ != b.body->slot_ ? a.body->slot_ < b.body->slot_ : a.order < b.order;
    });
    for (std::size_t i = 0; i < contacts.size();) {
      RigidBody& b = *contacts[i].body;
      glm::vec3 pushed(0.0f);
      for (; i < contacts.size() && contacts[i].body == &b; ++i) {
        const Contact& c = contacts[i];
        const float need = c.depth - glm::dot(pushed, c.normal);
        if (need > 0.0f) pushed += c.normal * need;
        const float vn = glm::dot(b.velocity, c.normal);
        if (vn >= 0.0f) continue;
        b.velocity -= c.normal * vn;
        const float speed = glm::length(b.velocity);
        if (speed > 0.0f) b.velocity *= std::max(0.0f, 1.0f - kFriction * -vn / speed);
      }
      Transform& t = b.object().transform;
      t.set_position(t.position() + pushed);
    }
  }

  void diff() {
    std::sort(current.begin(), current.end());
    enters.clear();
    std::size_t p = 0;
    for (const Pair& c : current) {
      while (p < previous.size() && previous[p] < c) ++p;
      if (p < previous.size() && previous[p].same(c)) continue;
      enters.push_back(c);
    }
    previous.swap(current);
  }

  // The side still takes part: same slot generation, not left, not marked for destruction.
  Collider* side(std::uint32_t slot, std::uint32_t gen) const {
    Entry& e = *entries[slot];
    return usable(e) && e.generation == gen ? e.collider : nullptr;
  }

  static void deliver_to(World& w, ObjectId target, Component& other) {
    for (std::size_t i = 0;; ++i) {
      GameObject* o = w.resolve(target);
      if (!o || i >= o->components().size()) break;
      w.deliver_trigger(*o->components()[i], other);
    }
  }

  void deliver_side(World& w, Collider& self, Collider& other) {
    const ObjectId own = self.object().id();
    RigidBody* body = self.attached_body();
    const ObjectId carrier = body ? body->object().id() : ObjectId{};
    deliver_to(w, own, other);
    if (carrier && carrier != own) deliver_to(w, carrier, other);
  }

  void deliver(World& w) {
    for (const Pair& p : enters) {
      Collider* lo = side(p.lo_slot, p.lo_gen);
      Collider* hi = side(p.hi_slot, p.hi_gen);
      if (!lo || !hi) continue;
      deliver_side(w, *lo, *hi);
      if (side(p.hi_slot, p.hi_gen) == hi) deliver_side(w, *hi, *lo);
    }
  }
};

// ---------------------------------------------------------------- Physics

Physics::Physics(World& world, const PhysicsSettings& settings)
    : world_(world), settings_(settings), impl_(std::make_unique<Impl>()) {
  if (!(settings_.fixed_step > 0.0) || !std::isfinite(settings_.fixed_step)) {
    world.log().warn("physics: fixed step must be above 0 s, using 1/60 s");
    settings_.fixed_step = 1.0 / 60.0;
  }
  settings_.max_steps_per_frame = std::max(1, settings_.max_steps_per_frame);
  impl_->last_time = world.time().time;
  impl_->log = &world.log();
  impl_->full_path = full_frame_path_requested();
  world.services().set<Physics>(this);
  world.add_phase_hook(Phase::physics, [this](World&) { frame(); });
}

Physics::~Physics() {
  for (auto& e : impl_->entries)
    if (e->collider) {
      e->collider->physics_ = nullptr;
      e->collider->handle_ = {};
    }
  for (RigidBody* b : impl_->bodies) b->physics_ = nullptr;
}

void Physics::add(Collider& c) { impl_->add(c); }
void Physics::remove(Collider& c) { impl_->remove(c); }

void Physics::add(RigidBody& b) {
  if (!within_range(b.object().transform.position())) {
    b.slot_ = SIZE_MAX;
    impl_->refuse(b);
    return;
  }
  b.slot_ = impl_->bodies.size();
  impl_->bodies.push_back(&b);
  ++impl_->body_epoch;
}

void Physics::remove(RigidBody& b) {
  auto& list = impl_->bodies;
  if (b.slot_ >= list.size() || list[b.slot_] != &b) return;
  list[b.slot_] = list.back();
  list[b.slot_]->slot_ = b.slot_;
  list.pop_back();
  ++impl_->body_epoch;
}

void Physics::frame() {
  Impl& m = *impl_;
  const double now = world_.time().time;
  m.accumulated += now - m.last_time;
  m.last_time = now;
  constexpr double eps = 1e-9;  // frame times summed in floating point
  for (int n = 0; m.accumulated + eps >= settings_.fixed_step; ++n) {
    if (n == settings_.max_steps_per_frame) {
      m.accumulated = 0.0;
      break;
    }
    step(settings_.fixed_step);
    m.accumulated -= settings_.fixed_step;
  }
  m.accumulated = std::max(0.0, m.accumulated);
}

void Physics::step(double dt) {
  Impl& m = *impl_;
  m.integrate(float(dt), settings_.gravity);
  m.sync_all();
  m.gather();
  m.resolve_contacts();
  m.diff();
  ++m.steps;
  m.deliver(world_);
}

void Physics::sync_transforms() { impl_->sync_all(); }

std::optional<RaycastHit> Physics::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float max_distance, std::uint32_t layer_mask) const {
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !std::isfinite(len) || !(max_distance > 0.0f)) return std::nullopt;
  Impl& m = *impl_;
  m.sync_fresh();
  const float length = std::min(max_distance, kMaxRayLength);
  const glm::vec3 dir = direction / len;
  const btVector3 from = bt::to_bt(origin);
  const btVector3 to = bt::to_bt(origin + dir * length);

  // The broadphase lists the colliders whose bounds the ray meets, with the distance at which it
  // enters those bounds; the exact tests then run nearest bound first and stop once the next
  // bound lies beyond the nearest hit.
  struct Gather : btBroadphaseRayCallback {
    Gather(Impl& m, std::uint32_t mask, const glm::vec3& origin, const glm::vec3& dir, float length)
        : m(m), mask(mask), origin(origin), dir(dir), length(length) {
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
      }
      m_lambda_max = length;
    }
    Impl& m;
    std::uint32_t mask;
    glm::vec3 origin, dir;
    float length;
    bool process(const btBroadphaseProxy* proxy) override {
      if (proxy->m_collisionFilterGroup == 0) return true;
      const auto slot = std::uint32_t(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
      const Impl::Entry& e = *m.entries[slot];
      if (!Impl::usable(e)) return true;
      const int layer = e.collider->object().layer;
      if (layer < 0 || layer >= Layers::count || !(mask & (1u << layer))) return true;
      if (m.contains(e, origin)) return true;  // a ray that starts inside does not hit it
      // Slab test against the bounds: where the ray enters them.
      float t0 = 0.0f, t1 = length;
      for (int i = 0; i < 3; ++i) {
        const float lo = float(e.lo[i]), hi = float(e.hi[i]);
        if (dir[i] == 0.0f) {
          if (origin[i] < lo || origin[i] > hi) return true;
          continue;
        }
        float a = (lo - origin[i]) / dir[i], b = (hi - origin[i]) / dir[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return true;
      }
      m.ray_candidates.push_back({t0, slot});
      return true;
    }
  };
  m.ray_candidates.clear();
  Gather gather(m, layer_mask, origin, dir, length);
  m.broadphase.rayTest(from, to, gather);
  std::sort(m.ray_candidates.begin(), m.ray_candidates.end(),
            [](const Impl::RayCandidate& a, const Impl::RayCandidate& b) {
              return a.enter != b.enter ? a.enter < b.enter : a.slot < b.slot;
            });

  btCollisionWorld::ClosestRayResultCallback closest(from, to);
  const btTransform from_t(btQuaternion::getIdentity(), from), to_t(btQuaternion::getIdentity(), to);
  for (const Impl::RayCandidate& c : m.ray_candidates) {
    if (closest.hasHit() && c.enter > float(closest.m_closestHitFraction) * length) break;
    Impl::Entry& e = *m.entries[c.slot];
    btCollisionWorld::rayTestSingle(from_t, to_t, &e.object, e.object.getCollisionShape(), e.object.getWorldTransform(),
                                    closest);
  }
  if (!closest.hasHit()) return std::nullopt;
  const auto& e = *m.entries[std::size_t(closest.m_collisionObject->getUserIndex())];
  RaycastHit hit;
  hit.collider = e.collider;
  hit.handle = e.collider->handle();
  hit.object = e.collider->object().id();
  hit.distance = float(closest.m_closestHitFraction) * length;
  hit.point = origin + dir * hit.distance;
  const glm::vec3 n = bt::to_glm(closest.m_hitNormalWorld);
  hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : -dir;
  return hit;
}

std::size_t Physics::overlap_sphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                    std::uint32_t layer_mask) const {
  out.clear();
  if (!(radius >= 0.0f) || !std::isfinite(radius)) return 0;
  Impl& m = *impl_;
  m.sync_fresh();
  m.query_sphere.setUnscaledRadius(radius);
  m.query_object.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::to_bt(center)));
  const btVector3 r(radius, radius, radius);
  const btVector3 lo = bt::to_bt(center) - r, hi = bt::to_bt(center) + r;
  m.overlapping(btDbvtVolume::FromMM(lo, hi));
  for (std::uint32_t slot : m.candidates) {
    Impl::Entry& e = *m.entries[slot];
    if (!Impl::usable(e) || !Impl::bounds_meet(lo, hi, e.lo, e.hi)) continue;
    const int layer = e.collider->object().layer;
    if (layer < 0 || layer >= Layers::count || !(layer_mask & (1u << layer))) continue;
    Probe probe;
    probe.a = &m.query_object;
    m.world.contactPairTest(&m.query_object, &e.object, probe);
    if (probe.deepest < 0) out.push_back(e.collider);
  }
  std::sort(out.begin(), out.end(), [&m](const Collider* a, const Collider* b) {
    return m.entries[a->handle().index]->serial < m.entries[b->handle().index]->serial;
  });
  return out.size();
}

Collider* Physics::collider(ColliderHandle h) const {
  auto* e = impl_->entry_of(h);
  return e ? e->collider : nullptr;
}

std::size_t Physics::collider_count() const { return impl_->entries.size() - impl_->free.size(); }
std::size_t Physics::body_count() const { return impl_->bodies.size(); }
std::uint64_t Physics::step_count() const { return impl_->steps; }

}  // namespace eng
