/*
 * Plays the game unattended under an autopilot for a set span of game time, testing its
 * bookkeeping after the fixed steps and frames, and judges memory growth at the end. RunSoak
 * drives the host frame by frame, collects the first failure message and turns the outcome into an
 * exit code. SoakChecker gathers the scene's snakes and bot managers afresh, then compares them
 * with the cell grid, the food lists, the snake registry, the bot list and the walls; an empty
 * string means nothing was found. The ownership check has to run first, because it fills the list
 * of filed elements and proves the pointers that later checks follow.
 */
#include "app/Soak.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/BotDeathCount.h"
#include "app/HostDriver.h"
#include "app/Session.h"
#include "bots/Bot.h"
#include "bots/BotsManager.h"
#include "bots/LiveBots.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "game/Autopilot.h"
#include "grid/GridElement.h"
#include "match/Match.h"
#include "platform/log/StopSignal.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Label.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"
#include "snake/Wall.h"

namespace coil {

namespace {

// The quotes are part of the result, so callers add none. A label that is gone or blank falls back
// to the object's name, so a message still identifies the snake.
std::string SnakeName(const Snake* s) {
    if (s->player) return "\"You\"";
    if (const Label* l = s->nameField.get(); l != nullptr && !l->text.empty()) return "\"" + l->text + "\"";
    return "\"" + s->gameObject()->name + "\"";
}

// Height is left out, since the position checks here compare x and z alone.
std::string Xz(const Vec3& p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.z << ")";
    return s.str();
}

std::string Cell(int32_t x, int32_t z, size_t i) {
    return "cell (" + std::to_string(x) + ", " + std::to_string(z) + ") index " + std::to_string(i);
}

// Written as a negated "inside" test so that a NaN coordinate, for which every comparison is
// false, counts as outside. A point exactly on the edge is inside.
bool Outside(const Bounds& box, const Vec3& p) {
    return !(p.x >= box.min.x && p.x <= box.max.x && p.z >= box.min.z && p.z <= box.max.z);
}

// The owner of a filed element, for messages: a snake's part or a food item.
std::string Who(const GridElement* e, const Snake* owner) {
    // A null owner stands for food: CheckOwnership records food elements that way.
    const std::string& name = e->gameObject()->name;
    return owner != nullptr ? "snake " + SnakeName(owner) + " part \"" + name + "\""
                            : "food \"" + name + "\"";
}

double Mib(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

// ------------------------------------------------------------------------------ the checks

std::string SoakChecker::Check(bool endOfFrame) {
    // The lists hold raw pointers, so they are rebuilt on each call and not carried over a step in
    // which objects may have been destroyed.
    CollectScene();
    // Ownership first: it proves every filed pointer live before anything reads through one.
    std::string problem = CheckOwnership(endOfFrame);
    // The claims above already imply it; it stays for its own wording of what is wrong.
    if (problem.empty() && !endOfFrame) problem = Match::Of(engine_).grid.CheckInvariant();
    // Each check runs only if the ones before found nothing, and leans on that: CheckFood follows
    // the food elements without a null test because CheckOwnership has already refused destroyed
    // ones, and CheckWalls reads the filed_ list it built.
    if (problem.empty()) problem = CheckFood();
    if (problem.empty()) problem = CheckSnakeRegistry();
    if (problem.empty()) problem = CheckBots(endOfFrame);
    if (problem.empty()) problem = CheckWalls(endOfFrame);
    return problem;
}

void SoakChecker::CollectScene() {
    // What engine.FindObjectsOfType<Snake>(true) and <BotsManager>(true) return, in one walk
    // and by type name: a dynamic_cast of every component twice a step would dominate the soak.
    snakes_.clear();
    managers_.clear();
    // A depth-first walk with its own stack in place of recursion. Objects are visited whether
    // active or not, and the resulting order carries no meaning.
    stack_.assign(engine_.roots().begin(), engine_.roots().end());
    while (!stack_.empty()) {
        const GameObject* g = stack_.back();
        stack_.pop_back();
        for (const auto& c : g->components()) {
            // The name must match exactly; that match is what makes the static_cast below valid.
            const std::string_view type = c->TypeName();
            if (type == Snake::kTypeName)
                snakes_.push_back(static_cast<Snake*>(c.get()));
            else if (type == BotsManager::kTypeName)
                managers_.push_back(static_cast<BotsManager*>(c.get()));
        }
        for (const Transform* child : g->transform().children()) stack_.push_back(child->gameObject());
    }
}

// Proves that owned elements and grid slots pair up one to one. It collects what snakes and food
// own, numbers the grid's slots, lets each owned element claim one, and then looks for slots left
// over. Only once that holds does it compare filed positions with live ones.
std::string SoakChecker::CheckOwnership(bool endOfFrame) {
    const Match& match = Match::Of(engine_);
    const CellGrid& grid = match.grid;
    // Owners hold their elements through Refs, which read as none once the object is gone.
    owned_.clear();
    for (const Snake* s : snakes_) {
        for (size_t i = 0; i < s->gridElements.size(); ++i) {
            const GridElement* e = s->gridElements[i].get();
            // This applies to a dying snake too: it may have withdrawn its parts from the grid,
            // but while it is in the scene its list may not name destroyed ones.
            if (e == nullptr)
                return "snake " + SnakeName(s) + ": grid element " + std::to_string(i) + " is destroyed";
            owned_.emplace_back(e, s);
        }
    }
    const auto& foodElements = FoodRegistry::Of(engine_).gridElements;
    for (size_t i = 0; i < foodElements.size(); ++i) {
        const GridElement* e = foodElements[i].get();
        if (e == nullptr) return "FoodGridElements[" + std::to_string(i) + "] is destroyed";
        owned_.emplace_back(e, nullptr);
    }

    // The grid holds raw pointers, which must not be read through before they are known to be
    // live. So number its slots cell by cell and let every owned element claim the slot it says
    // it is filed in; a slot nobody claims holds a dead or stray pointer.
    const CellIndex size = grid.gridSize();
    // A negative size counts as zero, which leaves no cells and a slotBase_ with the single entry
    // 0.
    const size_t cells = static_cast<size_t>(std::max(0, size.x)) * static_cast<size_t>(std::max(0, size.z));
    slotBase_.resize(cells + 1);
    size_t total = 0;
    for (int32_t x = 0; x < size.x; ++x)
        for (int32_t z = 0; z < size.z; ++z) {
            // Running totals, one per cell. In a 2 by 2 grid whose cells hold 3, 0, 2 and 1
            // elements the bases are 0, 3, 3, 5 and the closing entry is 6, so index 1 in cell (1,
            // 0) is slot 3 + 1 = 4.
            slotBase_[static_cast<size_t>(x) * static_cast<size_t>(size.z) + static_cast<size_t>(z)] = total;
            total += grid.CellList(x, z).size();
        }
    slotBase_[cells] = total;
    // The grid's own counter is compared with the lists before the claims, so a drifted count is
    // reported as such and not as a stray element.
    if (total != grid.FiledCount())
        return "the cells hold " + std::to_string(total) + " elements but " +
               std::to_string(grid.FiledCount()) + " were counted in";
    claims_.assign(total, 0);
    filed_.clear();
    for (size_t k = 0; k < owned_.size(); ++k) {
        const auto [e, s] = owned_[k];
        // The cell comes from the position the element was filed with, not from where its
        // transform stands now; the two are compared further down.
        const CellIndex c = grid.CellOf(e->worldPosition);
        const CellGrid::Entries list = grid.CellList(c.x, c.z);
        const int id = e->idInGridList;
        // The index is tested for range before use, and the grid's pointer is compared by address
        // only, never followed, so a stale entry does no harm here. The element itself is live,
        // having come from a Ref.
        if (id >= 0 && static_cast<size_t>(id) < list.size() && list[static_cast<size_t>(id)] == e) {
            const size_t slot =
                slotBase_[static_cast<size_t>(c.x) * static_cast<size_t>(size.z) + static_cast<size_t>(c.z)] +
                static_cast<size_t>(id);
            // An element listed by two owners reads the same position and index both times, so its
            // second claim lands on the slot it already took.
            if (claims_[slot] != 0) return Who(e, s) + " is owned twice (by snakes or the food field)";
            // Stored one higher than the index in owned_, so that 0 can mean "unclaimed" even for
            // the first element.
            claims_[slot] = k + 1;
            filed_.push_back({e, s});
            continue;
        }
        // A dying snake's parts may already be out; anything else must be filed where it says.
        if (s != nullptr && (s->dead() || s->gameObject()->isDestroyRequested())) continue;
        // What reaches this point has no slot and no excuse. The two messages separate an element
        // that left the grid's area from one whose cell or index is out of date.
        if (grid.IsCellOutside(c.x, c.z))
            return Who(e, s) + " stands outside the grid at " + Xz(e->worldPosition) +
                   ", so nothing can touch it";
        std::ostringstream msg;
        msg << Who(e, s) << " is not filed at its worldPosition " << Xz(e->worldPosition) << " (cell (" << c.x
            << ", " << c.z << "), idInGridList " << id << ")";
        return msg.str();
    }
    // Each entry of filed_ took a different slot, so a smaller count than total means at least one
    // slot is unclaimed. The message names only its cell and index, because the pointer in it may
    // be dead.
    if (filed_.size() != total) {
        const auto hole = std::find(claims_.begin(), claims_.end(), size_t{0});
        const size_t slot = static_cast<size_t>(hole - claims_.begin());
        // Finds the last cell whose base is not above the slot. With bases 0, 3, 3, 5, 6 and slot
        // 3, upper_bound stops at entry 3, and one less gives cell 2; the empty cell 1, with the
        // same base, is passed over. Cell 2 with a depth of 2 is then (1, 0).
        const size_t cell = static_cast<size_t>(std::upper_bound(slotBase_.begin(), slotBase_.end(), slot) -
                                                slotBase_.begin()) -
                            1;
        return Cell(static_cast<int32_t>(cell / static_cast<size_t>(size.z)),
                    static_cast<int32_t>(cell % static_cast<size_t>(size.z)), slot - slotBase_[cell]) +
               ": a filed element belongs to no live snake and no registered food (destroyed, or never "
               "withdrawn, "
               "or filed a second time)";
    }

    for (const Filed& f : filed_) {
        // Within a frame an object may be marked for destruction and still be filed; after the
        // flush it must have left the grid.
        if (endOfFrame && f.element->gameObject()->isDestroyRequested())
            return Who(f.element, f.owner) + " is still filed after the frame's destruction flush";
        // Parts of a dead snake are excused from the comparison with their live position, as is
        // everything when checkFiledPositions is off.
        if (!checkFiledPositions || (f.owner != nullptr && f.owner->dead())) continue;
        const Vec3 live = f.element->transform()->position();
        if (std::abs(live.x - f.element->worldPosition.x) > 1e-3f ||
            std::abs(live.z - f.element->worldPosition.z) > 1e-3f)
            return Who(f.element, f.owner) + " is filed at " + Xz(f.element->worldPosition) +
                   " but stands at " + Xz(live);
    }
    return {};
}

// The quick path of CheckFood, which must first have found the list sizes equal and the registered
// items alive, since elements is indexed by the position in existing. False is not a failure; it
// only means the slower matching has to decide.
bool SoakChecker::FoodListsInStep() const {
    // The food field appends an item to every list it belongs to and erases it from each in
    // place, so the lists run in registration order. When they do, one pass proves each item is
    // listed once in each: the grid elements are distinct (each claimed its own grid slot).
    const FoodRegistry& food = FoodRegistry::Of(engine_);
    const auto& existing = food.existing;
    const auto& statics = food.staticPositions;
    const auto& dynamics = food.dynamicTransforms;
    const auto& elements = food.gridElements;
    // One cursor per kind. For items A static, B moving, C static, the static list must read A, C
    // and the moving list B, with the cursors ending at 2 and 1.
    size_t si = 0, di = 0;
    for (size_t i = 0; i < existing.size(); ++i) {
        const Food* f = existing[i].get();
        if (elements[i]->gameObject() != f->gameObject()) return false;
        if (f->Static) {
            if (si >= statics.size() || statics[si].item.get() != f) return false;
            const Vec3 stands = f->transform()->position();
            // Compared exactly, with no tolerance: the recorded position of a static item has to
            // be the very one it stands at.
            if (statics[si].position.x != stands.x || statics[si].position.z != stands.z) return false;
            ++si;
        } else {
            if (di >= dynamics.size() || dynamics[di].get() != f->transform()) return false;
            ++di;
        }
    }
    // The cursors need no final test. They add up to the number of items, neither passes the end
    // of its list, and the two sizes add up to the same number, so both lists are used up.
    return true;
}

std::string SoakChecker::CheckFood() {
    const FoodRegistry& food = FoodRegistry::Of(engine_);
    const auto& existing = food.existing;
    const auto& statics = food.staticPositions;
    const auto& dynamics = food.dynamicTransforms;
    const auto& elements = food.gridElements;
    // Every item is either static or moving and has one grid element: 5 items might be 3 static
    // and 2 moving, with 5 elements. The matching below depends on these sums.
    if (statics.size() + dynamics.size() != existing.size() || elements.size() != existing.size()) {
        return "food registries disagree: ExistingFoods " + std::to_string(existing.size()) +
               ", StaticFoodPositions " + std::to_string(statics.size()) + " + DynamicFoodTransforms " +
               std::to_string(dynamics.size()) + ", FoodGridElements " + std::to_string(elements.size());
    }
    // Has to come before FoodListsInStep and the sorting, which follow these Refs without testing
    // them.
    for (size_t i = 0; i < existing.size(); ++i)
        if (!existing[i]) return "ExistingFoods[" + std::to_string(i) + "] is destroyed";
    if (FoodListsInStep()) return {};

    // The lists are not in one order: match them item by item.
    foodObjects_.clear();
    // Pairs of object and item, sorted by the object's address, so that foodOf can find an item by
    // binary search for each list entry.
    for (const Ref<Food>& item : existing) foodObjects_.emplace_back(item->gameObject(), item.get());
    std::sort(foodObjects_.begin(), foodObjects_.end());
    auto twice = std::adjacent_find(foodObjects_.begin(), foodObjects_.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != foodObjects_.end()) return "ExistingFoods lists \"" + twice->first->name + "\" twice";
    // Gives null for an object that is not registered. The search compares only the object, so the
    // null item in the key plays no part.
    auto foodOf = [this](const GameObject* g) -> const Food* {
        auto it = std::lower_bound(foodObjects_.begin(), foodObjects_.end(),
                                   std::make_pair(g, static_cast<const Food*>(nullptr)),
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
        return it != foodObjects_.end() && it->first == g ? it->second : nullptr;
    };

    // With the counts equal, the static and moving lists naming distinct registered items,
    // each in the list its kind belongs to, means each item is listed exactly once.
    sorted_.clear();
    for (size_t i = 0; i < statics.size(); ++i) {
        const Food* f = statics[i].item.get();
        auto at = [i] { return "StaticFoodPositions[" + std::to_string(i) + "]"; };
        if (f == nullptr) return at() + " is destroyed";
        if (foodOf(f->gameObject()) != f || !f->Static)
            return at() + " (\"" + f->gameObject()->name + "\") is not a registered static item";
        const Vec3 stands = f->transform()->position();
        if (statics[i].position.x != stands.x || statics[i].position.z != stands.z)
            return at() + " holds " + Xz(statics[i].position) + " but the item stands at " + Xz(stands);
        sorted_.push_back(f);
    }
    for (size_t i = 0; i < dynamics.size(); ++i) {
        const Transform* t = dynamics[i].get();
        auto at = [i] { return "DynamicFoodTransforms[" + std::to_string(i) + "]"; };
        if (t == nullptr) return at() + " is destroyed";
        const Food* f = foodOf(t->gameObject());
        if (f == nullptr || f->Static)
            return at() + " (\"" + t->gameObject()->name + "\") is not a registered moving item";
        sorted_.push_back(f);
    }
    std::sort(sorted_.begin(), sorted_.end());
    // An item entered twice passes the tests of single entries above; it shows only here, as two
    // equal neighbours after sorting.
    if (auto it = std::adjacent_find(sorted_.begin(), sorted_.end()); it != sorted_.end())
        return "food \"" + static_cast<const Food*>(*it)->gameObject()->name +
               "\" is listed twice in StaticFoodPositions and DynamicFoodTransforms";

    sorted_.clear();
    for (size_t i = 0; i < elements.size(); ++i) {
        const GridElement* e = elements[i].get();  // alive: checked with the owners
        const Food* f = foodOf(e->gameObject());
        if (f == nullptr)
            return "FoodGridElements[" + std::to_string(i) + "] (\"" + e->gameObject()->name +
                   "\") is not the element of a registered item";
        // The item is recorded, not the element, so two different elements on one item also show
        // up as a duplicate.
        sorted_.push_back(f);
    }
    std::sort(sorted_.begin(), sorted_.end());
    if (auto it = std::adjacent_find(sorted_.begin(), sorted_.end()); it != sorted_.end())
        return "FoodGridElements lists food \"" + static_cast<const Food*>(*it)->gameObject()->name +
               "\" twice";
    return {};
}

// Compares the registry and the scene in both directions. Sorting snakes_ in place is fine, as no
// later check depends on its order.
std::string SoakChecker::CheckSnakeRegistry() {
    const std::vector<Snake*>& registry = SnakeRegistry::Of(engine_).snakes();
    std::sort(snakes_.begin(), snakes_.end());
    sorted_.assign(registry.begin(), registry.end());
    std::sort(sorted_.begin(), sorted_.end());
    // Registry entries are compared by address until this loop has found each among the scene's
    // live snakes; only then may the message below read a name through one.
    for (size_t i = 0; i < registry.size(); ++i)
        if (!std::binary_search(snakes_.begin(), snakes_.end(), registry[i]))
            return "the snake registry's entry " + std::to_string(i) + " is not a snake in the scene";
    if (auto it = std::adjacent_find(sorted_.begin(), sorted_.end()); it != sorted_.end())
        return "the snake registry lists " + SnakeName(static_cast<const Snake*>(*it)) + " twice";
    for (const Snake* s : snakes_)
        if (!std::binary_search(sorted_.begin(), sorted_.end(), static_cast<const void*>(s)))
            return "snake " + SnakeName(s) + " is in the scene but not in the snake registry";
    return {};
}

std::string SoakChecker::CheckBots(bool endOfFrame) {
    const std::vector<Bot*>& bots = LiveBots::Of(engine_).Bots;
    if (managers_.size() > 1) return "the scene has " + std::to_string(managers_.size()) + " bot managers";
    if (managers_.empty()) {
        if (!bots.empty())
            return std::to_string(bots.size()) + " bots are listed but the scene has no bot manager";
        return {};
    }
    sorted_.assign(bots.begin(), bots.end());
    std::sort(sorted_.begin(), sorted_.end());
    if (auto it = std::adjacent_find(sorted_.begin(), sorted_.end()); it != sorted_.end())
        return "Bots lists \"" + static_cast<const Bot*>(*it)->gameObject()->name + "\" twice";
    int32_t alive = 0;
    for (const Bot* b : bots) {
        const Snake* s = b->snakeInstance.get();
        // A bot without a snake is not dying on that account; that case is judged separately at
        // the end of the frame.
        const bool dying = b->gameObject()->isDestroyRequested() || (s != nullptr && s->dead());
        if (endOfFrame) {
            if (dying) return "bot \"" + b->gameObject()->name + "\" is still listed after its snake died";
            // A bot that has not started yet may still lack its snake, so only started ones are
            // held to this.
            if (b->isStarted() && !b->HasSnake())
                return "bot \"" + b->gameObject()->name + "\" has started but has no snake";
        }
        // Dying bots may stay listed within a step but do not count. With 10 needed, 11 listed and
        // one of them dying passes there, while at the end of the frame the dying one is itself a
        // failure.
        if (!dying) ++alive;
    }
    const int32_t needed = managers_[0]->neededBotsCount;
    if (alive != needed) {
        return std::to_string(alive) + " bots alive (" + std::to_string(bots.size()) +
               " listed) but neededBotsCount is " + std::to_string(needed);
    }
    return {};
}

bool SoakChecker::WallBox(Bounds& box) {
    return Match::Of(engine_).arena.Inner(box);
}

std::string SoakChecker::CheckWalls(bool endOfFrame) {
    Bounds box;
    // Without an inner box there is nothing to compare with, so the check passes.
    if (!WallBox(box)) return {};
    for (const Filed& f : filed_) {
        const GridElement* e = f.element;
        if (!Outside(box, e->worldPosition)) continue;
        const Snake* s = f.owner;
        // A head that has just reached a wall dies in the same step; its parts leave at the flush.
        if (!endOfFrame && (e->gameObject()->isDestroyRequested() || (s != nullptr && s->dead()))) continue;
        std::ostringstream msg;
        msg << Who(e, s) << " is filed at " << Xz(e->worldPosition) << ", outside the walls' inner box x ["
            << box.min.x << ", " << box.max.x << "], z [" << box.min.z << ", " << box.max.z << "]";
        return msg.str();
    }
    return {};
}

// ------------------------------------------------------------------------------- the soak

MemorySample SampleMemory() {
    // A figure that cannot be obtained keeps its default: the heap without glibc, the resident
    // size where /proc cannot be read.
    MemorySample m;
#if defined(__GLIBC__)
    // Freed pages the allocator still holds are no growth of the game's own.
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that glibc maps separately are not part of uordblks, so hblkhd is added to get
    // the bytes in use.
    m.heap = info.uordblks + info.hblkhd;
#endif
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    // The second number in statm is the resident size in pages: 25600 pages of 4096 bytes are 100
    // MiB.
    if (statm >> pages >> resident) m.resident = resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return m;
}

// Returns 0 when nothing was found, kExitInvariantBroken at the first failed check, or
// kExitMemoryGrowth when memory grew past the limit. A stop signal ends the run early but still
// leads to the summary and the memory comparison.
int RunSoak(const Options& o) {
    using Clock = std::chrono::steady_clock;
    constexpr double kBaselineSeconds = 600.0;  // memory is compared from the first match after this
    constexpr double kReportSeconds = 600.0;
    constexpr double kMaxGrowth = 0.05;

    // The soak must not touch the player's own progress: without --data-dir its settings stay
    // in memory.
    const std::filesystem::path dataDir = o.dataDir;

    // Every scene load logs the same lines: show each once and count the rest.
    std::map<std::string, long> logCounts;
    long logLines = 0;
    // Declared after logCounts and logLines and so destroyed before them; the log hook refers to
    // both, and a line logged during teardown must still find them.
    Session session(o, dataDir);
    Engine& engine = session.engine();
    engine.log = [&](const std::string& line) {
        ++logLines;
        // The limit keeps the map from growing through a long run. Once it holds 1000 lines,
        // further lines are neither shown nor counted one by one, only added to logLines.
        if (logCounts.size() < 1000 && logCounts[line]++ == 0) std::fprintf(stderr, "%s\n", line.c_str());
    };

    HostDriver host(session);
    Autopilot pilot(engine);
    host.beforeFrame = [&] { pilot.BeforeFrame(); };
    SoakChecker checker(engine);
    BotDeathCount botDeaths(engine);
    std::string failure;
    bool failedAtFrameEnd = false;
    engine.beforeFixedStep = [&] { botDeaths.Follow(); };
    engine.afterFixedStep = [&] {
        // The first message is kept: a frame may run more fixed steps after a failure, and their
        // findings would only hide the cause.
        if (failure.empty()) failure = checker.CheckStep();
    };

    const float dt = engine.time().fixedDeltaTime;
    // The half rounds to the nearest frame, as the division may land just under a whole number: 60
    // s at a step of 0.02 s has to give 3000, not 2999. Game time below is counted as frames times
    // dt.
    const long frames = static_cast<long>(o.seconds / dt + 0.5f);
    // At least 1, because it is the divisor of the remainder taken in the loop.
    const long reportEvery = std::max(1L, static_cast<long>(kReportSeconds / dt + 0.5));
    // Mid-match the footprint follows the snakes' lengths and the corpse food on the field, by
    // more than the growth allowed. So memory is compared between two freshly loaded scenes: the
    // first after the baseline time and the last of the run.
    MemorySample baseline, last;
    double baselineAt = 0, lastAt = 0;
    const auto start = Clock::now();
    auto wall = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    std::printf("coil soak: %.0f s of game time, seed %llu, checks after every fixed step and frame\n",
                static_cast<double>(o.seconds), o.seed);
    std::fflush(stdout);
    long frame = 0;
    while (frame < frames && failure.empty() && stop::Requested() == 0) {
        // Read before the step, so that a higher count afterwards shows the autopilot retried
        // during this frame.
        const int retries = pilot.retries();
        host.Step();
        ++frame;
        // Skipped if a fixed step has already failed, which also leaves failedAtFrameEnd false, so
        // the report says "inside" the frame.
        if (failure.empty()) {
            failure = checker.CheckFrame();
            failedAtFrameEnd = !failure.empty();
        }
        const double game = static_cast<double>(frame) * dt;
        if (pilot.retries() != retries && game >= kBaselineSeconds) {  // the retry reloaded the scene
            // Each reload past the baseline time overwrites last, while baseline keeps the first
            // such sample; a resident size of 0 marks it as not yet taken.
            last = SampleMemory();
            lastAt = game;
            if (baseline.resident == 0) {
                baseline = last;
                baselineAt = game;
            }
        }
        // The last frame prints no progress line, as the summary follows at once.
        if (frame % reportEvery == 0 && frame < frames) {
            const MemorySample m = SampleMemory();
            std::printf(
                "soak: %6.0f s game time, %7.1f s wall (%.0fx), %d matches, %ld bot deaths, resident %.1f "
                "MiB, "
                "heap %.1f MiB\n",
                game, wall(), game / std::max(1e-9, wall()), pilot.runsStarted(), botDeaths.count(),
                Mib(m.resident), Mib(m.heap));
            std::fflush(stdout);
        }
    }
    // The hooks refer to failure, checker and botDeaths, which are destroyed before the session,
    // so they are taken off the engine first.
    engine.afterFixedStep = nullptr;
    engine.beforeFixedStep = nullptr;
    const double game = static_cast<double>(frame) * dt;

    if (!failure.empty()) {
        // Standard output is buffered apart from stderr; flushing it first keeps the progress
        // lines ahead of the failure.
        std::fflush(stdout);
        std::fprintf(
            stderr,
            "coil soak: FAILED at fixed step %lld (%s of frame %ld, %.2f s game time, match %d, seed %llu): "
            "%s\n",
            engine.time().fixedStepCount, failedAtFrameEnd ? "end" : "inside", frame, game,
            pilot.runsStarted(), o.seed, failure.c_str());
        return kExitInvariantBroken;
    }

    const MemorySample end = SampleMemory();
    const double seconds = wall();
    std::printf("soak: %.0f s of game time in %.1f s wall (%.0fx real time), %lld fixed steps checked\n",
                game, seconds, game / std::max(1e-9, seconds), engine.time().fixedStepCount);
    std::printf(
        "soak: %d matches, %d retries, %ld bot deaths; engine log: %ld lines, %zu distinct (repeats not "
        "shown)\n",
        pilot.runsStarted(), pilot.retries(), botDeaths.count(), logLines, logCounts.size());
    int rc = 0;
    // With no reload after the baseline time, or just one, there is no second sample to compare,
    // and the run passes on its checks alone.
    if (baseline.resident == 0 || lastAt <= baselineAt) {
        std::printf(
            "memory: resident %.1f MiB, heap in use %.1f MiB at the end; growth is checked from the second "
            "match loaded after %.0f s of game time on\n",
            Mib(end.resident), Mib(end.heap), kBaselineSeconds);
    } else {
        // Converted before subtracting, since unsigned sizes would wrap if memory shrank. From 200
        // MiB to 208 MiB is 0.04 and passes; to 212 MiB is 0.06 and fails. Only the resident size
        // decides; the heap figures are printed for information.
        const double growth = (static_cast<double>(last.resident) - static_cast<double>(baseline.resident)) /
                              static_cast<double>(baseline.resident);
        std::printf(
            "memory: resident %.1f MiB at the match loaded at %.0f s, %.1f MiB at the one at %.0f s: %+.2f%% "
            "(limit +%.0f%%); heap in use %.1f -> %.1f MiB; at the end %.1f MiB resident\n",
            Mib(baseline.resident), baselineAt, Mib(last.resident), lastAt, 100.0 * growth,
            100.0 * kMaxGrowth, Mib(baseline.heap), Mib(last.heap), Mib(end.resident));
        if (growth > kMaxGrowth) {
            std::fflush(stdout);
            std::fprintf(
                stderr,
                "coil soak: FAILED: resident memory grew by %.2f%% between matches at %.0f s and %.0f s\n",
                100.0 * growth, baselineAt, lastAt);
            rc = kExitMemoryGrowth;
        }
    }
    if (rc == 0) std::printf("soak: ok\n");
    std::fflush(stdout);
    return rc;
}

}  // namespace coil
