// Starts the social SDK, reports the app's activation to it, and pauses the game (time scale
// 0) while the SDK's own screens cover it. Lives from the splash scene to the end of the run,
// so that the SDK's late callbacks find it.
#pragma once

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class FacebookManager : public engine::Component {
  public:
    // Starts the SDK, or reports the activation when it is already started.
    void Init();

    static void Describe(engine::TypeBuilder<FacebookManager>& t);

  protected:
    void OnCreate() override;

  private:
    friend struct FacebookManagerTestAccess;
    void InitCallback();
    void OnHideZorvi(bool isGameShown);
};

}  // namespace pourpaw
