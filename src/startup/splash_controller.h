// The splash sequence: wait 0.2 s, fade the logo in (1 s delay, 1 s fade), start the social
// SDK, hold the logo for 1 s and fade it out in 1 s, send the login event and load the game
// scene — about 4.2 s of scaled game time, no input needed.
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
class Image;
class CanvasGroup;
}  // namespace engine

namespace pourpaw {

class FacebookManager;

class SplashController : public engine::Component {
  public:
    static constexpr const char* NEXT_SCENE = "GameScene";

    engine::Image* _Logo = nullptr;         // its object carries the canvas group that fades
    FacebookManager* _FBManager = nullptr;  // may be absent: the SDK is then not started

    // The answer to a tracking-authorization request (status n is not read): starts the SDK and
    // the fade-out. Nothing in the game calls it.
    void CallbackAtTracking(std::int32_t n);

    static void Describe(engine::TypeBuilder<SplashController>& t);

  protected:
    void OnStart() override;

  private:
    engine::Routine StartFadeInLogo(bool isIosAtt);
    void StartFadeOutLogo();
    void ShowAtTracking() {}
    void InitFacebook();
    engine::CanvasGroup* LogoGroup() const;
};

}  // namespace pourpaw
