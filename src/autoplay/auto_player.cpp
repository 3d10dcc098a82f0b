// Sections: set-up · the game's phases · steering · the finger and the buttons
#include "autoplay/auto_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "autoplay/auto_play_waypoint.h"
#include "cat/cat_fluid_controller.h"
#include "game/define_set.h"
#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/floor_controller.h"
#include "stage/obstacle.h"
#include "ui/all_cleared_card.h"
#include "ui/pause_menu.h"
#include "ui/qo_toggle.h"
#include "ui/ui_controller.h"

namespace pourpaw {

using namespace engine;
using ObstacleType = Obstacle::ObstacleType;

ENGINE_REGISTER_COMPONENT(AutoPlayer)

void AutoPlayer::Describe(TypeBuilder<AutoPlayer>& t) {
    t.Field("gyroMode", &AutoPlayer::gyroMode)
        .Field("fallOnStage", &AutoPlayer::fallOnStage)
        .Field("stuckSeconds", &AutoPlayer::stuckSeconds)
        .Field("gain", &AutoPlayer::gain)
        .Field("damping", &AutoPlayer::damping)
        .Field("dragFraction", &AutoPlayer::dragFraction)
        .Field("foodGiveUpSeconds", &AutoPlayer::foodGiveUpSeconds)
        .Field("pressByEvent", &AutoPlayer::pressByEvent)
        .Field("randomSeconds", &AutoPlayer::randomSeconds)
        .Field("randomSeed", &AutoPlayer::randomSeed)
        .Field("continueAfterSeconds", &AutoPlayer::continueAfterSeconds)
        .Field("leavesPersonsPause", &AutoPlayer::leavesPersonsPause);
}

namespace {

constexpr float kTiltLimit = FloorController::TILT_LIMIT;
constexpr float kTiltDeadBand = 0.75f;  // degrees: closer than this to the wanted tilt, let go
constexpr float kSinkingSpeed = 0.3f;   // units per second down: the body is still dropping
constexpr double kDropSettle = 1.0;     // seconds on a new floor before a body at rest counts as landed
constexpr float kExitSlowDistance = 2.5f;
constexpr float kExitTilt = 7.0f;
constexpr float kFallRunOut = 2.0f;  // how far beyond a fall trigger the cat is sent
constexpr float kFloorDepthToWidth = 1.5f;  // floors are 12 deep and 8 wide
constexpr float kStickTilt = 10.0f, kRestingSpeed = 0.4f, kCloseEnough = 0.4f;
constexpr double kRockAfter = 3.0, kRockPeriod = 3.0, kRockBack = 1.0;  // seconds

// The lines the player tries in turn after failed attempts at a stage (stuck, or a fall it
// did not mean): another lean, another braking, another tilt limit and the waypoints passed a
// little to one side, so that one body caught in one place is not steered into it again.
struct Line {
    float gain, damping, tiltLimit, sideways;
};
constexpr Line kLines[] = {
    {1.0f, 1.0f, kTiltLimit, 0.0f},
    {0.7f, 1.4f, 11.0f, 0.35f},
    {1.3f, 0.8f, 13.0f, -0.35f},
    {0.55f, 1.7f, 9.0f, 0.0f},
};

bool Visible(const GameObject* go) { return go && go->activeInHierarchy(); }

float Signed(float angle) { return angle > 180 ? angle - 360 : angle; }

float PlaneDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A point on a floor, in the floor's own coordinates: "(x, z)".
std::string PlanePoint(Vector3 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.z);
    return buf;
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

// The pause menu that holds the game, if any.
const PauseMenu* PausedMenu() {
    for (const auto& go : Engine::Get().objects())
        if (const PauseMenu* m = go->GetComponent<PauseMenu>(); m && m->isPaused()) return m;
    return nullptr;
}

}  // namespace

// --- set-up -----------------------------------------------------------------------------------

// The game scene's hub, found again after every scene change.
bool AutoPlayer::FindGame() {
    if (GameController* gc = _gc.get(); gc && gc->gameObject()->activeInHierarchy()) return true;
    _gc = nullptr;
    for (const auto& go : Engine::Get().objects()) {
        if (!go->activeInHierarchy()) continue;
        if (GameController* gc = go->GetComponent<GameController>()) {
            _fc = go->GetComponent<FloorController>();
            _ui = go->GetComponent<UIController>();
            _cat = go->GetComponent<CatFluidController>();
            if (!_fc || !_ui || !_cat) return false;
            _gc = gc;
            _stage = 0;
            _attemptPending = true;
            BuildRoutes();
            return true;
        }
    }
    return false;
}

// Every waypoint of the scene, grouped by stage and floor and sorted by visiting order.
void AutoPlayer::BuildRoutes() {
    _routes.clear();
    const auto* stages = FieldValue<std::vector<GameObject*>>(*_fc, "_StageList");
    auto place = [&](AutoPlayWaypoint* wp) -> std::pair<int, int> {
        if (wp->stage > 0) return {wp->stage, wp->floor};
        if (!stages) return {0, 0};
        for (const Transform* t = wp->transform(); t && t->parent(); t = t->parent()) {
            if (!t->gameObject()->CompareTag(DefineSet::Tags::FLOOR)) continue;
            const GameObject* root = t->parent()->gameObject();
            for (size_t s = 0; s < stages->size(); ++s) {
                if ((*stages)[s] != root) continue;
                int floor = 0;
                for (const Transform* c : root->transform()->children()) {
                    if (c->gameObject()->CompareTag(DefineSet::Tags::FLOOR)) ++floor;
                    if (c == t) return {static_cast<int>(s) + 1, floor};
                }
            }
        }
        return {0, 0};
    };
    for (const auto& go : Engine::Get().objects()) {
        AutoPlayWaypoint* wp = go->GetComponent<AutoPlayWaypoint>();
        if (!wp) continue;
        // Plain variables, not a structured binding: the lambda below captures them.
        auto where = place(wp);
        int stage = where.first, floor = where.second;
        if (stage <= 0 || floor <= 0) {
            Debug::LogError("[AutoPlay] waypoint " + go->name + " belongs to no stage floor; ignored");
            continue;
        }
        auto it = std::find_if(_routes.begin(), _routes.end(),
                               [&](const Route& r) { return r.stage == stage && r.floor == floor; });
        if (it == _routes.end()) it = _routes.insert(_routes.end(), Route{stage, floor, {}});
        it->points.push_back(wp);
    }
    for (Route& r : _routes)
        std::stable_sort(r.points.begin(), r.points.end(),
                         [](const AutoPlayWaypoint* a, const AutoPlayWaypoint* b) { return a->order < b->order; });
}

// --- the game's phases ------------------------------------------------------------------------

void AutoPlayer::OnUpdate() {
    if (Engine::Get().paused()) {
        WhilePaused();
        return;
    }
    _pausedFor = 0;
    _continueTap = false;
    _pressedByEvent = false;
    _pauseSeen = false;
    if (!FindGame()) {
        ReleaseFinger();
        return;
    }
    if (randomSeconds > 0 && _randomStart < 0) {
        _randomStart = Engine::Get().time().sinceStart;
        _randomPlayer = RandomPlayer(static_cast<std::uint64_t>(randomSeed));
    }
    if (StepTap()) return;
    if (InRandomPhase()) PlayRandomly();
    else PlayNormally();
}

bool AutoPlayer::InRandomPhase() const {
    return _randomStart >= 0 && Engine::Get().time().sinceStart - _randomStart < randomSeconds;
}

void AutoPlayer::PlayNormally() {
    TrackAttempt();

    if (Visible(_ui->buttonRetry)) {
        if (!_fallRecorded) {
            _fallRecorded = true;
            ++_falls;
            if (!_falling) ++_failures;
            Debug::Log("[AutoPlay] stage " + std::to_string(_stage) + ": fell off, retry");
        }
        Press(_ui->buttonRetry);
        _attemptPending = true;
        return;
    }
    if (Visible(_ui->buttonNext)) {
        RecordResult();
        Press(_ui->buttonNext);
        return;
    }
    // After the last stage the card that says every stage is cleared goes on in Next's place.
    if (_ui->allClearedCard && Visible(_ui->allClearedCard->goOnButton)) {
        RecordResult();
        Press(_ui->allClearedCard->goOnButton);
        return;
    }
    // Into the wanted tilt mode through the gyro toggle's visible button.
    if (gyroMode == _fc->swipeEnable() && _ui->buttonGyro) {
        if (const QoToggle* toggle = _ui->buttonGyro->GetComponent<QoToggle>(); toggle && Visible(_ui->buttonGyro)) {
            const Button* b = toggle->isOn ? toggle->buttonOn : toggle->buttonOff;
            if (b && Visible(b->gameObject())) {
                Press(b->gameObject());
                return;
            }
        }
    }
    if (_fc->moveEnabled()) Steer();
    else Idle();
}

// The random player's frame: a press of any control shown, at random moments, else the
// current segment.
void AutoPlayer::PlayRandomly() {
    TrackAttempt();
    const double now = Engine::Get().time().sinceStart;
    if (PressRandomControl(Time::deltaTime())) return;
    using Kind = RandomPlayer::Segment::Kind;
    const RandomPlayer::Segment& segment = _randomPlayer.Current(now);
    if (segment.until != _segmentUntil) {
        _segmentUntil = segment.until;
        // Steering picks up afresh: time spent on random input is no lack of progress.
        _progressTime = now;
        _bestDistance = 1e9f;
    }
    switch (segment.kind) {
        case Kind::Steer: PlayNormally(); break;
        case Kind::Swipe: HoldFinger(segment.horizontal, segment.vertical); break;
        case Kind::Tilt:
            ReleaseFinger();
            WriteGravity(segment.roll, segment.pitch);
            break;
        case Kind::Wait: ReleaseFinger(); break;
    }
}

// A press of a random control shown, at random moments of `dt` seconds each.
bool AutoPlayer::PressRandomControl(float dt) {
    if (!_randomPlayer.PressNow(dt)) return false;
    const std::vector<GameObject*> controls = ShownControls();
    std::vector<std::string> names;
    for (const GameObject* c : controls) names.push_back(c->name);
    const int i = _randomPlayer.PickControl(Engine::Get().time().sinceStart, names);
    if (i < 0) return false;
    Press(controls[static_cast<size_t>(i)]);
    return true;
}

// Every button a person could press now: shown on an active canvas, interactable and on top
// where it is (not under the pause menu's backdrop). Quit is left out: it ends the run.
std::vector<GameObject*> AutoPlayer::ShownControls() const {
    std::vector<const GameObject*> quit;
    for (const auto& go : Engine::Get().objects())
        if (const PauseMenu* menu = go->GetComponent<PauseMenu>(); menu && menu->quitButton) quit.push_back(menu->quitButton);
    std::vector<GameObject*> out;
    Rect r;
    for (const auto& go : Engine::Get().objects()) {
        if (!go->activeInHierarchy()) continue;
        const Button* b = go->GetComponent<Button>();
        if (!b || !b->interactable || !Ui::ScreenRect(go.get(), r) || Ui::GroupAlpha(go.get()) <= 0) continue;
        if (Ui::ButtonAt(r.center()) != b || std::find(quit.begin(), quit.end(), go.get()) != quit.end()) continue;
        out.push_back(go.get());
    }
    return out;
}

// Everything holds while paused. The random player presses the menu's controls; after a
// moment a tap on Continue goes on (in a window, not on a pause a person made). A tap on the
// game begun before the pause waits for the game, but a tap already lifted (the one on the
// pause button itself) finishes, or Continue would never come.
void AutoPlayer::WhilePaused() {
    if (!_pauseSeen) {
        // A pause that begins with a press of this player's under way is its own; one a
        // person made is theirs to end.
        _pauseSeen = true;
        const bool own = _pressedByEvent || _tapStep >= 0;
        const PauseMenu* menu = PausedMenu();
        _pauseLeftToPerson =
            leavesPersonsPause && !own && menu && menu->pauseCause() == PauseMenu::PauseCause::Player;
    }
    if (_tapStep >= 0) {
        if (_continueTap || InRandomPhase() || _tapStep >= kTapLifted) StepTap();
        return;
    }
    _continueTap = false;
    if (_pauseLeftToPerson) return;
    const float dt = Engine::Get().time().unscaledDeltaTime;
    if (InRandomPhase() && PressRandomControl(dt)) return;
    _pausedFor += dt;
    if (continueAfterSeconds <= 0 || _pausedFor < continueAfterSeconds) return;
    const PauseMenu* menu = PausedMenu();
    if (!menu || !Visible(menu->continueButton)) return;
    _pausedFor = 0;
    _continueTap = true;
    Press(menu->continueButton);
}

// A new attempt begins with every new stage and after a retry or reset.
void AutoPlayer::TrackAttempt() {
    const int stage = _gc->NowStage();
    if (stage != _stage) {
        _stage = stage;
        _stageStart = Engine::Get().time().sinceStart;
        _attempts = 0;
        _fellOnPurpose = false;
        _failures = 0;
        _attemptPending = true;
    }
    if (_attemptPending && _fc->moveEnabled()) NewAttempt();
}

void AutoPlayer::NewAttempt() {
    _attemptPending = false;
    _resultRecorded = false;
    _fallRecorded = false;
    ++_attempts;
    _floor = 0;
    _skippedFood.clear();
    _foodTarget = nullptr;
    _falling = fallOnStage == _stage && !_fellOnPurpose;
    if (_falling) _fellOnPurpose = true;
    const int line = _failures % static_cast<int>(std::size(kLines));
    if (line > 0)
        Debug::Log("[AutoPlay] stage " + std::to_string(_stage) + ": attempt " + std::to_string(_attempts) +
                   " takes line " + std::to_string(line + 1));
    _line = line;
}

void AutoPlayer::RecordResult() {
    if (_resultRecorded) return;
    _resultRecorded = true;
    StageResult r;
    r.stage = _stage;
    for (bool got : _gc->stageItemGetList()) r.food += got ? 1 : 0;
    r.foodTotal = static_cast<int>(_gc->stageItemGetList().size());
    for (const GameObject* star : _ui->resultList) r.stars += Visible(star) ? 1 : 0;
    r.seconds = static_cast<float>(Engine::Get().time().sinceStart - _stageStart);
    r.attempts = std::max(1, _attempts);
    _results.push_back(r);
    Debug::Log("[AutoPlay] stage " + std::to_string(r.stage) + " cleared: " + std::to_string(r.food) + " of " +
               std::to_string(r.foodTotal) + " food, " + std::to_string(r.stars) + " stars, " + Seconds(r.seconds) +
               " s, " + std::to_string(r.attempts) + (r.attempts == 1 ? " attempt" : " attempts"));
}

void AutoPlayer::Idle() {
    ReleaseFinger();
    if (gyroMode) WriteGravity(0, 0);
}

// --- steering ---------------------------------------------------------------------------------

void AutoPlayer::CatState(Vector3& position, Vector3& velocity) const {
    FluidSolver* solver = _cat->solver();
    const Transform* space = solver->transform();
    const float s = space->lossyScale().x;
    const Vector4 c = _cat->GetCenterOfMass();
    position = space->position() + Vector3{c.x, c.y, c.z} * s;
    Vector3 v = Vector3::zero();
    const std::vector<int>& indices = _cat->actor()->solverIndices();
    for (int i : indices) {
        const Vector4 pv = solver->velocities()[static_cast<size_t>(i)];
        v = v + Vector3{pv.x, pv.y, pv.z};
    }
    velocity = indices.empty() ? v : v * (s / static_cast<float>(indices.size()));
}

Vector3 AutoPlayer::WaypointLocal(const AutoPlayWaypoint* wp, Transform* floor) const {
    const Transform* t = wp->transform();
    if (t->IsChildOf(floor)) return floor->InverseTransformPoint(t->position());
    // Authored against level floors: relative to the floor's place in its parent.
    const Vector3 inParent = floor->parent() ? floor->parent()->InverseTransformPoint(t->position()) : t->position();
    return inParent - floor->localPosition();
}

// The floor's fall block, when this attempt means to fall and the floor has one.
const Obstacle* AutoPlayer::FallHere(Transform* floor) const {
    if (!_falling) return nullptr;
    for (const Obstacle* o : _fc->obstacleList())
        if (o->type == ObstacleType::Fall && o->transform()->IsChildOf(floor)) return o;
    return nullptr;
}

// The floor's way down: its fall block when falling on purpose, else its end or the goal.
const Obstacle* AutoPlayer::FloorExit(Transform* floor) const {
    if (const Obstacle* fall = FallHere(floor)) return fall;
    for (const Obstacle* o : _fc->obstacleList()) {
        if (!o->transform()->IsChildOf(floor) || !o->gameObject()->activeSelf()) continue;
        if (o->type == ObstacleType::FloorGoal || o->type == ObstacleType::Goal) return o;
    }
    return nullptr;
}

const Obstacle* AutoPlayer::NearestFood(Transform* floor, Vector3 catLocal) const {
    if (FallHere(floor)) return nullptr;
    const std::vector<bool>& got = _gc->stageItemGetList();
    const Obstacle* best = nullptr;
    float bestDistance = 0;
    for (const Obstacle* o : _fc->obstacleList()) {
        if (o->type != ObstacleType::Item01 || !o->gameObject()->activeSelf() || !o->transform()->IsChildOf(floor))
            continue;
        const int n = o->number;
        if (n >= 1 && n <= static_cast<int>(got.size()) && got[static_cast<size_t>(n - 1)]) continue;
        if (std::find(_skippedFood.begin(), _skippedFood.end(), o) != _skippedFood.end()) continue;
        const float d = PlaneDistance(floor->InverseTransformPoint(o->transform()->position()), catLocal);
        if (!best || d < bestDistance) best = o, bestDistance = d;
    }
    return best;
}

bool AutoPlayer::CurrentTarget(Transform* floor, Vector3 catLocal, Vector3& target) {
    const Route* route = nullptr;
    for (const Route& r : _routes)
        if (r.stage == _stage && r.floor == _floor) route = &r;
    // A floor's waypoints split into the main route and the way off the course.
    const bool fallHere = FallHere(floor) && route &&
                          std::any_of(route->points.begin(), route->points.end(),
                                      [](const AutoPlayWaypoint* p) { return p->fallRoute; });
    auto usable = [fallHere](const AutoPlayWaypoint* wp) { return wp->fallRoute == fallHere; };
    if (route) {
        int index = 0;
        for (const AutoPlayWaypoint* wp : route->points) {
            if (!usable(wp)) continue;
            if (index++ < _targetIndex) continue;
            Vector3 p = WaypointLocal(wp, floor);
            p.x += kLines[_line].sideways;
            if (PlaneDistance(p, catLocal) < wp->radius) {
                // Held here until a sliding block is out of the way: waiting is no lack of progress.
                if (!wp->MayGoOn()) {
                    _progressTime = Engine::Get().time().sinceStart;
                    target = p;
                    return true;
                }
                ++_targetIndex;
                _progressTime = Engine::Get().time().sinceStart;
                _bestDistance = 1e9f;
                continue;
            }
            target = p;
            return true;
        }
    }
    // Without a route of its own the floor's food comes first, nearest first; an item not
    // reached within a while is given up (a wall may stand between).
    const double now = Engine::Get().time().sinceStart;
    if (!route) {
        const Obstacle* item = NearestFood(floor, catLocal);
        if (item != _foodTarget) {
            _foodTarget = item;
            _foodSince = now;
        } else if (item && now - _foodSince > foodGiveUpSeconds) {
            _skippedFood.push_back(item);
            _foodTarget = item = NearestFood(floor, catLocal);
            _foodSince = now;
        }
        if (item) {
            target = floor->InverseTransformPoint(item->transform()->position());
            return false;
        }
    }
    if (const Obstacle* exit = FloorExit(floor)) {
        target = floor->InverseTransformPoint(exit->transform()->position());
        // Off the course through the gap of the fall trigger, straight out past it.
        if (exit->type == ObstacleType::Fall) {
            for (const Obstacle* o : _fc->obstacleList()) {
                if (o->type != ObstacleType::FallTrigger || !o->transform()->IsChildOf(floor)) continue;
                // Straight through the wall it stands in: the side it lies nearest to.
                const Vector3 t = floor->InverseTransformPoint(o->transform()->position());
                const bool side = std::fabs(t.x) * kFloorDepthToWidth >= std::fabs(t.z);
                target = side ? Vector3{t.x + std::copysign(kFallRunOut, t.x), t.y, t.z}
                              : Vector3{t.x, t.y, t.z + std::copysign(kFallRunOut, t.z)};
                break;
            }
        }
        return false;
    }
    target = catLocal;
    return false;
}

void AutoPlayer::Steer() {
    const auto& floors = _fc->floorTransList();
    const int floorNumber = _gc->nowFloor();
    if (floorNumber < 1 || floorNumber > static_cast<int>(floors.size())) {
        Idle();
        return;
    }
    const double now = Engine::Get().time().sinceStart;
    if (floorNumber != _floor) {
        _floor = floorNumber;
        _floorSince = now;
        _targetIndex = 0;
        _progressTime = now;
        _bestDistance = 1e9f;
    }
    Transform* floor = floors[static_cast<size_t>(floorNumber - 1)];
    Vector3 catWorld, velWorld;
    CatState(catWorld, velWorld);
    const Vector3 cat = floor->InverseTransformPoint(catWorld);
    const Vector3 vel = floor->InverseTransformDirection(velWorld);
    // A cat dropping to this floor is left alone until it lands: tilting now would swing the
    // chute and the landing spot under it. A body that no longer sinks after a moment on the
    // floor has landed, however high its centre stands (on a ledge, piled into a corner).
    const bool dropping = cat.y > kLandedHeight && (vel.y < -kSinkingSpeed || now - _floorSince < kDropSettle);
    if (dropping) {
        Idle();
        return;
    }
    Vector3 target;
    const bool waypoint = CurrentTarget(floor, cat, target);

    const float distance = PlaneDistance(target, cat);
    if (distance < _bestDistance - 0.3f) {
        _bestDistance = distance;
        _progressTime = now;
    }
    if (now - _progressTime > stuckSeconds && Visible(_ui->buttonReset)) {
        ++_resets;
        ++_failures;
        Debug::Log("[AutoPlay] stage " + std::to_string(_stage) + ": stuck on floor " + std::to_string(floorNumber) +
                   " at " + PlanePoint(cat) + " short of " + (waypoint ? "waypoint " : "") + PlanePoint(target) +
                   ", reset");
        Press(_ui->buttonReset);
        _attemptPending = true;
        return;
    }

    // Tilt towards the target, braked by the body's own motion.
    const Line& line = kLines[_line];
    const float ax = gain * line.gain * (target.x - cat.x) - damping * line.damping * vel.x;
    const float az = gain * line.gain * (target.z - cat.z) - damping * line.damping * vel.z;
    // Near the floor's end the tilt stays gentle, so that the cat drops through the hole
    // instead of shooting over it onto the walls below.
    const bool nearExit = !waypoint && distance < kExitSlowDistance;
    const float limit = nearExit ? std::min(kExitTilt, line.tiltLimit) : line.tiltLimit;
    float roll = std::clamp(-ax, -limit, limit);   // about z: negative runs towards +x
    float pitch = std::clamp(az, -limit, limit);   // about x: positive runs towards +z
    // A resting body sticks to the floor below some tilt: short of the target, lean at
    // least that much towards it.
    const float tilt = std::hypot(roll, pitch);
    if (std::hypot(vel.x, vel.z) < kRestingSpeed && distance > kCloseEnough && tilt < kStickTilt && tilt > 0) {
        roll *= kStickTilt / tilt;
        pitch *= kStickTilt / tilt;
    }
    // A body caught on a wall top or in a corner does not come free by leaning away alone:
    // rock it back for a moment now and then.
    const double stalled = now - _progressTime;
    // Never over a floor's end: rocking there dips the body into its trigger again and again.
    if (!nearExit && stalled > kRockAfter && std::fmod(stalled, kRockPeriod) < kRockBack) {
        roll = -roll;
        pitch = -pitch;
    }
    if (gyroMode) {
        ReleaseFinger();
        WriteGravity(roll, pitch);
        return;
    }
    const Vector3 e = floor->localEulerAngles();
    const float z = Signed(e.z), x = Signed(e.x);
    const int horizontal = z > roll + kTiltDeadBand ? 1 : (z < roll - kTiltDeadBand ? -1 : 0);
    const int vertical = x < pitch - kTiltDeadBand ? 1 : (x > pitch + kTiltDeadBand ? -1 : 0);
    HoldFinger(horizontal, vertical);
}

// The gravity vector that makes the floors' gyro tilt aim at (pitch, 0, roll): the inverse
// of the floor controller's dead zone and gain.
Vector3 AutoPlayer::GravityForTilt(float roll, float pitch, float baseY) {
    const float dead = FloorController::GYRO_DEAD_ZONE;
    const float gainG = FloorController::GYRO_GAIN;
    float gx = 0, gy = baseY;
    if (roll < -1) gx = dead - roll / gainG;
    else if (roll > 1) gx = -dead - roll / gainG;
    if (pitch > 1) gy = baseY + dead + pitch / gainG;
    else if (pitch < -1) gy = baseY - dead + pitch / gainG;
    return {gx, gy, -std::sqrt(std::max(0.0f, 1 - gx * gx - gy * gy))};
}

void AutoPlayer::WriteGravity(float roll, float pitch) {
    _gravityOut = GravityForTilt(roll, pitch, _fc ? _fc->baseGyro().y : 0.0f);
    _gravityWritten = true;
}

// --- the finger and the buttons ---------------------------------------------------------------

// Taps a button where it is on the screen: lift the steering finger, touch down, lift.
void AutoPlayer::Press(GameObject* button) {
    Rect r;
    if (pressByEvent || !Ui::ScreenRect(button, r)) {
        ReleaseFinger();
        _pressedByEvent = true;
        if (Button* b = button->GetComponent<Button>()) b->onClick.Invoke();
        return;
    }
    _tapPos = r.center();
    _tapStep = 0;
    StepTap();
}

bool AutoPlayer::StepTap() {
    if (_tapStep < 0) return false;
    if (_fingerDown || _fingerEnding) {
        // A drag held through a pause is called off, not lifted: the menu came up under it,
        // and a finger lifted there would tap what it went down on.
        ReleaseFinger(Engine::Get().paused() ? TouchPhase::Canceled : TouchPhase::Ended);
        return true;
    }
    switch (_tapStep++) {
        case 0: WriteTouch(_tapPos, TouchPhase::Began); break;
        case 1: WriteTouch(_tapPos, TouchPhase::Stationary); break;
        case 2: WriteTouch(_tapPos, TouchPhase::Ended); break;
        default:
            ClearTouch();
            _tapStep = -1;
            return false;
    }
    return true;
}

void AutoPlayer::HoldFinger(int horizontal, int vertical) {
    if (!_fingerDown) {
        if (_fingerEnding) ClearTouch();
        _fingerEnding = false;
        _anchor = ChooseAnchor();
        _fingerPos = _anchor;
        _fingerDown = true;
        WriteTouch(_anchor, TouchPhase::Began);
        return;
    }
    const float d = dragFraction * static_cast<float>(Screen::width());
    const Vector2 p{_anchor.x + d * static_cast<float>(horizontal), _anchor.y + d * static_cast<float>(vertical)};
    const bool moved = p.x != _fingerPos.x || p.y != _fingerPos.y;
    _fingerPos = p;
    WriteTouch(p, moved ? TouchPhase::Moved : TouchPhase::Stationary);
}

void AutoPlayer::ReleaseFinger(TouchPhase lift) {
    if (_fingerDown) {
        _fingerDown = false;
        _fingerEnding = true;
        WriteTouch(_fingerPos, lift);
    } else if (_fingerEnding) {
        _fingerEnding = false;
        ClearTouch();
    }
}

void AutoPlayer::OnCreate() { Engine::Get().AddInputDevice(this); }
void AutoPlayer::OnDestroy() { Engine::Get().RemoveInputDevice(this); }

void AutoPlayer::WriteInput(InputState& input) {
    if (_touchWritten) input.touches = _touchOut;
    if (_gravityWritten) input.gravity = _gravityOut;
    _touchWritten = _gravityWritten = false;
}

void AutoPlayer::WriteTouch(Vector2 p, TouchPhase phase) {
    auto& touches = _touchOut;
    _touchWritten = true;
    Touch t;
    t.fingerId = 0;
    t.deltaPosition = touches.empty() || phase == TouchPhase::Began ? Vector2::zero() : p - touches[0].position;
    t.position = p;
    t.phase = phase;
    touches.assign(1, t);
}

void AutoPlayer::ClearTouch() {
    _touchOut.clear();
    _touchWritten = true;
}

// A touch-down point whose drags in every direction stay clear of the interface.
Vector2 AutoPlayer::ChooseAnchor() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float d = dragFraction * w;
    const float candidates[][2] = {{0.5f, 0.5f}, {0.5f, 0.4f}, {0.5f, 0.6f}, {0.5f, 0.3f}, {0.5f, 0.7f}};
    for (const auto& c : candidates) {
        const Vector2 a{c[0] * w, c[1] * h};
        bool clear = true;
        for (int dx = -1; dx <= 1 && clear; ++dx)
            for (int dy = -1; dy <= 1 && clear; ++dy)
                clear = !Ui::IsPointerOverElement({a.x + d * static_cast<float>(dx), a.y + d * static_cast<float>(dy)});
        if (clear) return a;
    }
    return {0.5f * w, 0.5f * h};
}

}  // namespace pourpaw
