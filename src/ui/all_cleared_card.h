// The moment after the last stage: once its result has been counted and every stage has been
// cleared, a card over the dimmed result says so, with the stars of the best results out of all
// the stars the stages have. Its button goes on as Next does (the game starts again at stage 1);
// the progress record is only read. Layout (scene content):
//   this object           AllClearedCard
//     Panel               inactive until shown: a dimmed backdrop that takes every tap, and
//       Card …            the card with its texts, the total (totalLabel) and goOnButton
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace engine {
class GameObject;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class FloorController;
class GameController;
struct ProgressData;

class AllClearedCard : public engine::Component {
public:
    engine::GameObject* panel = nullptr;       // shown with the card
    engine::Text* totalLabel = nullptr;        // the stars: text "cleared.total" ({0} of {1})
    engine::GameObject* goOnButton = nullptr;  // calls OnButtonGoOn
    GameController* _gcScript = nullptr;
    FloorController* _floorScript = nullptr;

    // Shows the card when `stage` is the last stage and the progress record has every stage
    // cleared; otherwise shows nothing and returns false.
    bool ShowIfAllCleared(int stage);
    void Hide();
    bool isShown() const;
    void OnButtonGoOn();  // hides the card, then the hub's Next

    // The stars of every stage's best result, and the most there are (each stage's food + 1).
    static int TotalStars(const ProgressData& progress, const FloorController& floors);
    static int MaxStars(const FloorController& floors);

    static void Describe(engine::TypeBuilder<AllClearedCard>& t);

protected:
    void OnUpdate() override;
    bool UpdatesWhilePaused() const override { return true; }  // follows a language switched in the menu

private:
    void RefreshTotal();

    std::uint32_t _textsRevision = 0;
};

}  // namespace pourpaw
