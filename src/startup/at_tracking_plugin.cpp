#include "startup/at_tracking_plugin.h"

#include <utility>

namespace pourpaw {

void ATTrackingPlugin::RequestAuthorization(std::function<void(std::int32_t)> onComplete) {
    _onComplete = std::move(onComplete);
}

void ATTrackingPlugin::OnAttComplete(std::int32_t status) {
    if (!_onComplete) return;
    // Cleared before the call, so a callback that asks again keeps its new request.
    auto callback = std::exchange(_onComplete, nullptr);
    callback(status);
}

}  // namespace pourpaw
