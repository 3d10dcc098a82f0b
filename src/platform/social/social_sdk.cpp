/*
 * Init and ReportGameVisibility only note what is wanted in one shared state record, and a pump
 * component on a lasting object hands the answers to the callbacks in its OnUpdate. Both calls
 * create the pump when there is none. Reset destroys it and puts the record back to its defaults.
 */
#include "platform/social/social_sdk.h"

#include <algorithm>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/game_object.h"

namespace engine {

namespace {

// Delivers the SDK's callbacks once per rendered frame, whatever the time scale.
class SocialSdkPump : public Component {
  protected:
    void OnUpdate() override;
};

struct SdkState {
    SocialSdk::Settings settings;
    bool initialized = false;
    bool initPending = false;
    std::uint64_t initDueFrame = 0;
    SocialSdk::InitDelegate onInit;
    SocialSdk::HideDelegate onHide;
    std::vector<bool> visibilityReports;
    int initRequests = 0;
    int activations = 0;
    Ref<SocialSdkPump> pump;
};

SdkState& State() {
    static SdkState state;
    return state;
}

void EnsurePump() {
    SdkState& s = State();
    if (s.pump) return;
    GameObject* go = Engine::Get().CreateObject("SocialSdk");
    DontDestroyOnLoad(go);
    s.pump = go->AddComponent<SocialSdkPump>();
}

void SocialSdkPump::OnUpdate() {
    SdkState& s = State();
    // Requested at frame 10 with initFrames 2, the answer is due at frame 12; the >= still
    // delivers it if that exact frame was missed.
    if (s.initPending && Time::frameCount() >= s.initDueFrame) {
        s.initPending = false;
        // Set before the callback, which also runs when the initialisation fails, so the callback
        // can ask IsInitialized for the outcome.
        s.initialized = s.settings.initSucceeds;
        // Copied: the callback may start another initialisation.
        SocialSdk::InitDelegate callback = s.onInit;
        if (callback) Engine::Guarded(this, "SocialSdk init callback", callback);
    }
    if (!s.visibilityReports.empty()) {
        std::vector<bool> reports;
        // Taken out of the state first: a report made inside the callback goes to the emptied
        // queue and waits for a later update. Without a hide callback the reports are dropped.
        reports.swap(s.visibilityReports);
        SocialSdk::HideDelegate callback = s.onHide;
        if (callback)
            for (bool shown : reports)
                Engine::Guarded(this, "SocialSdk hide callback", [&] { callback(shown); });
    }
}

}  // namespace

void SocialSdk::Configure(const Settings& settings) {
    State().settings = settings;
    State().settings.initFrames = std::max(1, settings.initFrames);
}

const SocialSdk::Settings& SocialSdk::settings() {
    return State().settings;
}

bool SocialSdk::IsInitialized() {
    return State().initialized;
}

void SocialSdk::Init(InitDelegate onInitComplete, HideDelegate onHide) {
    SdkState& s = State();
    ++s.initRequests;
    s.onInit = std::move(onInitComplete);
    s.onHide = std::move(onHide);
    // A repeated request keeps the first due frame, so asking again does not put off the
    // completion.
    if (!s.initPending) {
        s.initPending = true;
        s.initDueFrame = Time::frameCount() + static_cast<std::uint64_t>(s.settings.initFrames);
    }
    EnsurePump();
}

void SocialSdk::ActivateApp() {
    ++State().activations;
}

void SocialSdk::ReportGameVisibility(bool isGameShown) {
    State().visibilityReports.push_back(isGameShown);
    EnsurePump();
}

int SocialSdk::initRequests() {
    return State().initRequests;
}
int SocialSdk::activations() {
    return State().activations;
}

void SocialSdk::Reset() {
    SdkState& s = State();
    // The static state can outlive the engine, so the object is destroyed only while an engine
    // exists.
    if (SocialSdkPump* pump = s.pump.get(); pump && Engine::Exists()) Destroy(pump->gameObject());
    s = SdkState{};
}

}  // namespace engine
