// The stages list: one cell per stage of the game scene (the count comes from the floor
// controller's stage list), each with its number and its best stars. A stage is open once the
// stage before it has been cleared; pressing an open one hands its number to the pause menu,
// which sets it up. Cells are copies of an inactive template cell of the scene content:
//   template            Image + Button (the cell), children:
//     Number            Text: the stage number
//     Stars             Text: "★★☆" for the best result, or the locked text
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class FloorController;
class PauseMenu;
struct ProgressData;

class StageList : public engine::Component {
  public:
    engine::GameObject* cellTemplate = nullptr;  // inactive; copied once per stage
    engine::GameObject* cellParent = nullptr;    // where the cells go (the card, so they scale with it); else here
    int columns = 3;
    engine::Vector2 cellStep{190, 190};       // from one cell's centre to the next (x right, y down)
    engine::Vector2 firstCell{-190, 230};     // the first cell's position in its parent
    engine::Color openColor = engine::Color::white();
    engine::Color lockedColor{0.75f, 0.72f, 0.68f, 1};
    FloorController* _floorScript = nullptr;
    PauseMenu* _menuScript = nullptr;

    // Builds the cells (once) and shows every stage's state.
    void Refresh(const ProgressData& progress);
    // The cells in stage order (empty until the first Refresh).
    const std::vector<engine::GameObject*>& cells() const { return _cells; }

    static void Describe(engine::TypeBuilder<StageList>& t);

  private:
    void Build(int count);

    std::vector<engine::GameObject*> _cells;
};

}  // namespace pourpaw
