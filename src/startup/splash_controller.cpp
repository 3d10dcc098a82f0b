/*
 * Runs the splash as a chain in which each step starts the next: the routine starts the fade-in,
 * whose completion starts the SDK and the fade-out, whose completion loads the next scene. With
 * isIosAtt true the chain rests after the fade-in until CallbackAtTracking takes it up.
 */
#include "startup/splash_controller.h"

#include <stdexcept>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "startup/custom_event_wrapper.h"
#include "startup/facebook_manager.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(SplashController)

void SplashController::Describe(engine::TypeBuilder<SplashController>& t) {
    t.Required("_Logo", &SplashController::_Logo)
        .Field("_FBManager", &SplashController::_FBManager)
        .Method("CallbackAtTracking", &SplashController::CallbackAtTracking);
}

void SplashController::OnStart() {
    StartRoutine(StartFadeInLogo(false));
}

// A missing logo or canvas group throws with its reason, so both fades use the result unchecked.
engine::CanvasGroup* SplashController::LogoGroup() const {
    if (!_Logo) throw std::logic_error("SplashController: _Logo is not set");
    auto* group = _Logo->GetComponent<engine::CanvasGroup>();
    if (!group)
        throw std::logic_error("SplashController: the logo '" + _Logo->gameObject()->name +
                               "' has no CanvasGroup");
    return group;
}

engine::Routine SplashController::StartFadeInLogo(bool isIosAtt) {
    co_await engine::WaitSeconds(0.2f);
    // The fade outlasts this routine, so its completion must check that the controller still
    // exists.
    engine::Ref<SplashController> self(this);
    engine::Tweens::Fade(LogoGroup(), 1.0f, 1.0f).SetDelay(1.0f).OnComplete([self, isIosAtt] {
        SplashController* s = self.get();
        if (!s || isIosAtt) return;  // with a tracking request, its answer goes on
        s->InitFacebook();
        s->StartFadeOutLogo();
    });
}

void SplashController::StartFadeOutLogo() {
    // This completion captures nothing of the controller, so it needs no such check.
    engine::Tweens::Fade(LogoGroup(), 0.0f, 1.0f).SetDelay(1.0f).OnComplete([] {
        CustomEventWrapper::SendEventLogin();
        engine::Engine::Get().LoadScene(NEXT_SCENE);
    });
}

void SplashController::CallbackAtTracking(std::int32_t) {
    InitFacebook();
    StartFadeOutLogo();
}

void SplashController::InitFacebook() {
    if (_FBManager) _FBManager->Init();
}

}  // namespace pourpaw
