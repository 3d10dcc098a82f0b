// The screen-shape queries of QoUtil.
#include "game/define_set.h"
#include "platform/input.h"
#include "util/qo_util.h"

namespace pourpaw {

float QoUtil::ScreenAspect() {
    return static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
}

bool QoUtil::IsIPad() { return false; }

bool QoUtil::IsTallResolution() {
    // The reference aspect as a 32-bit quotient (≈ 1.7786666), so that a screen of exactly the
    // reference shape does not count as tall.
    constexpr float referenceAspect = DefineSet::WindowSetting::DEFAULT_HEIGHT / DefineSet::WindowSetting::DEFAULT_WIDE;
    return ScreenAspect() > referenceAspect;
}

}  // namespace pourpaw
