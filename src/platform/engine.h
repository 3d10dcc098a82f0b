// The running engine: the live objects of the current scene (and the survivors of earlier
// ones), time, the shared random generator, input, the screen, the tween engine and the
// fixed-step systems (rigid bodies, fluid). A back end owns one Engine and calls Frame()
// once per rendered frame; tests do the same with TestWorld.
//
// One frame:
//   start pending components (OnStart)
//   0..n fixed steps: OnFixedUpdate → fixed-step systems in order → fixed-step tweens
//   OnUpdate → routines → per-frame tweens → deferred destroys → pending scene change
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace engine {

class Engine;

struct TimeState {
    float deltaTime = 0;           // scaled; the fixed step length inside a fixed step
    float unscaledDeltaTime = 0;
    double sinceStart = 0;         // scaled seconds since the engine started
    double unscaledSinceStart = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the game sees
    int maxFixedStepsPerFrame = 8;         // catch-up cap
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    // The player paused the game: the game clock holds on top of the time scale (as a time
    // scale of 0 would), so a pause and the social SDK's hide never undo each other.
    bool paused = false;
};

// A system stepped once per fixed step, after the components' OnFixedUpdate calls.
class FixedStepSystem {
public:
    virtual ~FixedStepSystem() = default;
    virtual void FixedStep(float dt) = 0;
};
enum FixedStepOrder : int { kRigidBodyStep = 100, kFluidStep = 200 };

// Sees each frame's length and input before the frame runs, and may change them: the replay
// recorder (which rounds the length to its ticks) and the replay player (which puts back what
// was recorded).
class FrameFilter {
public:
    virtual ~FrameFilter() = default;
    // Returns the frame length to use.
    virtual float BeforeFrame(Engine& engine, float unscaledDelta) = 0;
};

// Writes the input of the coming frame before the frame starts, as a touch screen or a motion
// sensor does between frames (the automatic player is one): the whole frame then reads the same
// input, and what a recorder sees is what the game read.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual void WriteInput(InputState& input) = 0;
};

struct SceneSettings {
    float fixedStep = 0.02f;
    Ease defaultEase = Ease::OutQuad;  // the tween engine's default easing
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game code talks to (the one created last that is still alive).
    static Engine& Get();
    static bool Exists();

    // --- frame --------------------------------------------------------------------------
    void Frame(float unscaledDelta);  // one rendered frame
    TimeState& time() { return _time; }
    void SetTimeScale(float s) { _time.timeScale = s < 0 ? 0 : s; }
    // While paused only the interface runs: no fixed steps, no routines, no tweens on the game
    // clock, and OnUpdate only for components that update while paused (menus). Everything
    // else picks up exactly where it stood. A change during a frame counts from the next frame.
    void SetPaused(bool paused) { _time.paused = paused; }
    bool paused() const { return _time.paused; }

    // --- application focus --------------------------------------------------------------
    // Back ends report when the game loses the player (window focus lost or minimised, page
    // hidden) and gets them back; listeners hear of it at once (the pause menu opens).
    using FocusListener = std::function<void(bool focused)>;
    void SetFocused(bool focused);
    bool focused() const { return _focused; }
    int AddFocusListener(FocusListener listener);
    void RemoveFocusListener(int id);

    // --- objects ------------------------------------------------------------------------
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Takes ownership of unadopted objects (a loaded scene or prefab) and creates their
    // components: every OnCreate before any OnStart.
    void Adopt(std::vector<std::unique_ptr<GameObject>> objects);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
    std::vector<GameObject*> Roots() const;
    void ScheduleDestroy(GameObject* go);
    void ScheduleDestroy(Component* c);

    // --- scenes -------------------------------------------------------------------------
    std::filesystem::path assetDir;  // holds scenes/, art/
    std::filesystem::path dataDir;   // the persistent data directory
    // Loads assets/scenes/NAME.json at the end of this frame (objects marked to survive stay).
    void LoadScene(std::string name);
    // Loads now; throws SceneLoadError and leaves the current scene as it was on bad content.
    void LoadSceneNow(const std::string& name);
    // The same from text in memory, standing for the scene `name` (prefabs come from
    // assetDir as usual); the same checks run. For tools and fuzzing.
    void LoadSceneNowFromText(const std::string& name, std::string_view text);
    const std::string& sceneName() const { return _sceneName; }
    const SceneSettings& sceneSettings() const { return _sceneSettings; }
    // Scene loads pass through these checks before the scene goes live (content validators).
    using SceneCheck = std::function<void(const std::string& sceneName, const std::vector<GameObject*>& roots)>;
    void AddSceneCheck(SceneCheck check) { _sceneChecks.push_back(std::move(check)); }
    // A check every engine runs (registered once at start-up, e.g. by a static initialiser).
    static bool RegisterGlobalSceneCheck(SceneCheck check);

    // --- services -----------------------------------------------------------------------
    Random& random() { return _random; }
    InputState& input() { return _input; }
    ScreenState& screen() { return _screen; }
    TweenEngine& tweens() { return *_tweens; }
    Audio& audio() { return _audio; }
    void AddFixedStepSystem(FixedStepSystem* system, int order);
    void RemoveFixedStepSystem(FixedStepSystem* system);

    // Input devices are asked in the order they were added, before the frame filter.
    void AddInputDevice(InputDevice* device) { _inputDevices.push_back(device); }
    void RemoveInputDevice(InputDevice* device) { std::erase(_inputDevices, device); }
    // At most one; null to remove. The filter must outlive its use.
    void SetFrameFilter(FrameFilter* filter) { _frameFilter = filter; }
    FrameFilter* frameFilter() const { return _frameFilter; }

    void Quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

    // The error boundary: logs an escaped exception with where it came from; the frame goes on.
    static void ReportException(std::exception_ptr error, const Component* component, std::string_view where);
    // Runs fn inside the boundary.
    template <class F>
    static void Guarded(const Component* component, std::string_view where, F&& fn) {
        try {
            fn();
        } catch (...) {
            ReportException(std::current_exception(), component, where);
        }
    }

private:
    friend class GameObject;
    friend class Component;
    void RunStarts();
    void FixedStep();
    void UpdateComponents(bool paused);
    void StepRoutines(bool paused);
    template <class F>
    void ForEachLiveComponent(F&& fn);
    void FlushDestroys();
    void DestroyNow(GameObject* go);
    void ReplaceScene(std::vector<std::unique_ptr<GameObject>> roots, const SceneSettings& settings,
                      const std::string& name);
    // Runs the scene checks on a scene just built, then makes it the current scene.
    void StartLoadedScene(const std::string& name, std::vector<std::unique_ptr<GameObject>> objects,
                          const SceneSettings& settings);
    void QueueStart(Component* c) { _startQueue.push_back(c); }

    std::vector<InputDevice*> _inputDevices;  // first, so it outlives the objects' OnDestroy
    TimeState _time;
    Random _random;
    InputState _input;
    ScreenState _screen;
    Audio _audio;
    std::unique_ptr<TweenEngine> _tweens;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Ref<Component>> _startQueue;
    std::vector<Ref<Component>> _startScratch;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Component*> _componentDestroyQueue;
    std::vector<std::pair<int, FixedStepSystem*>> _fixedSystems;
    std::vector<SceneCheck> _sceneChecks;
    double _fixedAccumulator = 0;
    std::vector<std::pair<int, FocusListener>> _focusListeners;
    int _nextFocusListener = 0;
    bool _focused = true;
    std::string _pendingScene;
    std::string _sceneName;
    SceneSettings _sceneSettings;
    bool _quitRequested = false;
    FrameFilter* _frameFilter = nullptr;
    Engine* _previous = nullptr;
};

// Static readers of the current engine's clock.
namespace Time {
inline float deltaTime() { return Engine::Get().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
inline float time() { return static_cast<float>(Engine::Get().time().sinceStart); }
inline float fixedDeltaTime() { return Engine::Get().time().fixedDeltaTime; }
inline float timeScale() { return Engine::Get().time().timeScale; }
inline void SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
inline std::uint64_t frameCount() { return Engine::Get().time().frameCount; }
inline bool paused() { return Engine::Get().paused(); }
}  // namespace Time

namespace Application {
inline std::filesystem::path persistentDataPath() { return Engine::Get().dataDir; }
inline void Quit() { Engine::Get().Quit(); }
// Whether the platform lets a game quit itself (a desktop window does; a browser page does not).
inline constexpr bool CanQuit() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}
}  // namespace Application

}  // namespace engine
