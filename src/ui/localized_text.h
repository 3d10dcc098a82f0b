// A label in the player's language: sets the Text on its own object to the text of `key`
// (assets/text/<language>.json), and again whenever the language changes, also while the game
// is paused. A scene whose labels name a key the text files lack does not load.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class LocalizedText : public engine::Component {
  public:
    std::string key;

    // Shows the current language's text now.
    void Refresh();

    static void Describe(engine::TypeBuilder<LocalizedText>& t);

  protected:
    void OnEnable() override { Refresh(); }
    void OnUpdate() override;
    bool UpdatesWhilePaused() const override { return true; }

  private:
    std::uint32_t _shownRevision = 0;
    bool _shown = false;
};

}  // namespace pourpaw
