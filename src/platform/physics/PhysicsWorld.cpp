/*
 * Finds the collider pairs that begin to overlap in a step, using a hashed uniform grid, and calls
 * OnTriggerEnter on both sides. Step refreshes poses, shapes and bodies, then the grid, then
 * queries it from the entries that have a body; Consider filters candidates into current_, and
 * whatever previous_ lacks is delivered. Entries are named by index plus registration id, because
 * slots are reused and entries_ may reallocate while handlers run. An entry's gridState and cell
 * range must match the lists it sits in, since removal relies on them.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace coil {

namespace {

constexpr int32_t kCellLimit = (1 << 20) - 1;  // cell coordinates pack into 21 bits each
constexpr int64_t kMaxCellsPerCollider = 64;   // larger ones (walls) are tested against every body

// Negative coordinates keep their low 21 bits, so -1 becomes 0x1FFFFF. Within ±kCellLimit no two
// coordinates share a pattern, which makes the key unique per cell.
uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    constexpr uint64_t m = (uint64_t{1} << 21) - 1;
    return ((static_cast<uint64_t>(x) & m) << 42) | ((static_cast<uint64_t>(y) & m) << 21) |
           (static_cast<uint64_t>(z) & m);
}

// The table uses only the low bits of the hash, and a key's low 21 bits hold z alone. Without the
// mixing, cells that differ just in x or y would all start at the same slot.
size_t HashKey(uint64_t key) {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ULL;
    key ^= key >> 29;
    return static_cast<size_t>(key);
}

// Cells are centred on multiples of the cell size, so things lying on the ground plane (y = 0)
// sit in one layer of cells rather than straddling two.
int32_t CellCoord(float v, float inverseCell) {
    // With cells of size 2, 0.9 gives floor(0.95) = 0 and 1.0 gives floor(1.0) = 1, so cell 0
    // spans [-1, 1). The clamp comes before the cast because converting an out-of-range float to
    // an integer is undefined.
    const float c = std::floor(v * inverseCell + 0.5f);
    return static_cast<int32_t>(
        std::clamp(c, static_cast<float>(-kCellLimit), static_cast<float>(kCellLimit)));
}

bool Finite(const Bounds& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

}  // namespace

PhysicsWorld::PhysicsWorld() = default;

PhysicsWorld::~PhysicsWorld() {
    // Colliders that outlive the world must not point back into it.
    for (Entry& e : entries_)
        if (e.collider != nullptr) e.collider->proxy_.index = UINT32_MAX;
}

// ------------------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& c) {
    if (c.proxy_.index != UINT32_MAX) return;
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    // A reused slot starts from a blank Entry: gridState 0 makes the next Step read the pose and
    // place it. The fresh id keeps contacts recorded for the slot's former owner from matching the
    // new one.
    Entry& e = entries_[i];
    e = Entry{};
    e.collider = &c;
    e.transform = c.transform();
    e.id = ++nextId_;
    e.order = c.creationOrder();
    c.proxy_.index = i;
}

// The grid goes first, as RemoveFromGrid needs the cell range that the reset wipes. Pairs in
// previous_ stay until the next Step; enabling the collider again gives it a new id, so an overlap
// that still holds begins anew.
void PhysicsWorld::Unregister(Collider& c) {
    const uint32_t i = c.proxy_.index;
    if (i >= entries_.size() || entries_[i].collider != &c) return;
    RemoveFromGrid(i);
    entries_[i] = Entry{};
    free_.push_back(i);
    c.proxy_.index = UINT32_MAX;
}

// A count rather than a flag: with two bodies registered on one object, removing one leaves the
// object a body.
void PhysicsWorld::RegisterBody(Rigidbody& b) {
    const uint32_t slot = b.gameObject()->handle().slot;
    if (slot >= bodyCount_.size()) bodyCount_.resize(slot + 1, 0);
    ++bodyCount_[slot];
}

void PhysicsWorld::UnregisterBody(Rigidbody& b) {
    const uint32_t slot = b.gameObject()->handle().slot;
    if (slot < bodyCount_.size() && bodyCount_[slot] > 0) --bodyCount_[slot];
}

uint32_t PhysicsWorld::NearestBody(const Collider& c) const {
    for (const Transform* t = c.transform(); t != nullptr; t = t->parent()) {
        const uint32_t slot = t->gameObject()->handle().slot;
        if (slot < bodyCount_.size() && bodyCount_[slot] > 0) return slot + 1;
    }
    return 0;
}

// A chain of exactly four objects fits and stores length 4. A fifth sets the length to 5, which
// sends BodyOnChain to the full walk.
void PhysicsWorld::RememberChain(Entry& e) const {
    uint8_t n = 0;
    for (const Transform* t = e.transform; t != nullptr; t = t->parent()) {
        if (n == kChainSlots) {
            n = kChainSlots + 1;
            break;
        }
        e.chain[n++] = t->gameObject()->handle().slot;
    }
    e.chainLength = n;
}

// NearestBody without visiting the objects: slots stay while the object lives, and the chain
// only changes with a new parent somewhere up it, which changes the transform's version.
uint32_t PhysicsWorld::BodyOnChain(const Entry& e) const {
    if (e.chainLength > kChainSlots) return NearestBody(*e.collider);
    for (uint8_t k = 0; k < e.chainLength; ++k) {
        const uint32_t slot = e.chain[k];
        if (slot < bodyCount_.size() && bodyCount_[slot] > 0) return slot + 1;
    }
    return 0;
}

// ------------------------------------------------------------------------------------ grid

void PhysicsWorld::SetCellSize(float size) {
    // The negated comparison also catches NaN. In automatic mode the size of 0 makes the next Step
    // choose one before any entry is placed.
    autoCell_ = !(size > 0.0f) || !std::isfinite(size);
    cellSize_ = autoCell_ ? 0.0f : size;
    ClearGrid();
}

// Needs each entry's box and body up to date, so Step calls it between its two passes.
void PhysicsWorld::ChooseCellSize() {
    // Twice the typical collider, and at least twice the typical body: a body's query then
    // covers a few cells, and most colliders sit in one to four.
    std::vector<float> all, moving;
    all.reserve(entries_.size());
    for (const Entry& e : entries_)
        if (e.id != 0 && e.valid) {
            const Vec3 s = e.box.size();
            all.push_back(std::max({s.x, s.y, s.z}));
            if (e.body != 0) moving.push_back(all.back());
        }
    auto median = [](std::vector<float>& v) {
        if (v.empty()) return 0.0f;
        // For an even count this is the upper middle: of 1, 2, 3, 4 it picks 3. With medians of 1
        // for all and 1.5 for moving, the cell size becomes 3.
        auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    };
    const float typical = std::max(median(all), median(moving));
    cellSize_ = typical > 0.0f && std::isfinite(typical) ? 2.0f * typical : 1.0f;
    cellChosenFor_ = std::max<size_t>(all.size(), 1);
    ClearGrid();
}

// Cells and gridState are reset together, so every entry counts as unplaced and the second pass of
// Step inserts it again.
void PhysicsWorld::ClearGrid() {
    cells_.clear();
    table_.clear();
    oversize_.clear();
    for (Entry& e : entries_) e.gridState = 0;
}

// Linear probing; the mask works because the table size is a power of two. An empty slot proves
// the key absent, as slots are never freed singly, and the half-full limit guarantees that the
// loop meets one.
int32_t PhysicsWorld::FindCell(uint64_t key) const {
    if (table_.empty()) return -1;
    const size_t mask = table_.size() - 1;
    for (size_t h = HashKey(key) & mask;; h = (h + 1) & mask) {
        const int32_t c = table_[h];
        if (c < 0) return -1;
        if (cells_[static_cast<size_t>(c)].key == key) return c;
    }
}

// The returned reference holds only until the next new cell, since cells_ may reallocate. The
// table starts at 64 slots, and adding the 33rd cell doubles it to 128.
PhysicsWorld::Cell& PhysicsWorld::CellAt(uint64_t key) {
    if (const int32_t c = FindCell(key); c >= 0) return cells_[static_cast<size_t>(c)];
    if ((cells_.size() + 1) * 2 > table_.size()) {
        // Keep the table at most half full; cells are never removed, only emptied.
        table_.assign(std::max<size_t>(64, table_.size() * 2), -1);
        const size_t mask = table_.size() - 1;
        for (size_t c = 0; c < cells_.size(); ++c) {
            size_t h = HashKey(cells_[c].key) & mask;
            while (table_[h] >= 0) h = (h + 1) & mask;
            table_[h] = static_cast<int32_t>(c);
        }
    }
    const size_t mask = table_.size() - 1;
    size_t h = HashKey(key) & mask;
    while (table_[h] >= 0) h = (h + 1) & mask;
    table_[h] = static_cast<int32_t>(cells_.size());
    cells_.push_back({key, {}});
    return cells_.back();
}

void PhysicsWorld::RemoveFromGrid(uint32_t i) {
    Entry& e = entries_[i];
    // Order within a list carries no meaning, so the last member fills the gap instead of shifting
    // the rest.
    auto drop = [i](std::vector<uint32_t>& list) {
        auto it = std::find(list.begin(), list.end(), i);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    // Walks the range stored at insertion, not one worked out from the current box, which may
    // already have moved.
    if (e.gridState == 1) {
        for (int32_t x = e.cellMin[0]; x <= e.cellMax[0]; ++x)
            for (int32_t y = e.cellMin[1]; y <= e.cellMax[1]; ++y)
                for (int32_t z = e.cellMin[2]; z <= e.cellMax[2]; ++z) {
                    const int32_t c = FindCell(CellKey(x, y, z));
                    if (c >= 0) drop(cells_[static_cast<size_t>(c)].members);
                }
    } else if (e.gridState == 2) {
        drop(oversize_);
    }
    e.gridState = 0;
}

void PhysicsWorld::UpdateGrid(uint32_t i) {
    Entry& e = entries_[i];
    // An entry without a finite box stays at gridState 0, so Step reads its pose again each time
    // and notices when it becomes finite.
    if (!e.valid) {
        RemoveFromGrid(i);
        return;
    }
    const float inv = 1.0f / cellSize_;
    int32_t lo[3], hi[3];
    // 64 bits are needed: at the clamp limits each axis spans 2^21 - 1 cells, and the product of
    // three stays just below 2^63.
    int64_t count = 1;
    for (int k = 0; k < 3; ++k) {
        lo[k] = CellCoord(e.box.min[k], inv);
        hi[k] = CellCoord(e.box.max[k], inv);
        count *= static_cast<int64_t>(hi[k]) - lo[k] + 1;
    }
    // A range of 4 x 4 x 4 = 64 cells still goes into the grid; 5 x 4 x 4 = 80 goes to the
    // oversize list.
    const bool oversize = count > kMaxCellsPerCollider;
    if (oversize && e.gridState == 2) return;
    // Small movements inside the same cells need no list changes; queries use the entry's fresh
    // box anyway.
    if (!oversize && e.gridState == 1 && std::equal(lo, lo + 3, e.cellMin) &&
        std::equal(hi, hi + 3, e.cellMax))
        return;
    RemoveFromGrid(i);
    if (oversize) {
        oversize_.push_back(i);
        e.gridState = 2;
        return;
    }
    std::copy(lo, lo + 3, e.cellMin);
    std::copy(hi, hi + 3, e.cellMax);
    for (int32_t x = lo[0]; x <= hi[0]; ++x)
        for (int32_t y = lo[1]; y <= hi[1]; ++y)
            for (int32_t z = lo[2]; z <= hi[2]; ++z) CellAt(CellKey(x, y, z)).members.push_back(i);
    e.gridState = 1;
}

// ------------------------------------------------------------------------------------ step

void PhysicsWorld::Step() {
    if (stepping_) return;  // a handler stepping again would deliver from inside a delivery
    stepping_ = true;
    stats_ = {};
    bodies_.clear();
    current_.clear();

    // Shapes follow their transforms. Most colliders (food, walls) sit still: an unchanged
    // transform version and unchanged fields say so without reading the pose, and their shape
    // and cells stay as they were.
    constexpr uint32_t kAhead = 8;  // the poll is one cache miss after another: ask early
    const uint32_t count = static_cast<uint32_t>(entries_.size());
    for (uint32_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            // Free slots hold null here, which is harmless: a prefetch of an invalid address does
            // not fault.
            __builtin_prefetch(entries_[i + kAhead].collider);
            __builtin_prefetch(entries_[i + kAhead].transform);
        }
        Entry& e = entries_[i];
        if (e.id == 0) continue;
        const Collider& c = *e.collider;
        const Transform& t = *e.transform;
        e.trigger = c.isTrigger;
        const ShapeFields fields{c.center, c.size, c.radius, c.sphere};
        if (e.gridState != 0 && t.version() == e.seenVersion && fields == e.fields) {
            e.moved = false;
        } else {
            const Pose pose = t.pose();
            e.seenVersion = t.version();
            // Read even if the pose proves equal, because a new parent can leave the world pose as
            // it was and still change the nearest body.
            RememberChain(e);
            e.moved = e.gridState == 0 || !(pose == e.pose && fields == e.fields);
            if (e.moved) {
                e.pose = pose;
                e.fields = fields;
                e.shape = c.ShapeAt(pose.position, pose.rotation, pose.scale);
                e.box = e.shape.Aabb();
                e.valid = Finite(e.box);
            }
        }
        // Looked up every step, also for colliders at rest, since a body can be enabled or
        // disabled above them without touching the transform.
        e.body = BodyOnChain(e);
        ++stats_.colliders;
        if (e.body != 0) ++stats_.withBody;
    }
    // Chosen for 200 colliders, the size is picked again from 401 up or from 99 down. Below 64
    // colliders a shrinking count does not trigger it.
    if (autoCell_ && (cellSize_ <= 0.0f || stats_.colliders > 2 * cellChosenFor_ ||
                      (stats_.colliders >= 64 && 2 * stats_.colliders < cellChosenFor_)))
        ChooseCellSize();
    // A second pass, because the cell size may depend on every box and body from the first.
    // Queries in turn must wait until all entries are placed.
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id == 0) continue;
        if (e.moved || e.gridState == 0) UpdateGrid(i);
        if (e.valid && e.body != 0) bodies_.push_back(i);
    }

    // Broad phase from the bodies' side only: pairs of two static colliders never come up.
    for (uint32_t i : bodies_) Query(i);
    stats_.overlapping = current_.size();

    scratch_.clear();
    for (const Contact& c : current_) scratch_.push_back({c.idA, c.idB});
    std::sort(scratch_.begin(), scratch_.end());
    std::vector<Contact> began;
    for (const Contact& c : current_)
        if (!std::binary_search(previous_.begin(), previous_.end(), PairKey{c.idA, c.idB}))
            began.push_back(c);
    // Swapped before delivery, so a pair whose turn is skipped below still counts as seen and is
    // not offered again while the same registrations keep overlapping.
    previous_.swap(scratch_);
    // Discovery order depends on slots and cell lists; sorting makes delivery independent of both.
    std::sort(began.begin(), began.end(), [](const Contact& x, const Contact& y) {
        if (x.orderA != y.orderA) return x.orderA < y.orderA;
        if (x.orderB != y.orderB) return x.orderB < y.orderB;
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    });
    stats_.began = began.size();

    // Handlers may move, create, disable or destroy anything: every access goes back through
    // the registration ids, never through pointers held across a call.
    for (const Contact& c : began) {
        if (!Live(c.a, c.idA) || !Live(c.b, c.idB)) continue;
        if (entries_[c.a].collider->gameObject()->isDestroyRequested() ||
            entries_[c.b].collider->gameObject()->isDestroyRequested())
            continue;
        // Destroy requests are checked once per pair, not between these calls, so the second side
        // still hears the contact if the first side's handler asks for destruction.
        Deliver(c.a, c.idA, c.b, c.idB);
        Deliver(c.b, c.idB, c.a, c.idA);
    }
    stepping_ = false;
}

void PhysicsWorld::Query(uint32_t i) {
    // Stamps mark entries already seen by this query, as one can share several cells with it. Zero
    // means never seen, so when the counter wraps all stamps are cleared and counting resumes at
    // 1.
    if (++queryStamp_ == 0) {
        for (Entry& e : entries_) e.stamp = 0;
        queryStamp_ = 1;
    }
    // Stamping the entry itself keeps it from being paired with itself.
    entries_[i].stamp = queryStamp_;
    const Entry& e = entries_[i];
    // An oversize entry has no cell range to walk, so it visits all registered entries, including
    // those with no finite shape, which Consider drops.
    if (e.gridState == 2) {
        for (uint32_t j = 0; j < entries_.size(); ++j)
            if (entries_[j].id != 0) Consider(i, j);
        return;
    }
    for (uint32_t j : oversize_) Consider(i, j);
    for (int32_t x = e.cellMin[0]; x <= e.cellMax[0]; ++x)
        for (int32_t y = e.cellMin[1]; y <= e.cellMax[1]; ++y)
            for (int32_t z = e.cellMin[2]; z <= e.cellMax[2]; ++z) {
                const int32_t c = FindCell(CellKey(x, y, z));
                if (c < 0) continue;
                for (uint32_t j : cells_[static_cast<size_t>(c)].members) Consider(i, j);
            }
}

void PhysicsWorld::Consider(uint32_t i, uint32_t j) {
    Entry& o = entries_[j];
    if (o.stamp == queryStamp_) return;
    o.stamp = queryStamp_;
    const Entry& e = entries_[i];
    if (!o.valid) return;
    if (o.body != 0) {
        if (o.body == e.body) return;  // parts of one body
        // With bodies at 3 and 7, the query of 3 tests the pair and the query of 7 drops it.
        if (j < i) return;             // both are bodies: the pair comes up from either side once
    }
    if (!e.trigger && !o.trigger) return;
    if (!e.box.Intersects(o.box)) return;
    ++stats_.narrowTests;
    if (!ShapesOverlap(e.shape, o.shape)) return;
    // The older collider goes first whichever side found the pair, so its key matches the one
    // stored last step.
    if (e.order <= o.order)
        current_.push_back({e.order, o.order, e.id, o.id, i, j});
    else
        current_.push_back({o.order, e.order, o.id, e.id, j, i});
}

void PhysicsWorld::Deliver(uint32_t receiver, uint64_t receiverId, uint32_t other, uint64_t otherId) {
    if (!Live(receiver, receiverId) || !Live(other, otherId)) return;
    GameObject* g = entries_[receiver].collider->gameObject();
    const size_t n = g->components().size();  // components added by a handler wait for the next contact
    // Goes by index and checks again each round, because a handler may add or remove components or
    // unregister either collider.
    for (size_t k = 0; k < n; ++k) {
        if (!Live(receiver, receiverId) || !Live(other, otherId)) return;
        if (k >= g->components().size()) return;
        g->components()[k]->OnTriggerEnter(*entries_[other].collider);
    }
}

}  // namespace coil
