// Re-skins the cat's rigid parts. Their texture holds the four cat patterns in a grid of
// 2 columns × 4 rows; a pattern is chosen by shifting every texture coordinate by a whole
// cell from the coordinates the meshes had at start-up (which select pattern 1's cell).
// The liquid body and the parts drawn in plain colour (the ears) take the pattern's coat
// colour, so the whole cat is one colour.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatPartsUvChanger : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CatPartsUvChanger>& t);

    // The cell offset of a pattern: 1 → (0, 0), 2 → (0.5, 0), 3 → (0, −0.25), 4 → (0.5, −0.25),
    // anything else → (0, 0).
    static engine::Vector2 PatternOffset(int catNumber);

    void InitUvList();                                 // stores the start-up coordinates
    void ChangeUvAllParts(int changeNumber);           // every part to pattern changeNumber
    void ChangeUvTail2X4(int partsIndex, int catNumber);

    const std::vector<engine::GameObject*>& catPartsList() const { return _catPartsList; }
    const std::vector<std::vector<engine::Vector2>>& initUvList() const { return _initUvList; }
    void SetCatPartsList(std::vector<engine::GameObject*> parts) { _catPartsList = std::move(parts); }
    // Pattern n's coat colour (pattern 1's for a number without one); white when none is set.
    engine::Color CoatColor(int catNumber) const;

private:
    std::vector<engine::GameObject*> _catPartsList;
    std::vector<engine::Color> _coatColors;           // per pattern, 1 … 4
    std::vector<engine::GameObject*> _coatRenderers;  // a FluidRenderer or MeshRenderer on each
    std::vector<std::vector<engine::Vector2>> _initUvList;
};

}  // namespace pourpaw
