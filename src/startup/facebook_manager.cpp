/*
 * Brings up the social SDK and reports the app's activation. Init either reports at once, when the
 * SDK is already initialized, or starts it with two callbacks: one finishes the activation, the
 * other stops and restarts game time.
 */
#include "startup/facebook_manager.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/social/social_sdk.h"
#include "platform/type_registry.h"

namespace pourpaw {

using engine::SocialSdk;
using engine::Debug::Log;

ENGINE_REGISTER_COMPONENT(FacebookManager)

void FacebookManager::Describe(engine::TypeBuilder<FacebookManager>& t) {
    t.Method("Init", &FacebookManager::Init);
}

void FacebookManager::OnCreate() {
    engine::DontDestroyOnLoad(gameObject());
}

void FacebookManager::Init() {
    if (SocialSdk::IsInitialized()) {
        Log("[Facebook]ActivateApp");
        SocialSdk::ActivateApp();
        return;
    }
    Log("[Facebook]Init");
    // The SDK may answer after this component is gone; the callbacks then do nothing.
    engine::Ref<FacebookManager> self(this);
    SocialSdk::Init(
        [self] {
            if (FacebookManager* m = self.get()) m->InitCallback();
        },
        [self](bool isGameShown) {
            if (FacebookManager* m = self.get()) m->OnHideZorvi(isGameShown);
        });
}

void FacebookManager::InitCallback() {
    Log("[Facebook]InitCallback");
    // The callback carries no result, so success is read back from the SDK; after a failed start
    // only the log tells of it.
    if (SocialSdk::IsInitialized()) {
        Log("[Facebook]ActivateApp");
        SocialSdk::ActivateApp();
    } else {
        Log("[Facebook]Failed to Initialize the Facebook SDK");
    }
}

void FacebookManager::OnHideZorvi(bool isGameShown) {
    Log(std::string("[Facebook]OnHideZorvi:[") + (isGameShown ? "True" : "False") + "]");
    // The scale is set to fixed values, not saved and restored: coming back to the game gives 1
    // whatever it was before.
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

}  // namespace pourpaw
