// Sections: helpers · obstacles anywhere · stages · hub and interface · entry points
#include "game/content_validator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "camera/camera_controller.h"
#include "cat/cat_fluid_controller.h"
#include "cat/collision_controller.h"
#include "game/define_set.h"
#include "game/game_controller.h"
#include "input/touch_controller.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/box_collider.h"
#include "platform/render/particle_effect.h"
#include "platform/type_registry.h"
#include "stage/dish_food.h"
#include "stage/dish_food_controller.h"
#include "stage/egg_shell_controller.h"
#include "stage/floor_controller.h"
#include "stage/flying_pan.h"
#include "stage/obstacle.h"
#include "stage/shrink_gate.h"
#include "stage/stage_item_food.h"
#include "stage/stage_slider.h"
#include "ui/ui_controller.h"

namespace pourpaw::ContentValidator {

using namespace engine;
using Tags = DefineSet::Tags;
using ObstacleType = Obstacle::ObstacleType;

// --- helpers ----------------------------------------------------------------------------------

namespace {

// One row ties a tag to the type expected with it; the name is used in messages.
struct Kind {
    const char* tag;
    ObstacleType type;
    const char* name;
};
// In the order in which the stage build tests the tags.
constexpr Kind kKinds[] = {
    {Tags::ITEM01, ObstacleType::Item01, "Item01"},
    {Tags::ADD_CUBE, ObstacleType::AddCube, "AddCube"},
    {Tags::REDUCE_CUBE, ObstacleType::ReduceCube, "ReduceCube"},
    {Tags::GOAL_CUBE, ObstacleType::Goal, "Goal"},
    {Tags::FLOOR_END_CUBE, ObstacleType::FloorGoal, "FloorGoal"},
    {Tags::FALL_TRIGGER_CUBE, ObstacleType::FallTrigger, "FallTrigger"},
    {Tags::FALL_CUBE, ObstacleType::Fall, "Fall"},
};
// Bounds the food types to 0 … 5 and sets the least length of the interface's food picture list.
constexpr int kFoodTypeCount = 6;

// Null means that the object carries none of the seven obstacle tags.
const Kind* KindOfTag(const GameObject* go) {
    for (const Kind& k : kKinds)
        if (go->CompareTag(k.tag)) return &k;
    return nullptr;
}

// Null means a type value outside the table, which content can hold because the field is a plain
// number underneath.
const Kind* KindOfType(ObstacleType t) {
    for (const Kind& k : kKinds)
        if (k.type == t) return &k;
    return nullptr;
}

// Direct children alone, in their order under the parent; VisitTree adds the depth.
std::vector<GameObject*> ChildrenOf(const GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* c : go->transform()->children()) out.push_back(c->gameObject());
    return out;
}

// Visits the parent before its children, depth first. The callable is taken by reference, so one
// named lambda with its captured state serves the whole walk.
template <class F>
void VisitTree(GameObject* go, F& fn) {
    fn(go);
    for (GameObject* c : ChildrenOf(go)) VisitTree(c, fn);
}

// Collects the findings of one scene in the order the checks make them, errors apart from
// warnings. A line reads "scene: /Root/Child: rule", with "(scene)" in place of the path when no
// object is given.
class Report {
  public:
    explicit Report(std::string scene) : _scene(std::move(scene)) {}
    void Add(const GameObject* at, const std::string& rule) { _found.errors.push_back(Line(at, rule)); }
    void Warn(const GameObject* at, const std::string& rule) { _found.warnings.push_back(Line(at, rule)); }
    // Moves the findings out, so this is the last call on a report.
    Findings Take() { return std::move(_found); }

  private:
    std::string Line(const GameObject* at, const std::string& rule) const {
        return _scene + ": " + (at ? PathOf(at) : std::string("(scene)")) + ": " + rule;
    }
    std::string _scene;
    Findings _found;
};

// A registered field read back; a renamed field is itself reported, so that the validator
// never silently stops checking a rule.
template <class F>
const F* ReadField(const Component& c, const char* field, const char* type, Report& report) {
    // Null here means that the field could not be read, which is different from a pointer field
    // that reads as null; callers with pointer fields test both levels.
    const F* v = FieldValue<F>(c, field);
    if (!v) report.Add(c.gameObject(), std::string("the content check cannot read ") + type + "." + field);
    return v;
}

template <class T>
void RequireNoNullEntries(const std::vector<T*>& list, const GameObject* owner, const std::string& field,
                          Report& report) {
    // An empty list passes, so callers that need entries check the size themselves. The index in
    // the message counts from 0.
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) report.Add(owner, field + " element " + std::to_string(i) + " is not set");
}

std::string Quoted(const char* s) {
    return std::string("\"") + s + "\"";
}

}  // namespace

std::string PathOf(const GameObject* go) {
    std::string path;
    // Climbs from the object to its root and puts each name in front, so a block under a floor
    // becomes "/Stage/Floor/Block".
    for (const Transform* t = go->transform(); t; t = t->parent()) path = "/" + t->gameObject()->name + path;
    return path;
}

// --- obstacles anywhere -----------------------------------------------------------------------

namespace {

// `dispatched`: the scene has a contact dispatcher, which fails on a tagged block without
// an Obstacle (other scenes may use the tags for plain triggers).
void CheckObstacleObject(GameObject* go, bool dispatched, Report& report) {
    // The tag and the type are looked up separately because content can set them apart; the checks
    // below compare the two.
    const Kind* byTag = KindOfTag(go);
    const Obstacle* obstacle = go->GetComponent<Obstacle>();
    if (byTag && !obstacle && dispatched) {
        report.Add(
            go, "tagged " + Quoted(byTag->tag) + " but has no Obstacle component (a contact with it fails)");
        return;
    }
    // Also reached by a tagged object without an Obstacle in a scene that has no dispatcher, where
    // that is no error.
    if (!obstacle) return;
    // The dispatcher goes by the type and ignores one it does not know: the game plays on.
    const Kind* byType = KindOfType(obstacle->type);
    if (!byType) {
        report.Warn(go, "Obstacle type " + std::to_string(static_cast<int>(obstacle->type)) +
                            " is no kind (0 … 6); a contact with it does nothing");
        return;
    }
    // A warning rather than an error, since the enter event is chosen by the type and not by the
    // tag.
    if (!go->CompareTag(byType->tag))
        report.Warn(go, std::string("Obstacle type ") + byType->name + " needs the tag " + Quoted(byType->tag) +
                            ", the object is tagged \"" + go->tag + "\" (it acts as its type says)");
    // The enter event of a food item looks this component up and throws when it is absent, so the
    // gap is reported at load instead of during play.
    if (byType->type == ObstacleType::Item01 && !go->GetComponent<StageItemFood>())
        report.Add(go, "a food item needs a StageItemFood component");
}

void CheckDishFood(GameObject* go, Report& report) {
    const DishFood* food = go->GetComponent<DishFood>();
    if (!food) return;
    // Compared as a number because the stored value may lie outside the enum's named foods.
    int t = static_cast<int>(food->_foodType);
    if (t < 0 || t >= kFoodTypeCount)
        report.Add(go, "DishFood _foodType " + std::to_string(t) + " is no food (0 … 5)");
}

// --- stages -----------------------------------------------------------------------------------

struct ReadObstacle {
    GameObject* go;
    const Obstacle* obstacle;
    int floor;  // 1-based
};

// What ReadStage gathers from one stage for the rule checks. Floor number n is element n - 1 of
// floors, and itemCount goes by the obstacle type, not by the tag.
struct StageInfo {
    int number = 0;
    GameObject* root = nullptr;
    std::vector<GameObject*> floors;
    std::vector<ReadObstacle> obstacles;
    int itemCount = 0;
};

// Reads a stage the way the stage build does: floors are the root's "Floor" children; start
// markers the "StartFloor" children of a floor's "StartFloor" containers; obstacles the
// tagged children of a floor's "Obstacle" groups.
StageInfo ReadStage(int number, GameObject* root, Report& report) {
    StageInfo s;
    s.number = number;
    s.root = root;
    const std::string stage = "stage " + std::to_string(number);
    // Zero doubles as "no marker found yet", the same reading the stage build uses, so a marker at
    // the origin needs the flag below to be told apart from a missing one.
    Vector3 start = Vector3::zero();
    bool markerAtOrigin = false;
    // Blocks found where the stage build looks; the walk at the end compares the rest of the tree
    // against this set.
    std::set<const GameObject*> read;
    for (GameObject* floor : ChildrenOf(root)) {
        if (!floor->CompareTag(Tags::FLOOR)) continue;
        s.floors.push_back(floor);
        // Counted after the push, so the first floor gets number 1. Children without the floor tag
        // do not use up a number.
        const int floorNumber = static_cast<int>(s.floors.size());
        for (GameObject* group : ChildrenOf(floor)) {
            // Once a marker away from the origin is found, later containers on this or lower
            // floors are passed over.
            if (group->CompareTag(Tags::START_FLOOR) && start == Vector3::zero()) {
                for (GameObject* marker : ChildrenOf(group)) {
                    if (!marker->CompareTag(Tags::START_FLOOR)) continue;
                    // The loop does not stop at a marker, so the last one in the container wins.
                    start = marker->transform()->position();
                    if (start == Vector3::zero()) markerAtOrigin = true;
                }
            } else if (group->CompareTag(Tags::OBSTACLE)) {
                for (GameObject* block : ChildrenOf(group)) {
                    if (!KindOfTag(block)) continue;
                    // Recorded before the component test, so a tagged block without an Obstacle is
                    // not also warned about as unread.
                    read.insert(block);
                    if (const Obstacle* o = block->GetComponent<Obstacle>()) {
                        s.obstacles.push_back({block, o, floorNumber});
                        if (o->type == ObstacleType::Item01) ++s.itemCount;
                    }
                }
            }
        }
    }
    if (s.floors.empty()) report.Add(root, stage + " has no floor 1 (no child tagged \"Floor\")");
    // One message at most: a marker at the origin is named as such, and a stage without floors
    // gets the floor error alone.
    if (start == Vector3::zero()) {
        if (markerAtOrigin)
            report.Add(
                root,
                stage + "'s start marker lies at the world origin, which the stage build reads as none");
        else if (!s.floors.empty())
            report.Add(
                root,
                stage +
                    " has no start marker (a \"StartFloor\" child of a \"StartFloor\" container on a floor)");
    }
    // The root is left out because it is the stage itself, not a block in it.
    auto unread = [&](GameObject* go) {
        if (go != root && KindOfTag(go) && !read.count(go))
            report.Warn(go, "a " + Quoted(go->tag.c_str()) +
                               " block that the stage build never reads (it must be a child of a floor's "
                               "\"Obstacle\" group)");
    };
    // Walks the whole depth, so blocks nested too deep or placed outside an "Obstacle" group are
    // found.
    VisitTree(root, unread);
    return s;
}

// A negative dishFoods or fallPositions means the count is unknown, and the rule that needs it is
// skipped. Zero is a real count, and then no number fits.
void CheckStageRules(const StageInfo& s, int dishFoods, int fallPositions, Report& report) {
    const int lastFloor = static_cast<int>(s.floors.size());
    // Maps a number to the first block that used it; a second emplace fails, and the message then
    // names the earlier block.
    std::map<int, const GameObject*> itemNumbers;
    // One element more than there are floors, so 1-based floor numbers index it directly: 3 floors
    // give elements 0 … 3, with 0 unused.
    std::vector<bool> floorHasEnd(static_cast<size_t>(lastFloor) + 1, false);
    bool goal = false;
    for (const ReadObstacle& r : s.obstacles) {
        switch (r.obstacle->type) {
            case ObstacleType::Item01: {
                const int n = r.obstacle->number;
                // The range ends at the stage's own item count, so with duplicates refused as well
                // the numbers must be exactly 1 … count. Three items numbered 1, 2, 2 bring one
                // error, for the repeat. The chain gives a block one message at most.
                if (n < 1 || n > s.itemCount)
                    report.Add(r.go, "food item number " + std::to_string(n) + " is outside 1 … " +
                                         std::to_string(s.itemCount) + " (the stage's food items)");
                else if (dishFoods >= 0 && n > dishFoods)
                    report.Add(r.go, "food item number " + std::to_string(n) + " has no food in stage " +
                                         std::to_string(s.number) + "'s dish pattern (" +
                                         std::to_string(dishFoods) + " foods)");
                else if (!itemNumbers.emplace(n, r.go).second)
                    report.Add(r.go, "food item number " + std::to_string(n) + " is used twice in stage " +
                                         std::to_string(s.number) + " (also " + PathOf(itemNumbers[n]) + ")");
                break;
            }
            case ObstacleType::Fall: {
                const int n = r.obstacle->number;
                // Fall numbers count from 1, so with 4 positions 0 and 5 are both refused.
                if (fallPositions >= 0 && (n < 1 || n > fallPositions))
                    report.Add(r.go, "fall number " + std::to_string(n) +
                                         " is outside the fall positions (1 … " +
                                         std::to_string(fallPositions) + ")");
                break;
            }
            case ObstacleType::FloorGoal:
                if (r.floor == lastFloor)
                    report.Add(r.go, "a floor end on the stage's last floor (floor " +
                                         std::to_string(lastFloor) + ") leads to no floor");
                // Set for the last floor too, which does no harm because the loop below stops
                // before it.
                floorHasEnd[static_cast<size_t>(r.floor)] = true;
                break;
            case ObstacleType::Goal:
                goal = true;
                break;
            // Grow, shrink and fall trigger blocks have no rule here; triggers and shrink blocks
            // are looked at by the checks that follow.
            default:
                break;
        }
    }
    // Runs to the floor before the last: with 3 floors, floors 1 and 2 need an end. The goal is
    // asked for once per stage, on whichever floor it stands.
    for (int f = 1; f < lastFloor; ++f)
        if (!floorHasEnd[static_cast<size_t>(f)])
            report.Add(s.floors[static_cast<size_t>(f - 1)],
                       "floor " + std::to_string(f) + " has no floor end, so the cat cannot go on to floor " +
                           std::to_string(f + 1));
    if (lastFloor > 0 && !goal) report.Add(s.root, "stage " + std::to_string(s.number) + " has no goal");
}

// A fall gap's block must reach from below the gap to 0.5 under the floor's edge: a cat that
// slides slowly off the edge drips down the floor's side, and a block that starts only beyond
// the gap leaves it resting in the gap for seconds. Heights are not compared (the block lies
// well below its floor).
void CheckFallGaps(const StageInfo& s, Report& report) {
    constexpr float kUnderEdge = 0.5f;
    // Moves the world point into the box's own space, so a rotated or scaled block is judged
    // correctly by its local half size. Points on the border count as covered.
    auto covers = [](const BoxCollider& box, Vector3 world) {
        const Vector3 p = box.transform()->InverseTransformPoint(world);
        const Vector3 half = box.size * 0.5f;
        return std::fabs(p.x) <= half.x && std::fabs(p.z) <= half.z;
    };
    for (const ReadObstacle& trigger : s.obstacles) {
        if (trigger.obstacle->type != ObstacleType::FallTrigger) continue;
        const BoxCollider* gap = trigger.go->GetComponent<BoxCollider>();
        // A trigger without a box has no thin side to measure, so this rule does not apply to it.
        if (!gap) continue;
        // The gap's thin side points across the wall; inward is the way to the floor's middle.
        const Transform* t = gap->transform();
        // A gap of size (0.2, 1, 3) is thinnest along x, so its local x axis is taken in world
        // space; equal sides also choose x.
        Vector3 across = t->TransformDirection(gap->size.x <= gap->size.z ? Vector3::right() : Vector3::forward());
        const Vector3 at = t->position();
        const Vector3 middle = s.floors[static_cast<size_t>(trigger.floor - 1)]->transform()->position();
        // The axis may point either way, and a negative dot product means it points outward. A gap
        // at x = 5 with the floor's middle at 0 and across = (1, 0, 0) gives -5, so it is flipped
        // and the second point lies at x = 4.5.
        if (Vector3::Dot(across, middle - at) < 0) across = across * -1.0f;
        const Vector3 under = at + across * kUnderEdge;
        bool reached = false;
        for (const ReadObstacle& fall : s.obstacles) {
            // Blocks on other floors are ignored even if they happen to lie under the gap, because
            // heights are not compared.
            if (fall.obstacle->type != ObstacleType::Fall || fall.floor != trigger.floor) continue;
            const BoxCollider* box = fall.go->GetComponent<BoxCollider>();
            // One block has to cover both points; two blocks that cover one each do not pass.
            reached = reached || (box && covers(*box, at) && covers(*box, under));
        }
        if (!reached)
            report.Add(trigger.go, "no fall block on floor " + std::to_string(trigger.floor) +
                                       " reaches from below this fall gap to 0.5 under the floor's edge "
                                       "(a cat sliding slowly off the edge would rest in the gap)");
    }
}

// The cat's body width at a size (solver scale), from the scene's own cat: its blob's width
// across the floor. 0 when the hub has no cat to read.
float BodyWidth(const GameObject* hub, float scale) {
    const CatFluidController* cat = hub->GetComponent<CatFluidController>();
    // Null when the field cannot be read, while the pointer it leads to may be null as well, so
    // both are tested next.
    const auto* actor = cat ? FieldValue<FluidActor*>(*cat, "_actor") : nullptr;
    if (!actor || !*actor) return 0;
    // The blob size is taken as a half extent and the wider of its two floor directions counts:
    // sizes 0.5 and 0.4 at scale 2 give a width of 2.
    return 2.0f * std::max((*actor)->blobSize.x, (*actor)->blobSize.z) * scale;
}

// Two decimals for messages. The comparisons use the full values, so a message can show two
// numbers that look equal.
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// A solid box of the floor (not the gate's own posts) standing in the gate's gap, or null: the
// gap's middle line is sampled against every box.
const GameObject* WallInGap(const ShrinkGate& gate, GameObject* floor) {
    const Transform* g = gate.transform();
    for (BoxCollider* box : floor->GetComponentsInChildren<BoxCollider>(true)) {
        // Triggers do not stop the cat, and boxes under the gate's own transform are its posts,
        // which stand at the gap's ends by design.
        if (box->isTrigger || box->transform()->IsChildOf(g)) continue;
        const Vector3 half = box->size * 0.5f;
        for (int i = 0; i <= 4; ++i) {
            // Five points across the inner nine tenths of the opening: for an opening of 2 they
            // lie at -0.9, -0.45, 0, 0.45 and 0.9. The margin keeps a wall that ends at a post
            // from counting as in the gap.
            const float x = gate.opening * (static_cast<float>(i) / 4.0f - 0.5f) * 0.9f;
            const Vector3 p = box->transform()->InverseTransformPoint(g->TransformPoint({x, 0, 0}));
            // Strict, unlike the fall gap test: a point that just touches a box's face is still
            // free.
            if (std::fabs(p.x) < half.x && std::fabs(p.y) < half.y && std::fabs(p.z) < half.z)
                return box->gameObject();
        }
    }
    return nullptr;
}

// The stage's own pieces: sliding blocks run straight along a floor axis; a shrink gate's gap
// is clear, stops the cat at full size and passes it at its pass size, which a shrink block on
// its floor or above can bring it down to.
void CheckStagePieces(const StageInfo& s, const GameObject* hub, Report& report) {
    using Setting = DefineSet::Setting;
    // Zero stands for no shrink block in the stage, which works because floor numbers start at 1.
    int firstShrinkFloor = 0;
    for (const ReadObstacle& r : s.obstacles)
        if (r.obstacle->type == ObstacleType::ReduceCube && (firstShrinkFloor == 0 || r.floor < firstShrinkFloor))
            firstShrinkFloor = r.floor;
    // The same for all gates of the stage; it is 0 when the cat cannot be read, and the width
    // rules are then skipped.
    const float fullWidth = BodyWidth(hub, Setting::catMaxScale);
    for (size_t f = 0; f < s.floors.size(); ++f) {
        const int floor = static_cast<int>(f) + 1;
        for (StageSlider* slider : s.floors[f]->GetComponentsInChildren<StageSlider>(true)) {
            GameObject* go = slider->gameObject();
            const Vector3 t = slider->travel;
            // Exactly one of the two may be non-zero, so (2, 0, 0) passes while (2, 0, 1) and a
            // zero travel are both reported.
            const bool alongX = t.x != 0 && t.z == 0, alongZ = t.z != 0 && t.x == 0;
            if (!slider->block()) report.Add(go, "a sliding block needs its _block, the part that moves");
            if (t.y != 0 || !(alongX || alongZ))
                report.Add(go, "a sliding block runs along x or z of its floor; travel is (" + Number(t.x) + ", " +
                                   Number(t.y) + ", " + Number(t.z) + ")");
            // Written as a negation so that a NaN period is reported along with zero and negative
            // ones.
            if (!(slider->period > 0))
                report.Add(go, "a sliding block needs a period above 0 s (it is " + Number(slider->period) + ")");
        }
        for (ShrinkGate* gate : s.floors[f]->GetComponentsInChildren<ShrinkGate>(true)) {
            GameObject* go = gate->gameObject();
            if (!gate->postLeft() || !gate->postRight()) report.Add(go, "a shrink gate needs both its posts");
            if (const GameObject* wall = WallInGap(*gate, s.floors[f]))
                report.Add(go, "a shrink gate's opening is blocked by " + PathOf(wall) +
                                   " (walls beside a gate end at its posts)");
            const float pass = gate->passScale;
            // The full size itself is refused, since a gate that needs no shrinking is pointless.
            // The later rules measure the cat at this size, so a bad value ends the checks for
            // this gate.
            if (!(pass >= Setting::catMinScale && pass < Setting::catMaxScale)) {
                report.Add(go, "a shrink gate's passScale " + Number(pass) + " is no size the cat shrinks to (" +
                                   Number(Setting::catMinScale) + " … below " + Number(Setting::catMaxScale) + ")");
                continue;
            }
            // The cat moves from lower to higher floor numbers, so a gate on floor 2 is served by
            // a shrink block on floor 1 or 2 but not by one on floor 3.
            if (firstShrinkFloor == 0 || firstShrinkFloor > floor)
                report.Add(go, "a shrink gate on floor " + std::to_string(floor) +
                                   " with no shrink block on that floor or above: the cat never passes it");
            if (fullWidth <= 0) continue;
            // A valid opening lies from passFrom to stopAt, both ends included. If the pass size
            // is too close to the full size, passFrom can exceed stopAt and no opening satisfies
            // both rules.
            const float stopAt = ShrinkGate::STOP_SHARE * fullWidth;
            const float passFrom = ShrinkGate::PASS_SHARE * BodyWidth(hub, pass);
            if (gate->opening > stopAt)
                report.Add(go, "a shrink gate's opening " + Number(gate->opening) +
                                   " lets the cat through at full size (at most " + Number(stopAt) + ": " +
                                   Number(ShrinkGate::STOP_SHARE) + " of its " + Number(fullWidth) + " width)");
            if (gate->opening < passFrom)
                report.Add(go, "a shrink gate's opening " + Number(gate->opening) + " stops the cat at size " +
                                   Number(pass) + " too (at least " + Number(passFrom) + ": " +
                                   Number(ShrinkGate::PASS_SHARE) + " of its width there)");
        }
    }
}

// Counts direct children that carry a DishFood; foods nested deeper are not included.
int DishFoodCount(const GameObject* pattern) {
    int n = 0;
    for (GameObject* c : ChildrenOf(pattern))
        if (c->GetComponent<DishFood>()) ++n;
    return n;
}

// --- hub and interface ------------------------------------------------------------------------

template <class T>
void RequireSibling(const GameObject* hub, const char* name, Report& report) {
    // Looks on the hub object itself, so a component on a child does not satisfy the rule.
    if (!hub->GetComponent<T>())
        report.Add(hub, std::string("GameController needs a ") + name + " on the same object");
}

// Returns the number of fall positions, or -1 when the list cannot be read.
int CheckGameController(const GameController& gc, Report& report) {
    const GameObject* hub = gc.gameObject();
    RequireSibling<UIController>(hub, "UIController", report);
    RequireSibling<TouchController>(hub, "TouchController", report);
    RequireSibling<FloorController>(hub, "FloorController", report);
    RequireSibling<CatFluidController>(hub, "CatFluidController", report);
    RequireSibling<CameraController>(hub, "CameraController", report);
    RequireSibling<EggShellController>(hub, "EggShellController", report);
    RequireSibling<DishFoodController>(hub, "DishFoodController", report);
    RequireSibling<CollisionController>(hub, "CollisionController", report);
    // A null pan means the field was unreadable and is already reported; a null *pan means the
    // reference was left empty in the scene.
    if (const auto* pan = ReadField<FlyingPan*>(gc, "_panScript", "GameController", report); pan && !*pan)
        report.Add(hub, "GameController._panScript is not set (the frying pan)");
    if (const auto* effects =
            ReadField<std::vector<ParticleEffect*>>(gc, "_particleSuccessList", "GameController", report))
        RequireNoNullEntries(*effects, hub, "GameController._particleSuccessList", report);
    const auto* falls =
        ReadField<std::vector<GameObject*>>(gc, "_fallPositionList", "GameController", report);
    // Minus one keeps an unreadable list apart from an empty one, which returns 0 and makes the
    // stage check refuse its fall numbers.
    if (!falls) return -1;
    RequireNoNullEntries(*falls, hub, "GameController._fallPositionList", report);
    // Empty entries are included, as they hold a position in the numbering and are reported on
    // their own.
    return static_cast<int>(falls->size());
}

// The largest demands over all stages, each with the stage it comes from so that the message can
// name it. CheckGame fills it before CheckInterface compares the lists with it.
struct StageNeeds {
    int stages = 0;
    int maxItems = 0, maxItemsStage = 0;
    int maxFoods = 0, maxFoodsStage = 0;
};

void CheckInterface(const UIController& ui, const StageNeeds& need, Report& report) {
    const GameObject* at = ui.gameObject();
    const std::pair<const GameObject*, const char*> required[] = {
        {ui.imageBreakFast, "imageBreakFast"},   {ui.imageDay, "imageDay"},
        {ui.foodCounterBack, "foodCounterBack"}, {ui.fryingPanMessage, "fryingPanMessage"},
        {ui.OopesMessage, "OopesMessage"},       {ui.buttonNext, "buttonNext"},
        {ui.buttonRetry, "buttonRetry"},         {ui.finishMessage, "finishMessage"},
    };
    // Paired with their names so that one loop can report whichever reference is missing.
    for (const auto& [ref, name] : required)
        if (!ref) report.Add(at, std::string("UIController.") + name + " is not set");
    if (!ui.imageDayNum) report.Add(at, "UIController.imageDayNum is not set");
    RequireNoNullEntries(ui.generalUIs, at, "UIController.generalUIs", report);
    RequireNoNullEntries(ui.foodSlotList, at, "UIController.foodSlotList", report);
    RequireNoNullEntries(ui.foodCheckList, at, "UIController.foodCheckList", report);
    RequireNoNullEntries(ui.resultList, at, "UIController.resultList", report);
    RequireNoNullEntries(ui.resultSlotList, at, "UIController.resultSlotList", report);
    auto count = [](size_t n) { return std::to_string(n); };
    // Optional, but when given one empty star behind each star.
    if (!ui.resultSlotList.empty() && ui.resultSlotList.size() != ui.resultList.size())
        report.Add(at, "UIController.resultSlotList holds " + count(ui.resultSlotList.size()) +
                           " empty stars; resultList holds " + count(ui.resultList.size()) + " stars");
    // One star more than the food items: a stage with 3 items needs 4.
    if (static_cast<int>(ui.resultList.size()) < need.maxItems + 1)
        report.Add(at, "UIController.resultList holds " + count(ui.resultList.size()) + " stars; stage " +
                           std::to_string(need.maxItemsStage) + " with " + std::to_string(need.maxItems) +
                           " food items shows " + std::to_string(need.maxItems + 1));
    // Slots and check marks are measured against the fullest dish, not against the food items
    // lying in the stage.
    if (static_cast<int>(ui.foodSlotList.size()) < need.maxFoods)
        report.Add(at, "UIController.foodSlotList holds " + count(ui.foodSlotList.size()) + " slots; stage " +
                           std::to_string(need.maxFoodsStage) + "'s dish has " +
                           std::to_string(need.maxFoods) + " foods");
    if (static_cast<int>(ui.foodCheckList.size()) < need.maxFoods)
        report.Add(at, "UIController.foodCheckList holds " + count(ui.foodCheckList.size()) +
                           " check marks; stage " + std::to_string(need.maxFoodsStage) + "'s dish has " +
                           std::to_string(need.maxFoods) + " foods");
    // One picture per food type, so the need is fixed and does not depend on which foods the
    // stages use.
    if (static_cast<int>(ui.foodSpriteList.size()) < kFoodTypeCount)
        report.Add(at, "UIController.foodSpriteList holds " + count(ui.foodSpriteList.size()) +
                           " pictures; every food (6) needs one");
    // The stage number itself is the index, so element 0 comes on top: 5 stages need 6 sprites.
    if (need.stages > 0 && static_cast<int>(ui.spriteNumber.size()) < need.stages + 1)
        report.Add(at, "UIController.spriteNumber holds " + count(ui.spriteNumber.size()) +
                           " number sprites; the title of stage " + std::to_string(need.stages) +
                           " needs element " + std::to_string(need.stages));
}

// One floor controller with the hub components beside it.
void CheckGame(const FloorController& fc, Report& report) {
    GameObject* hub = fc.gameObject();
    const auto* stageList = ReadField<std::vector<GameObject*>>(fc, "_StageList", "FloorController", report);
    // ReadField has reported the failure, and without the stage list there is nothing further to
    // check here.
    if (!stageList) return;
    if (stageList->empty()) report.Add(hub, "FloorController._StageList holds no stage");
    RequireNoNullEntries(*stageList, hub, "FloorController._StageList", report);

    // Stays at -1 without a GameController, which turns the fall number rule off.
    int fallPositions = -1;
    if (const GameController* gc = hub->GetComponent<GameController>())
        fallPositions = CheckGameController(*gc, report);

    // Stays null when the dish controller is absent or its list cannot be read; the dish counts
    // are then unknown.
    const std::vector<GameObject*>* patterns = nullptr;
    if (const DishFoodController* dish = hub->GetComponent<DishFoodController>()) {
        patterns =
            ReadField<std::vector<GameObject*>>(*dish, "_dishPatternList", "DishFoodController", report);
        if (patterns) {
            RequireNoNullEntries(*patterns, hub, "DishFoodController._dishPatternList", report);
            // Patterns pair with stages by position, so a surplus of patterns is accepted and a
            // shortage is not.
            if (patterns->size() < stageList->size())
                report.Add(hub, "DishFoodController._dishPatternList holds " +
                                    std::to_string(patterns->size()) + " dish patterns for " +
                                    std::to_string(stageList->size()) + " stages");
        }
    }

    StageNeeds need;
    need.stages = static_cast<int>(stageList->size());
    for (size_t i = 0; i < stageList->size(); ++i) {
        GameObject* root = (*stageList)[i];
        // The empty entry was reported above; skipping it here leaves the numbers of the later
        // stages unchanged.
        if (!root) continue;
        const int number = static_cast<int>(i) + 1;
        StageInfo s = ReadStage(number, root, report);
        // Unknown until a pattern is found at the same position as the stage, so a missing pattern
        // does not also bring an error for each food item.
        int dishFoods = -1;
        if (patterns && i < patterns->size() && (*patterns)[i]) dishFoods = DishFoodCount((*patterns)[i]);
        CheckStageRules(s, dishFoods, fallPositions, report);
        CheckFallGaps(s, report);
        CheckStagePieces(s, hub, report);
        // Strict, so among stages with equal demands the first is the one named.
        if (s.itemCount > need.maxItems) need.maxItems = s.itemCount, need.maxItemsStage = number;
        if (dishFoods > need.maxFoods) need.maxFoods = dishFoods, need.maxFoodsStage = number;
    }
    // Comes last because it needs the maxima of all stages.
    if (const UIController* ui = hub->GetComponent<UIController>()) CheckInterface(*ui, need, report);
}

}  // namespace

// --- entry points -----------------------------------------------------------------------------

Findings Inspect(const std::string& sceneName, const std::vector<GameObject*>& roots) {
    // Walks the scene twice. Whether a tagged block without an Obstacle is an error depends on a
    // dispatcher that may sit anywhere, so the first walk has to finish before the second judges
    // an object.
    Report report(sceneName);
    std::vector<const FloorController*> floorControllers;
    bool dispatched = false;
    auto findDispatcher = [&](GameObject* go) {
        dispatched = dispatched || go->GetComponent<CollisionController>();
    };
    for (GameObject* root : roots) VisitTree(root, findDispatcher);
    auto each = [&](GameObject* go) {
        CheckObstacleObject(go, dispatched, report);
        CheckDishFood(go, report);
        // Set aside and checked after the walk, so the findings on single objects come before
        // those on whole stages.
        if (const FloorController* fc = go->GetComponent<FloorController>()) floorControllers.push_back(fc);
    };
    for (GameObject* root : roots) VisitTree(root, each);
    for (const FloorController* fc : floorControllers) CheckGame(*fc, report);
    return report.Take();
}

// Drops the warnings; use Inspect to get both lists.
std::vector<std::string> FindViolations(const std::string& sceneName, const std::vector<GameObject*>& roots) {
    return Inspect(sceneName, roots).errors;
}

void Check(const std::string& sceneName, const std::vector<GameObject*>& roots) {
    Findings found = Inspect(sceneName, roots);
    // Logged before the errors are looked at, so warnings still appear when the scene is then
    // refused.
    for (const std::string& line : found.warnings) Debug::LogWarning("warning: " + line);
    const std::vector<std::string>& lines = found.errors;
    if (lines.empty()) return;
    // One error stays on a single line, "bad scene content: …"; three give "3 content errors:"
    // with an indented line for each, so a scene's faults can be mended in one go.
    std::string message = lines.size() == 1 ? std::string("bad scene content: ")
                                            : std::to_string(lines.size()) + " content errors:";
    for (const std::string& line : lines) message += (lines.size() == 1 ? "" : "\n  ") + line;
    throw SceneLoadError(message);
}

namespace {
// The initializer registers the check when the program's static objects are set up, so no other
// code has to call it. The variable exists for that side effect and is not read, hence the
// attribute.
[[maybe_unused]] const bool g_registered = Engine::RegisterGlobalSceneCheck(&Check);
}

}  // namespace pourpaw::ContentValidator
