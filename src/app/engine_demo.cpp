// A small component for the engine's demo scene: it logs, starts a routine and a tween, so
// a headless run shows the frame loop working.
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

class EngineDemo : public Component {
public:
    float riseTo = 3;
    int ticks = 3;
    static void Describe(TypeBuilder<EngineDemo>& t) {
        t.Field("riseTo", &EngineDemo::riseTo).Field("ticks", &EngineDemo::ticks);
    }

protected:
    void OnCreate() override { Debug::Log("demo: created " + gameObject()->name); }
    void OnStart() override {
        Debug::Log("demo: start");
        StartRoutine(TickDelay());
        Tweens::LocalMoveY(transform(), riseTo, 1.0f).OnComplete([this] {
            Debug::Log("demo: risen to " + ToString(transform()->localPosition().y));
        });
    }

private:
    Routine TickDelay() {
        for (int i = 1; i <= ticks; ++i) {
            co_await WaitSeconds(0.5f);
            Debug::Log("demo: tick " + std::to_string(i) + " at " + ToString(Time::time()));
        }
    }
};

ENGINE_REGISTER_COMPONENT(EngineDemo)

}  // namespace pourpaw
