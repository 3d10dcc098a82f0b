/*
 * Decides whether a finished stage completes the game and, if so, shows a card with the star
 * total. ShowIfAllCleared opens the panel and fills the label through RefreshTotal, OnUpdate fills
 * it again when the texts' revision changes, and the button hides the card before the game
 * controller moves on.
 */
#include "ui/all_cleared_card.h"

#include <algorithm>
#include <string>

#include "game/game_controller.h"
#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "stage/floor_controller.h"
#include "ui/localization.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(AllClearedCard)

void AllClearedCard::Describe(TypeBuilder<AllClearedCard>& t) {
    t.Required("panel", &AllClearedCard::panel)
        .Required("totalLabel", &AllClearedCard::totalLabel)
        .Required("goOnButton", &AllClearedCard::goOnButton)
        .Required("_gcScript", &AllClearedCard::_gcScript)
        .Required("_floorScript", &AllClearedCard::_floorScript);
    t.Method("OnButtonGoOn", &AllClearedCard::OnButtonGoOn);
}

// The clamp keeps the total within MaxStars: for a stage with 3 items a record of 9 counts as 4,
// and a negative one as 0.
int AllClearedCard::TotalStars(const ProgressData& progress, const FloorController& floors) {
    int stars = 0;
    for (int stage = 1; stage <= floors.GetStageNum(); ++stage)
        stars += std::clamp(progress.BestStars(stage), 0, floors.GetStageItemNum(stage) + 1);  // a hand-edited record may hold more
    return stars;
}

int AllClearedCard::MaxStars(const FloorController& floors) {
    int stars = 0;
    for (int stage = 1; stage <= floors.GetStageNum(); ++stage) stars += floors.GetStageItemNum(stage) + 1;
    return stars;
}

bool AllClearedCard::ShowIfAllCleared(int stage) {
    if (!panel || !_floorScript || stage != _floorScript->GetStageNum()) return false;
    const ProgressData& progress = ProgressManager::Ensure().data();
    // Finishing the last stage does not prove the others are cleared, so each is looked up. The
    // finished stage is among them, so its clear must be recorded before this call.
    for (int s = 1; s <= _floorScript->GetStageNum(); ++s)
        if (!progress.IsCleared(s)) return false;
    panel->SetActive(true);
    RefreshTotal();
    return true;
}

void AllClearedCard::Hide() {
    if (panel) panel->SetActive(false);
}

bool AllClearedCard::isShown() const { return panel && panel->activeInHierarchy(); }

void AllClearedCard::OnButtonGoOn() {
    // A second tap after the card is hidden does nothing, so one showing leads to one Next.
    if (!isShown()) return;
    Hide();
    if (_gcScript) _gcScript->OnButtonNext();
}

void AllClearedCard::RefreshTotal() {
    const Localization& texts = Localization::Get();
    // Stored before the early return; otherwise, with no label set, OnUpdate would call this again
    // every frame.
    _textsRevision = texts.revision();
    if (!totalLabel || !_floorScript) return;
    const int total = TotalStars(ProgressManager::Ensure().data(), *_floorScript);
    totalLabel->text = texts.Format("cleared.total", {std::to_string(total), std::to_string(MaxStars(*_floorScript))});
}

void AllClearedCard::OnUpdate() {
    if (isShown() && _textsRevision != Localization::Get().revision()) RefreshTotal();
}

}  // namespace pourpaw
