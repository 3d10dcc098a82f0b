// Our social-network SDK layer. It stands where a vendor SDK would: the game asks it to
// initialise, and the answer comes back asynchronously, on a later rendered frame, through the
// completion callback; while the SDK's own screens cover the game it reports the game hidden
// (false) and shown again (true) through the hide callback. No network is used: the outcome
// of the initialisation and its delay are settings, and a back end (or a test) reports the
// game's visibility with ReportGameVisibility.
//
// Callbacks run on the main thread inside the engine's frame (as an OnUpdate of a small
// surviving object "SocialSdk"), so they keep running while the time scale is 0.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class SocialSdk {
  public:
    using InitDelegate = std::function<void()>;
    using HideDelegate = std::function<void(bool isGameShown)>;

    struct Settings {
        int initFrames = 2;        // rendered frames until the completion arrives (at least 1)
        bool initSucceeds = true;  // whether the SDK reports itself initialised afterwards
    };
    static void Configure(const Settings& settings);
    static const Settings& settings();

    static bool IsInitialized();
    // Starts the initialisation; the completion runs on a later frame. Asked again while one is
    // pending, the newer callbacks replace the older ones and only one completion arrives.
    static void Init(InitDelegate onInitComplete, HideDelegate onHide);
    // Reports the app's activation (counted; there is no service to tell).
    static void ActivateApp();
    // The SDK's screens cover the game (false) or uncover it (true); the hide callback runs on
    // the next frame.
    static void ReportGameVisibility(bool isGameShown);

    // What happened so far, for diagnostics and tests.
    static int initRequests();
    static int activations();
    // Back to a never-initialised SDK with default settings (a new engine, a test).
    static void Reset();
};

}  // namespace engine
