/*
 * Builds a grid of stage cells and repaints it from the floor controller's stage count and the
 * player's progress. Refresh has Build add whatever cells are missing, then rewrites each cell's
 * visibility, colour, button and texts. The cells stay in _cells in stage order, so index i stands
 * for stage i + 1 throughout. A press travels the other way, from the cell's button to the pause
 * menu's OnStageChosen.
 */
#include "ui/stage_list.h"

#include <stdexcept>
#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "save/progress_data.h"
#include "stage/floor_controller.h"
#include "ui/localization.h"
#include "ui/pause_menu.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(StageList)

void StageList::Describe(TypeBuilder<StageList>& t) {
    t.Required("cellTemplate", &StageList::cellTemplate)
        .Field("cellParent", &StageList::cellParent)
        .Field("columns", &StageList::columns)
        .Field("cellStep", &StageList::cellStep)
        .Field("firstCell", &StageList::firstCell)
        .Field("openColor", &StageList::openColor)
        .Field("lockedColor", &StageList::lockedColor)
        .Required("_floorScript", &StageList::_floorScript)
        .Field("_menuScript", &StageList::_menuScript);
}

namespace {

// A best of 2 out of 3 gives "★★☆". The loop runs to the larger of the two numbers, so a best
// above most still shows in full.
std::string StarsText(int best, int most) {
    std::string s;
    for (int i = 0; i < std::max(best, most); ++i) s += i < best ? "★" : "☆";
    return s;
}

// Gives null when the cell has no child of that name or the child lacks a T, so callers test the
// result and a template may leave a text out.
template <class T>
T* Child(GameObject* cell, const char* name) {
    Transform* t = cell->transform()->Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace

void StageList::Build(int count) {
    if (!cellTemplate) throw std::logic_error("StageList on '" + gameObject()->name + "': cellTemplate is not set");
    // Starting at the current size makes a repeated call add just the missing cells. A smaller
    // count removes nothing; Refresh hides the surplus.
    for (int i = static_cast<int>(_cells.size()); i < count; ++i) {
        GameObject* cell = Ui::Duplicate(cellTemplate, cellParent ? cellParent->transform() : transform());
        cell->name = "Stage" + std::to_string(i + 1);
        cell->SetActive(true);
        if (auto* rect = cell->GetComponent<RectTransform>()) {
            // Cells fill row by row: with 3 columns, i = 4 lands in column 1, row 1, which the
            // default step and first cell put at (0, 40). The max keeps a columns value of 0 from
            // dividing by zero.
            const int column = i % std::max(1, columns), row = i / std::max(1, columns);
            rect->anchoredPosition = {firstCell.x + cellStep.x * static_cast<float>(column),
                                      firstCell.y - cellStep.y * static_cast<float>(row)};
        }
        const int stage = i + 1;
        if (auto* button = cell->GetComponent<Button>()) {
            // The listener looks the list up through a Ref at press time instead of holding a bare
            // this, so a press does nothing once the list is gone.
            Ref<StageList> self(this);
            button->onClick.AddListener([self, stage] {
                if (StageList* list = self.get(); list && list->_menuScript) list->_menuScript->OnStageChosen(stage);
            });
        }
        _cells.push_back(cell);
    }
}

void StageList::Refresh(const ProgressData& progress) {
    if (!_floorScript) throw std::logic_error("StageList on '" + gameObject()->name + "': _floorScript is not set");
    const int count = _floorScript->GetStageNum();
    Build(count);
    const Localization& texts = Localization::Get();
    for (int i = 0; i < static_cast<int>(_cells.size()); ++i) {
        GameObject* cell = _cells[static_cast<size_t>(i)];
        const int stage = i + 1;
        cell->SetActive(stage <= count);
        const bool open = progress.IsOpen(stage);
        if (auto* image = cell->GetComponent<Image>()) image->color = open ? openColor : lockedColor;
        if (auto* button = cell->GetComponent<Button>()) button->interactable = open;
        if (auto* number = Child<Text>(cell, "Number")) number->text = std::to_string(stage);
        // A stage has one star more than its items, so 2 items give a row of 3.
        if (auto* stars = Child<Text>(cell, "Stars"))
            stars->text = open ? StarsText(progress.BestStars(stage), _floorScript->GetStageItemNum(stage) + 1)
                               : texts.Text("stages.locked");
    }
}

}  // namespace pourpaw
