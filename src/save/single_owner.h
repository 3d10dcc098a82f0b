// The one live owner of a saved record (DataManager, ProgressManager): the first one created
// claims the place and is kept across scene changes; one created while it lives destroys its
// own object, so a scene loaded again does not bring a second owner of the same file.
#pragma once

#include "platform/game_object.h"
#include "platform/object.h"

namespace pourpaw {

template <class T>
class SingleOwner {
  public:
    // The live owner (null when there is none).
    static T* Instance() { return s_instance.get(); }

  protected:
    // From OnCreate: true when `self` is now the owner; false when another one lives (then
    // `self`'s object is on its way out and must do nothing more).
    static bool ClaimOwnership(T* self) {
        if (T* first = s_instance.get(); first && first != self) {
            engine::Destroy(self->gameObject());
            return false;
        }
        engine::DontDestroyOnLoad(self->gameObject());
        s_instance = self;
        return true;
    }
    static bool IsOwner(const T* self) { return s_instance.get() == self; }
    // From OnDestroy: the place is free again.
    static void GiveUpOwnership(const T* self) {
        if (IsOwner(self)) s_instance = nullptr;
    }

  private:
    static inline engine::Ref<T> s_instance;
};

}  // namespace pourpaw
