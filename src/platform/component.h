// The base of every behaviour on a scene object. The engine calls, in this order:
//   OnCreate      once, when the object is first active (all of a scene's creations come
//                 before any of its OnStart calls)
//   OnEnable      after OnCreate and whenever it becomes active and enabled again
//   OnStart       once, before its first OnUpdate
//   OnUpdate      every rendered frame          OnFixedUpdate  every fixed step
//   OnDisable     when it stops being active and enabled (its routines stop)
//   OnDestroy     when destroyed, if it was created
// Inactive objects get no per-frame or fixed-step calls. While the game is paused only
// components whose UpdatesWhilePaused() is true get OnUpdate.
#pragma once

#include <string>
#include <string_view>

#include "platform/object.h"
#include "platform/routine.h"

namespace engine {

class GameObject;
class Transform;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    template <class T>
    T* GetComponent() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The registered type name ("GameController"), or "Component" for unregistered types.
    std::string_view TypeName() const;

    // Routines owned by this component.
    RoutineId StartRoutine(Routine routine) { return _routines.Start(std::move(routine), this); }
    void StopRoutine(RoutineId id) { _routines.Stop(id); }
    void StopAllRoutines() { _routines.StopAll(); }
    bool IsRoutineRunning(RoutineId id) const { return _routines.IsRunning(id); }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Interface components (menus) answer while the game is paused; everything else holds.
    virtual bool UpdatesWhilePaused() const { return false; }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneBuilder;

    GameObject* _gameObject = nullptr;
    const TypeInfo* _type = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _live = false;  // OnEnable called without a matching OnDisable
    bool _destroyed = false;
    RoutineList _routines;
};

}  // namespace engine

#include "platform/game_object.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
}  // namespace engine
