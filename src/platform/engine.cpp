/*
 * Runs the game frame by frame and owns the scene's objects. Objects come in through CreateObject
 * or, for a loaded scene, Adopt; they leave through two queues emptied near the end of a frame, or
 * at once when a scene is replaced. Within a frame, input and time come first, then OnStart calls,
 * fixed steps, pointer handling, updates, routines and tweens, and a requested scene change comes
 * last. Hooks may change the shared object list, so the passes allow for it growing or shrinking.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// A local static is built on first use, so checks can be registered from initialisers in other
// source files before main, whatever order those run in.
std::vector<Engine::SceneCheck>& GlobalSceneChecks() {
    static std::vector<Engine::SceneCheck> checks;
    return checks;
}

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pourpaw";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "pourpaw";
    std::error_code ec;  // a TMPDIR that is not a folder must not stop the start
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    return (ec ? std::filesystem::path("/tmp") : tmp) / "pourpaw";
}
}  // namespace

// The member initialiser reads g_current before the body overwrites it, so engines nest: the
// destructor brings back the one before. They must be destroyed in reverse order of creation.
Engine::Engine() : _tweens(std::make_unique<TweenEngine>()), _previous(g_current) {
    assetDir = POURPAW_ASSET_DIR;
    dataDir = DefaultDataDir();
    g_current = this;
}

Engine::~Engine() {
    // Destroy everything while this engine is still the current one (OnDestroy may call it).
    for (auto& go : _objects)
        for (auto& c : go->_components)
            if (c->_created && !c->_destroyed) {
                c->_destroyed = true;
                c->_routines.StopAll();
                Component* raw = c.get();
                Guarded(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
            }
    // Objects go first, while the tween engine exists and g_current still points here, because
    // component destructors may use either.
    _objects.clear();
    _tweens.reset();
    g_current = _previous;
}

bool Engine::RegisterGlobalSceneCheck(SceneCheck check) {
    GlobalSceneChecks().push_back(std::move(check));
    return true;
}

Engine& Engine::Get() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }

// The error must not be null, since it is rethrown to read its message. A "bad index" from
// OnUpdate logs as: Exception in GameController.OnUpdate on 'Game': bad index.
void Engine::ReportException(std::exception_ptr error, const Component* component, std::string_view where) {
    std::string what;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    std::string line = "Exception in ";
    if (component) {
        line += component->TypeName();
        line += '.';
        line += where;
        if (component->gameObject()) line += " on '" + component->gameObject()->name + "'";
    } else {
        line += where;
    }
    line += ": " + what;
    Debug::LogError(line);
}

// --- objects ----------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = go.get();
    _objects.push_back(std::move(go));
    raw->_adopted = true;
    if (parent) raw->transform()->SetParent(parent, false);
    raw->RefreshActive();
    return raw;
}

void Engine::Adopt(std::vector<std::unique_ptr<GameObject>> objects) {
    size_t first = _objects.size();
    for (auto& go : objects) {
        go->_adopted = true;
        _objects.push_back(std::move(go));
    }
    // Activity first, without hooks, so OnCreate sees the final active flags everywhere.
    for (size_t i = first; i < _objects.size(); ++i) {
        GameObject* go = _objects[i].get();
        const Transform* p = go->transform()->parent();
        // Reads the parent's flag as set earlier in this loop, so a parent must come before its
        // children in the list. An object with _activeSelf true under an inactive parent comes out
        // inactive.
        go->_activeInHierarchy = go->_activeSelf && (!p || p->gameObject()->_activeInHierarchy);
    }
    for (size_t i = first; i < _objects.size(); ++i) {
        GameObject* go = _objects[i].get();
        if (go->_activeInHierarchy && !go->_destroyed) go->CallCreate();
    }
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& go : _objects)
        if (!go->transform()->parent() && !go->_destroyed) out.push_back(go.get());
    return out;
}

// Takes effect in FlushDestroys, which looks each pointer up in _objects before using it, so an
// object queued twice, or together with its parent, is destroyed once.
void Engine::ScheduleDestroy(GameObject* go) {
    if (go->_destroyed) return;
    _destroyQueue.push_back(go);
}

void Engine::ScheduleDestroy(Component* c) {
    if (c->_destroyed) return;
    _componentDestroyQueue.push_back(c);
}

void Engine::DestroyNow(GameObject* root) {
    // Collect the subtree, run the hooks, then free.
    std::vector<GameObject*> subtree;
    auto collect = [&](auto& self, GameObject* go) -> void {
        if (go->_destroyed) return;
        subtree.push_back(go);
        for (Transform* c : go->transform()->children()) self(self, c->gameObject());
    };
    collect(collect, root);
    for (GameObject* go : subtree) {
        for (auto& c : go->_components) {
            Component* raw = c.get();
            if (raw->_destroyed) continue;
            if (raw->_live) {
                raw->_live = false;
                Guarded(raw, "OnDisable", [raw] { raw->OnDisable(); });
            }
            raw->_routines.StopAll();
            // A component that never had OnCreate gets no OnDestroy. The subtree is freed after
            // all these hooks have run, so a hook can still reach parents and children there.
            if (raw->_created) Guarded(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
            raw->_destroyed = true;
        }
        go->_destroyed = true;
        go->_activeInHierarchy = false;
    }
    // Root must leave its parent while it still exists, or the surviving parent would keep a child
    // pointer to freed memory. Links inside the subtree need no such care, as both ends go
    // together.
    root->transform()->DetachFromParent();
    _objects.erase(std::remove_if(_objects.begin(), _objects.end(),
                                  [](const std::unique_ptr<GameObject>& go) { return go->_destroyed; }),
                   _objects.end());
}

void Engine::FlushDestroys() {
    // Components go before objects, because freeing an object frees its components and would leave
    // queued pointers dangling. The swap lets hooks queue more while this batch is walked, and the
    // outer loop runs until none are left.
    while (!_componentDestroyQueue.empty()) {
        std::vector<Component*> queue;
        queue.swap(_componentDestroyQueue);
        for (Component* c : queue) {
            if (c->_destroyed) continue;
            GameObject* go = c->_gameObject;
            if (c->_live) {
                c->_live = false;
                Guarded(c, "OnDisable", [c] { c->OnDisable(); });
            }
            c->_routines.StopAll();
            if (c->_created) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
            c->_destroyed = true;
            auto& list = go->_components;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
    }
    while (!_destroyQueue.empty()) {
        std::vector<GameObject*> queue;
        queue.swap(_destroyQueue);
        for (GameObject* go : queue) {
            // Skip objects already freed as part of an earlier subtree.
            bool live = std::any_of(_objects.begin(), _objects.end(),
                                    [go](const std::unique_ptr<GameObject>& o) { return o.get() == go; });
            if (live && !go->_destroyed) DestroyNow(go);
        }
    }
}

// --- fixed-step systems -----------------------------------------------------------------------

void Engine::AddFixedStepSystem(FixedStepSystem* system, int order) {
    // Lower orders run first, and the stable sort keeps equal orders as they were added. The
    // engine does not own the system, so it must be removed before it is freed.
    _fixedSystems.emplace_back(order, system);
    std::stable_sort(_fixedSystems.begin(), _fixedSystems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void Engine::RemoveFixedStepSystem(FixedStepSystem* system) {
    std::erase_if(_fixedSystems, [system](const auto& p) { return p.second == system; });
}

// --- application focus ------------------------------------------------------------------------

void Engine::SetFocused(bool focused) {
    if (focused == _focused) return;
    _focused = focused;
    _input.focusChanges.push_back(focused);
    // A copy: a listener may add or remove listeners.
    std::vector<std::pair<int, FocusListener>> listeners = _focusListeners;
    for (auto& entry : listeners) Guarded(nullptr, "a focus listener", [&] { entry.second(focused); });
}

int Engine::AddFocusListener(FocusListener listener) {
    _focusListeners.emplace_back(++_nextFocusListener, std::move(listener));
    return _nextFocusListener;
}

void Engine::RemoveFocusListener(int id) {
    std::erase_if(_focusListeners, [id](const auto& p) { return p.first == id; });
}

// --- the frame --------------------------------------------------------------------------------

void Engine::RunStarts() {
    // Components created during these calls start next frame.
    _startScratch.clear();
    // The swap keeps both buffers' capacity for later frames and leaves _startQueue free to take
    // entries while the scratch list is walked.
    _startScratch.swap(_startQueue);
    for (auto& ref : _startScratch) {
        Component* c = ref.get();
        if (!c || c->_destroyed || c->_started) continue;
        if (!c->isActiveAndEnabled()) {
            _startQueue.push_back(ref);  // starts when it first becomes active
            continue;
        }
        // Set before the call, so a second queue entry or an OnStart that throws does not lead to
        // another start.
        c->_started = true;
        Guarded(c, "OnStart", [c] { c->OnStart(); });
    }
}

// Calls fn on every live component of the active objects that existed when the pass began
// (objects made during the pass wait for the next one).
template <class F>
void Engine::ForEachLiveComponent(F&& fn) {
    // With 10 objects at the start and 2 made on the way, indexes 10 and 11 are left out. The
    // check against the current size covers a list that has shrunk.
    size_t n = _objects.size();
    for (size_t i = 0; i < n && i < _objects.size(); ++i) {
        GameObject* go = _objects[i].get();
        if (!go->_activeInHierarchy) continue;
        for (size_t k = 0; k < go->_components.size(); ++k) {
            Component* c = go->_components[k].get();
            if (c->_live && c->_enabled && !c->_destroyed) fn(c);
        }
    }
}

void Engine::FixedStep() {
    _time.inFixedStep = true;
    float saved = _time.deltaTime;
    _time.deltaTime = _time.fixedDeltaTime;
    ForEachLiveComponent([](Component* c) {
        if (c->_started) Guarded(c, "OnFixedUpdate", [c] { c->OnFixedUpdate(); });
    });
    for (size_t i = 0; i < _fixedSystems.size(); ++i) _fixedSystems[i].second->FixedStep(_time.fixedDeltaTime);
    // The real time one step stands for: a 0.02 s step at timeScale 0.5 covers 0.04 s. At a scale
    // of zero the division is avoided and the step is used as it is.
    float unscaledStep = _time.timeScale > 0 ? _time.fixedDeltaTime / _time.timeScale : _time.fixedDeltaTime;
    _tweens->Step(TweenUpdate::Fixed, _time.fixedDeltaTime, unscaledStep);
    _time.deltaTime = saved;
    _time.inFixedStep = false;
}

void Engine::UpdateComponents(bool paused) {
    ForEachLiveComponent([paused](Component* c) {
        if (c->_started && (!paused || c->UpdatesWhilePaused())) Guarded(c, "OnUpdate", [c] { c->OnUpdate(); });
    });
}

void Engine::StepRoutines(bool paused) {
    if (paused) return;  // every routine waits on the game clock
    ForEachLiveComponent([this](Component* c) {
        if (!c->_routines.Empty()) c->_routines.Step(c, _time.sinceStart, _time.frameCount);
    });
}

void Engine::Frame(float unscaledDelta) {
    for (InputDevice* device : _inputDevices) device->WriteInput(_input);
    // The filter can read the focus changes since the last frame and may replace the delta, so
    // clearing and clamping come after it.
    if (_frameFilter) unscaledDelta = _frameFilter->BeforeFrame(*this, unscaledDelta);
    _input.focusChanges.clear();
    if (unscaledDelta < 0) unscaledDelta = 0;
    ++_time.frameCount;
    // A pause or resume asked for during the frame counts from the next one, so that a frame
    // is either a whole game frame or a whole paused one.
    const bool paused = _time.paused;
    _time.unscaledDeltaTime = unscaledDelta;
    _time.unscaledSinceStart += unscaledDelta;
    // The cap applies before the scale: a 0.5 s hitch with a maximum of 0.1 and timeScale 2
    // advances the game by 0.2 s.
    float scaled = paused ? 0.0f : std::min(unscaledDelta, _time.maximumDeltaTime) * _time.timeScale;
    _time.deltaTime = scaled;
    _time.sinceStart += scaled;

    Gui::ClearLabels();
    RunStarts();

    // Carries leftover time between frames: 0.05 s with a 0.02 s step gives two steps and keeps
    // 0.01 s.
    _fixedAccumulator += scaled;
    int steps = 0;
    // A small tolerance so that a 60 Hz frame and a matching fixed step stay in lock-step.
    const double tolerance = 1e-7;
    while (_fixedAccumulator + tolerance >= _time.fixedDeltaTime && steps < _time.maxFixedStepsPerFrame) {
        FixedStep();
        _fixedAccumulator -= _time.fixedDeltaTime;
        ++steps;
    }
    if (steps == _time.maxFixedStepsPerFrame && _fixedAccumulator > _time.fixedDeltaTime)
        _fixedAccumulator = 0;  // drop the backlog instead of spiralling
    // The tolerance can run a step slightly early: 0.01999995 against 0.02 leaves a tiny negative
    // remainder, which is dropped.
    if (_fixedAccumulator < 0) _fixedAccumulator = 0;

    Ui::ProcessPointer();
    UpdateComponents(paused);
    StepRoutines(paused);
    _tweens->Step(TweenUpdate::Normal, scaled, unscaledDelta, paused);
    FlushDestroys();

    if (!_pendingScene.empty()) {
        // Moved out and cleared before loading, so a LoadScene called by the new scene's OnCreate
        // is kept for the next frame.
        std::string name = std::move(_pendingScene);
        _pendingScene.clear();
        try {
            LoadSceneNow(name);
        } catch (const std::exception& e) {
            Debug::LogError(e.what());
        }
    }
}

// --- scenes -----------------------------------------------------------------------------------

void Engine::LoadScene(std::string name) { _pendingScene = std::move(name); }

// Frees the old scene's objects before returning, so a component should ask through LoadScene
// instead, which waits for the end of the frame.
void Engine::LoadSceneNow(const std::string& name) {
    LoadedScene scene = LoadSceneFile(assetDir / "scenes" / (name + ".json"), assetDir / "scenes");
    StartLoadedScene(name, std::move(scene.objects), scene.settings);
}

void Engine::LoadSceneNowFromText(const std::string& name, std::string_view text) {
    LoadedScene scene = LoadSceneText(text, name + ".json", assetDir / "scenes");
    StartLoadedScene(name, std::move(scene.objects), scene.settings);
}

void Engine::StartLoadedScene(const std::string& name, std::vector<std::unique_ptr<GameObject>> objects,
                              const SceneSettings& settings) {
    std::vector<GameObject*> roots;
    for (auto& go : objects)
        if (!go->transform()->parent()) roots.push_back(go.get());
    // Checks see the whole new scene before the old one is touched, so a check that throws leaves
    // the old scene in place.
    for (auto& check : GlobalSceneChecks()) check(name, roots);
    for (auto& check : _sceneChecks) check(name, roots);
    ReplaceScene(std::move(objects), settings, name);
}

void Engine::ReplaceScene(std::vector<std::unique_ptr<GameObject>> objects, const SceneSettings& settings,
                          const std::string& name) {
    // Roots returns a fresh list, so DestroyNow may erase from _objects during the loop. The flag
    // is read on roots alone; a marked child goes with its unmarked root.
    for (GameObject* root : Roots())
        if (!root->_dontDestroyOnLoad) DestroyNow(root);
    // Set before Adopt, so the new scene's OnCreate calls already find its own name, step and
    // ease.
    _sceneName = name;
    _sceneSettings = settings;
    _time.fixedDeltaTime = settings.fixedStep;
    _tweens->defaultEase = settings.defaultEase;
    Adopt(std::move(objects));
}

}  // namespace engine
