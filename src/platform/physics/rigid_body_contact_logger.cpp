/*
 * Writes a log line for each contact begin and end it receives, naming its own object and the
 * other one.
 */
#include "platform/physics/rigid_body_contact_logger.h"

#include <string>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/collider.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RigidBodyContactLogger)

namespace {
// A destroyed collider has no object left to name, so its registry index stands in: index 7 gives
// "#7".
std::string Other(const RigidBodyContact& c) {
    if (c.other) return c.other->gameObject()->name;
    std::string index = "#";
    index += std::to_string(c.otherIndex);
    return index;
}
}  // namespace

void RigidBodyContactLogger::OnContactBegin(const RigidBodyContact& c) {
    Debug::Log("body contact begin: " + gameObject()->name + " - " + Other(c));
}

void RigidBodyContactLogger::OnContactEnd(const RigidBodyContact& c) {
    Debug::Log("body contact end: " + gameObject()->name + " - " + Other(c));
}

}  // namespace engine
