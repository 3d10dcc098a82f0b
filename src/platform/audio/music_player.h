// Plays a music loop while its object is active: scene content puts one where a scene wants
// music ("music": the name of a sound in the recipe).
#pragma once

#include <string>

#include "platform/component.h"

namespace engine {

template <class T>
class TypeBuilder;

class MusicPlayer : public Component {
public:
    std::string music = "music";

    static void Describe(TypeBuilder<MusicPlayer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
