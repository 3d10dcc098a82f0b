// The automatic player: plays the game scene through the same input a person gives. In swipe
// mode it holds one finger on the screen and drags it right, left, up or down of its
// touch-down point to tilt the floors; in gyro mode it writes the device's gravity vector
// (and flips the gyro toggle through its button to get there). On each floor it steers the
// cat's centre through the floor's waypoints (AutoPlayWaypoint) or, on a floor without any,
// to its food items nearest first, and then to the floor's end or the goal. It taps Next at
// the result, Retry after a fall, and Reset when the cat has made no progress for a long
// time. It lives on an object that survives scene changes and waits while no game scene is
// loaded.
//
// Its test mode, the random player (`randomSeconds` > 0): for that long from the first game
// frame it plays segments drawn from `randomSeed` — steering as above, holding a random swipe,
// tilting the device at random, keeping still — and presses any control shown at random
// moments (RandomPlayer); then it plays on as usual.
#pragma once

#include <vector>

#include "autoplay/random_player.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"

namespace engine {
class GameObject;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class AutoPlayWaypoint;
class CatFluidController;
class FloorController;
class GameController;
class Obstacle;
class UIController;

class AutoPlayer : public engine::Component, public engine::InputDevice {
public:
    bool gyroMode = false;      // play with the device tilt instead of swipes
    int fallOnStage = 0;        // the first attempt at this stage steers into its fall (0: never)
    float stuckSeconds = 30;    // no progress for this long: tap Reset
    float gain = 6;             // degrees of tilt per unit of distance to the target
    float damping = 5;          // degrees of tilt per unit of speed
    float dragFraction = 0.2f;  // finger offset from its touch-down point, in screen widths
    float foodGiveUpSeconds = 12;  // on a floor without waypoints: an item not reached by then is skipped
    // When set, buttons are pressed by calling their bound event instead of a tap (a back end
    // that owns the pointer, such as the window, overwrites the touches every frame).
    bool pressByEvent = false;
    float randomSeconds = 0;  // the random player's time, game seconds (0: never)
    int randomSeed = 1;
    // The game paused (pause menu, focus lost): press Continue after this many seconds of real
    // time; 0 or less waits for someone else to continue. The random player presses the
    // menu's controls meanwhile.
    float continueAfterSeconds = 1;
    // In a window a person may be watching: a pause that person made (Escape, P, the pause
    // button) is left to them to end; only the player's own pauses and a lost focus are
    // continued as above. Off headless, where nobody else plays.
    bool leavesPersonsPause = false;

    // The body's centre above its floor's origin once it lies on the floor.
    static constexpr float kLandedHeight = 1.5f;

    struct StageResult {
        int stage = 0;
        int food = 0;       // distinct food items collected
        int foodTotal = 0;  // food items on the stage
        int stars = 0;      // result stars shown
        float seconds = 0;  // from the stage's set-up to its result, game time
        int attempts = 0;   // 1 + retries and resets
    };
    const std::vector<StageResult>& results() const { return _results; }
    int falls() const { return _falls; }
    bool isTapping() const { return _tapStep >= 0; }  // a button tap is under way
    const RandomPlayer& randomPlayer() const { return _randomPlayer; }
    bool InRandomPhase() const;
    int resets() const { return _resets; }

    // The device gravity that makes floors in gyro mode aim at these angles (degrees about
    // z and x), given the gravity y of the floors' reference.
    static engine::Vector3 GravityForTilt(float roll, float pitch, float baseY);

    static void Describe(engine::TypeBuilder<AutoPlayer>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;
    // What it touched and tilted this frame reaches the game at the start of the next, as a
    // device's input does.
    void WriteInput(engine::InputState& input) override;
    bool UpdatesWhilePaused() const override { return true; }

private:
    struct Route {
        int stage = 0, floor = 0;
        std::vector<AutoPlayWaypoint*> points;  // in visiting order
    };

    bool FindGame();
    void PlayNormally();
    void PlayRandomly();
    std::vector<engine::GameObject*> ShownControls() const;
    void WhilePaused();
    bool PressRandomControl(float dt);
    void BuildRoutes();
    void TrackAttempt();
    void NewAttempt();
    void RecordResult();
    void Steer();
    void Idle();
    // The current target in the floor's own coordinates, and whether it is a waypoint.
    bool CurrentTarget(engine::Transform* floor, engine::Vector3 catLocal, engine::Vector3& target);
    engine::Vector3 WaypointLocal(const AutoPlayWaypoint* wp, engine::Transform* floor) const;
    const Obstacle* FallHere(engine::Transform* floor) const;
    const Obstacle* FloorExit(engine::Transform* floor) const;
    const Obstacle* NearestFood(engine::Transform* floor, engine::Vector3 catLocal) const;
    void CatState(engine::Vector3& position, engine::Vector3& velocity) const;

    // --- the finger and the buttons -------------------------------------------------------
    void Press(engine::GameObject* button);
    bool StepTap();  // true while a tap is in progress
    void HoldFinger(int horizontal, int vertical);
    void ReleaseFinger(engine::TouchPhase lift = engine::TouchPhase::Ended);
    std::vector<engine::Touch> _touchOut;  // the finger for the next frame
    bool _touchWritten = false;
    engine::Vector3 _gravityOut;
    bool _gravityWritten = false;
    void WriteTouch(engine::Vector2 p, engine::TouchPhase phase);
    void ClearTouch();
    engine::Vector2 ChooseAnchor() const;
    void WriteGravity(float roll, float pitch);

    engine::Ref<GameController> _gc;
    FloorController* _fc = nullptr;
    UIController* _ui = nullptr;
    CatFluidController* _cat = nullptr;
    std::vector<Route> _routes;

    int _stage = 0;
    int _floor = 0;
    int _targetIndex = 0;
    bool _falling = false;
    bool _fellOnPurpose = false;
    bool _attemptPending = true;
    bool _resultRecorded = false;
    bool _fallRecorded = false;
    int _attempts = 0;
    int _failures = 0;  // attempts at this stage that got stuck or fell unmeant
    int _line = 0;      // the way of steering of this attempt (0: the usual one)
    double _stageStart = 0;
    double _floorSince = 0;  // game time the cat reached the current floor
    double _progressTime = 0;
    float _bestDistance = 0;
    const Obstacle* _foodTarget = nullptr;
    double _foodSince = 0;
    std::vector<const Obstacle*> _skippedFood;

    bool _fingerDown = false;
    bool _fingerEnding = false;
    engine::Vector2 _anchor;
    engine::Vector2 _fingerPos;
    int _tapStep = -1;
    static constexpr int kTapLifted = 3;  // the tap's step once its Ended touch is written
    engine::Vector2 _tapPos;

    RandomPlayer _randomPlayer;
    double _randomStart = -1;  // game time of the first game frame (random mode)
    double _segmentUntil = -1;

    double _pausedFor = 0;
    bool _continueTap = false;  // the tap under way is on the pause menu's Continue
    bool _pressedByEvent = false;  // a control pressed by its event in this running frame
    bool _pauseSeen = false;       // the pause under way has been looked at
    bool _pauseLeftToPerson = false;  // and a person made it: it waits for them

    std::vector<StageResult> _results;
    int _falls = 0;
    int _resets = 0;
};

}  // namespace pourpaw
