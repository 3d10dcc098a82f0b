// The tracking-authorization request. No native request is made here: the plugin only keeps
// the caller's callback until an answer arrives through OnAttComplete, and calls it once.
#pragma once

#include <cstdint>
#include <functional>

namespace pourpaw {

class ATTrackingPlugin {
  public:
    // The form of the answer the native side reports (the authorization status).
    using OnAttCompleteCallback = void (*)(std::int32_t status);

    // Keeps onComplete for the answer, replacing any kept callback. Makes no request.
    static void RequestAuthorization(std::function<void(std::int32_t)> onComplete);
    // Always 3: the service's status value for an authorized app.
    static std::int32_t GetStatus() { return 3; }

  private:
    friend struct ATTrackingPluginTestAccess;
    // The entry native code calls: the kept callback runs once with status, then is cleared.
    static void OnAttComplete(std::int32_t status);
    static inline std::function<void(std::int32_t)> _onComplete;
};

}  // namespace pourpaw
