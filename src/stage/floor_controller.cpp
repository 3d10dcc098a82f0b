// Sections: set-up · stage build · stage queries and reset · tilting · swipe guides
#include "stage/floor_controller.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cat/collision_controller.h"
#include "game/define_set.h"
#include "game/text_format.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/dish_food.h"
#include "stage/obstacle.h"
#include "stage/stage_item_food.h"
#include "stage/stage_slider.h"
#include "ui/localization.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(FloorController)

void FloorController::Describe(TypeBuilder<FloorController>& t) {
    t.Required("_StageList", &FloorController::_StageList)
        .Required("_swipeGuideList", &FloorController::_swipeGuideList)
        .Field("_textGyro01", &FloorController::_textGyro01)
        .Field("_textGyro02", &FloorController::_textGyro02)
        .Field("_swipeGuide", &FloorController::_swipeGuide)
        .Field("_swipeEnable", &FloorController::_swipeEnable);
    t.Method("OnSwipeR", &FloorController::OnSwipeR)
        .Method("OnSwipeL", &FloorController::OnSwipeL)
        .Method("OnSwipeHRelease", &FloorController::OnSwipeHRelease)
        .Method("OnSwipeU", &FloorController::OnSwipeU)
        .Method("OnSwipeD", &FloorController::OnSwipeD)
        .Method("OnSwipeVRelease", &FloorController::OnSwipeVRelease)
        .Method("ResetGyro", &FloorController::ResetGyro)
        .Method("SetSwipeMode", &FloorController::SetSwipeMode)
        .Method("ShowSwipeGuideGyroH", &FloorController::ShowSwipeGuideGyroH)
        .Method("ShowSwipeGuideGyroV", &FloorController::ShowSwipeGuideGyroV)
        .Method("HideSwipeGuideGyroH", &FloorController::HideSwipeGuideGyroH)
        .Method("HideSwipeGuideGyroV", &FloorController::HideSwipeGuideGyroV);
}

namespace {

// The engine reports angles in [0, 360); the tilt works on signed angles.
float Signed(float a) {
    // 350 becomes -10, while 180 itself stays 180.
    return a > 180.0f ? a - 360.0f : a;
}

// The format ("X={0}, Y={1}") with two numbers into the text, rewritten every fixed step
// without allocating once the text has grown to its length.
void WriteGyroText(Text* text, const std::string& format, float x, float y, int decimals) {
    char numbers[2][64], line[256];
    TextFormat::Fixed(numbers[0], sizeof numbers[0], x, decimals);
    TextFormat::Fixed(numbers[1], sizeof numbers[1], y, decimals);
    size_t n = 0;
    // One place in the line is held back, so a text that is too long is cut at 255 characters.
    for (size_t i = 0; i < format.size() && n + 1 < sizeof line; ++i) {
        // Only {0} and {1} are replaced; other braces are copied as they stand. "X={0}, Y={1}"
        // with 0.5 and -0.25 at two decimals gives "X=0.50, Y=-0.25".
        if (format[i] == '{' && i + 2 < format.size() && (format[i + 1] == '0' || format[i + 1] == '1') &&
            format[i + 2] == '}') {
            for (const char* c = numbers[format[i + 1] - '0']; *c && n + 1 < sizeof line; ++c) line[n++] = *c;
            // Skips the digit and the closing brace; the loop's own step passes the opening one.
            i += 2;
        } else {
            line[n++] = format[i];
        }
    }
    text->text.assign(line, n);
}

}  // namespace

// --- set-up -----------------------------------------------------------------------------------

void FloorController::OnCreate() {
    _colScript = GetComponent<CollisionController>();
    Input::SetGyroEnabled(true);
}

void FloorController::OnStart() {
    if (_swipeGuide) {
        HideSwipeGuideH();
        HideSwipeGuideV();
    }
}

// --- stage build ------------------------------------------------------------------------------

void FloorController::SetStage(int stage, std::vector<DishFood*>& foodList) {
    // Stages are numbered from 1, so index 0 is active for stage 1 and the others are switched
    // off.
    for (size_t i = 0; i < _StageList.size(); ++i) _StageList[i]->SetActive(static_cast<int>(i) + 1 == stage);
    _transStage = _StageList.at(static_cast<size_t>(stage - 1))->transform();
    // Needs _transStage from the line above, and fills the slider list that ResetSliders goes
    // through below.
    AnalyzeStage(foodList);
    // A direction still held from the stage before must not tilt the new floors.
    _floorHMoveType = 0;
    _floorVMoveType = 0;
    ResetSliders();
}

void FloorController::AnalyzeStage(std::vector<DishFood*>& foodList) {
    static const char* const kObstacleTags[] = {
        DefineSet::Tags::ITEM01,    DefineSet::Tags::ADD_CUBE,       DefineSet::Tags::REDUCE_CUBE,
        DefineSet::Tags::GOAL_CUBE, DefineSet::Tags::FLOOR_END_CUBE, DefineSet::Tags::FALL_TRIGGER_CUBE,
        DefineSet::Tags::FALL_CUBE,
    };
    // The four results are emptied first, because this runs again for each stage and the lists
    // would otherwise keep entries of the last one. Zero also serves as the mark for "no start
    // position found yet" in the search below.
    _startPosition = Vector3::zero();
    _obstacleList.clear();
    _floorTransList.clear();
    _sliderList.clear();

    // The walk goes by tags: floors are direct children of the stage, marker and obstacle groups
    // are direct children of a floor, and the markers and blocks are direct children of their
    // group. Anything nested deeper is not found, except sliders, which are searched for through
    // the whole floor.
    for (Transform* floor : _transStage->children()) {
        if (!floor->gameObject()->CompareTag(DefineSet::Tags::FLOOR)) continue;
        // Level the floor before its markers are read: a stage played before (the list wraps
        // round to stage 1) keeps the tilt its floors had when it was left.
        floor->gameObject()->SetActive(true);
        floor->SetLocalEulerAngles({0, 0, 0});
        // The order of the children gives the floor numbers that HideFloor and GetFloorY take,
        // with the first floor as 1.
        _floorTransList.push_back(floor);
        for (StageSlider* slider : floor->gameObject()->GetComponentsInChildren<StageSlider>(true))
            _sliderList.push_back(slider);
        for (Transform* group : floor->children()) {
            GameObject* g = group->gameObject();
            if (g->CompareTag(DefineSet::Tags::START_FLOOR) && _startPosition == Vector3::zero()) {
                // Every marker of the first container with a marker off the origin is taken;
                // the last one wins.
                for (Transform* marker : group->children()) {
                    if (!marker->gameObject()->CompareTag(DefineSet::Tags::START_FLOOR)) continue;
                    // A world position, which is why the floor had to be levelled before this
                    // read.
                    _startPosition = marker->position();
                    Debug::Log("StartField Pos:" + TextFormat::Vector(_startPosition, 1));
                }
            } else if (g->CompareTag(DefineSet::Tags::OBSTACLE)) {
                for (Transform* block : group->children()) {
                    GameObject* b = block->gameObject();
                    for (const char* tag : kObstacleTags) {
                        if (!b->CompareTag(tag)) continue;
                        // Blocks may have been switched off in an earlier play of the stage, so
                        // they are shown again as they are collected.
                        b->SetActive(true);
                        _obstacleList.push_back(b->GetComponent<Obstacle>());
                        ShowItemPicture(_obstacleList.back(), foodList);
                        // One matching tag is enough; going on could enter the block twice.
                        break;
                    }
                }
            }
        }
    }
    Debug::Log("障害物数:" + std::to_string(_obstacleList.size()));
    // Handed over only now, when the list is complete.
    if (_colScript) _colScript->SetObstacleList(_obstacleList);
}

// A food item shows the picture of its food on the dish (and in the counter): item n is the
// stage's dish food n.
void FloorController::ShowItemPicture(const Obstacle* o, const std::vector<DishFood*>& foodList) {
    if (!o || o->type != Obstacle::ObstacleType::Item01) return;
    auto* item = o->gameObject()->GetComponent<StageItemFood>();
    // Numbers start at 1: item 3 takes foodList[2]. With a number outside the list the item keeps
    // the picture it has.
    if (!item || o->number < 1 || o->number > static_cast<int>(foodList.size())) return;
    if (GameObject* look = item->look())
        for (Transform* picture : look->transform()->children())
            DishFood::ShowPicture(picture->gameObject(), foodList[static_cast<size_t>(o->number - 1)]->_foodType);
}

// --- stage queries and reset ------------------------------------------------------------------

void FloorController::ResetFloor() {
    // Brings the stage already collected back to its starting state, without walking the scene
    // again as SetStage does. The held directions are cleared along with the tilt, or the next
    // fixed step would start tilting the level floors.
    ShowFloorAll();
    SetFloorlocalEulerAngles({0, 0, 0});
    _floorHMoveType = 0;
    _floorVMoveType = 0;
    ResetObstacles();
    ResetSliders();
}

void FloorController::ResetSliders() {
    for (StageSlider* slider : _sliderList) slider->ResetMove();
}

void FloorController::ShowFloorAll() {
    for (Transform* floor : _floorTransList) floor->gameObject()->SetActive(true);
}

void FloorController::HideFloor(int num) {
    // The number is 1-based, and one without a floor throws std::out_of_range, 0 included, because
    // 0 - 1 wraps to a huge index.
    _floorTransList.at(static_cast<size_t>(num - 1))->gameObject()->SetActive(false);
}

void FloorController::HideFloorsAbove(float worldY) {
    // Compares the height of the floor's own origin, which its tilt does not move. A floor exactly
    // at worldY stays visible.
    for (Transform* floor : _floorTransList)
        if (floor->position().y > worldY) floor->gameObject()->SetActive(false);
}

void FloorController::ResetObstacles() {
    for (Obstacle* o : _obstacleList) o->Reset();
}

void FloorController::SetFloorlocalEulerAngles(Vector3 angle) {
    for (Transform* floor : _floorTransList) floor->SetLocalEulerAngles(angle);
}

void FloorController::SetFloorlocalRotation(Quaternion quo) {
    for (Transform* floor : _floorTransList) floor->SetLocalRotation(quo);
}

int FloorController::GetItemNum() const {
    // Counts in the list of the stage that is set up; GetStageItemNum answers for a stage by its
    // number.
    int n = 0;
    for (const Obstacle* o : _obstacleList)
        if (o->type == Obstacle::ObstacleType::Item01) ++n;
    return n;
}

int FloorController::GetStageItemNum(int stage) const {
    // Unlike the lookups that throw, a number without a stage counts as having no items.
    if (stage < 1 || static_cast<size_t>(stage) > _StageList.size() || !_StageList[stage - 1]) return 0;
    int n = 0;
    // Searches the stage's objects directly, so the stage need not have been set up and
    // _obstacleList is left untouched.
    for (const Obstacle* o : _StageList[stage - 1]->GetComponentsInChildren<Obstacle>(true))
        if (o->type == Obstacle::ObstacleType::Item01) ++n;
    return n;
}

float FloorController::GetFloorY(int num) const {
    return _floorTransList.at(static_cast<size_t>(num - 1))->position().y;
}

// --- tilting ----------------------------------------------------------------------------------

// The sliding blocks run on the attempt's clock: while the floors take tilting.
void FloorController::OnFixedUpdate() {
    // One input source drives the floors at a time. Both paths check _moveEnabled themselves, and
    // the sliders step after the floors have turned.
    if (_swipeEnable)
        UpdateMoveFloor();
    else
        UpdateMoveFloorGyro();
    if (_moveEnabled)
        for (StageSlider* slider : _sliderList) slider->Step(Time::fixedDeltaTime());
}

void FloorController::UpdateMoveFloor() {
    // With no direction held the floors keep the tilt they have; they do not swing back to level.
    if ((_floorHMoveType == 0 && _floorVMoveType == 0) || !_moveEnabled) return;
    // The first floor stands for all of them, since the tilt is written to every floor together.
    // The stage therefore needs at least one floor, or at() throws.
    Vector3 e = _floorTransList.at(0)->localEulerAngles();
    float x = e.x, z = e.z;
    if (_floorHMoveType == 1) {
        // The angle may be read as 350 for -10, so it is made signed after the step and before the
        // limit test. At the opposite limit, +15, the step is already taken off when the test
        // comes, so the floor leaves that limit at once.
        z = Signed(z - TILT_STEP);
        if (std::fabs(z) >= TILT_LIMIT) z = -TILT_LIMIT;
    } else if (_floorHMoveType == 2) {
        z = Signed(z + TILT_STEP);
        if (std::fabs(z) >= TILT_LIMIT) z = TILT_LIMIT;
    }
    // Handled apart from the horizontal direction, so both can be held together for a diagonal
    // tilt.
    if (_floorVMoveType == 1) {
        x = Signed(x + TILT_STEP);
        if (std::fabs(x) >= TILT_LIMIT) x = TILT_LIMIT;
    } else if (_floorVMoveType == 2) {
        x = Signed(x - TILT_STEP);
        if (std::fabs(x) >= TILT_LIMIT) x = -TILT_LIMIT;
    }
    SetFloorlocalEulerAngles({x, e.y, z});
}

void FloorController::UpdateMoveFloorGyro() {
    if (!_moveEnabled) return;
    Vector3 g = Input::gyroGravity();
    // Must come before the first readout, which uses the format fetched here.
    RefreshGyroFormats();
    if (_textGyro01) WriteGyroText(_textGyro01, _gyroValueFormat, g.x, g.y, 2);
    // Proportional targets outside a dead zone around the reference, limited to ±15°.
    float bx = _baseGyro.x, by = _baseGyro.y;
    float c = 0;
    if (g.x > bx + GYRO_DEAD_ZONE) {
        // Measured from the edge of the dead zone, not from the reference, so the target grows
        // from 0 without a jump. The minus sign makes a larger x turn z downwards, the same way as
        // OnSwipeR.
        c = (g.x - (bx + GYRO_DEAD_ZONE)) * -GYRO_GAIN;
        if (c < -TILT_LIMIT) c = -TILT_LIMIT;
    } else if (g.x < bx - GYRO_DEAD_ZONE) {
        // The difference is negative here, and the negative gain turns it into a positive angle,
        // as with OnSwipeL.
        c = (g.x - (bx - GYRO_DEAD_ZONE)) * -GYRO_GAIN;
        if (c > TILT_LIMIT) c = TILT_LIMIT;
    }
    float e = 0;
    // No minus sign on this axis: a larger y raises the x angle, the same way as OnSwipeU.
    if (g.y > by + GYRO_DEAD_ZONE) {
        e = (g.y - (by + GYRO_DEAD_ZONE)) * GYRO_GAIN;
        if (e > TILT_LIMIT) e = TILT_LIMIT;
    } else if (g.y < by - GYRO_DEAD_ZONE) {
        e = (g.y - (by - GYRO_DEAD_ZONE)) * GYRO_GAIN;
        if (e < -TILT_LIMIT) e = -TILT_LIMIT;
    }
    Transform* floor1 = _floorTransList.at(0);
    // Read before the turn below, so the second readout shows the tilt at the start of this step.
    Vector3 read = floor1->localEulerAngles();
    // Small targets leave the floors where they are, so a hand's tremor does not level them.
    if (std::fabs(c) > 1 || std::fabs(e) > 1) {
        // One target beyond 1 degree is enough to act on both: c = 1.5 with e = 0.4 steers towards
        // both angles, while 0.6 and 0.4 change nothing.
        Quaternion target = Quaternion::Euler(e, 0, c);
        // Turns by at most TILT_STEP in each fixed step, so a sudden movement of the device
        // reaches the floors gradually. The result is worked out once from the first floor and
        // given to all.
        SetFloorlocalRotation(Quaternion::RotateTowards(floor1->localRotation(), target, TILT_STEP));
    }
    // The z angle comes first because it follows gravity's x, which matches the order of the first
    // readout.
    if (_textGyro02) WriteGyroText(_textGyro02, _gyroAngleFormat, Signed(read.z), Signed(read.x), 1);
}

// The readouts' texts in the player's language, fetched again only when it changes.
void FloorController::RefreshGyroFormats() {
    const Localization& texts = Localization::Get();
    // The test for an empty format makes the first call fetch the texts even if the revision
    // already equals the stored one.
    if (_gyroFormatsRevision == texts.revision() && !_gyroValueFormat.empty()) return;
    _gyroFormatsRevision = texts.revision();
    _gyroValueFormat = texts.Text("hint.gyro_value");
    _gyroAngleFormat = texts.Text("hint.gyro_angle");
}

void FloorController::OnSwipeR() {
    // Only records the direction and shows its guide; the turning happens in UpdateMoveFloor at
    // each fixed step until the release sets 0 again.
    _floorHMoveType = 1;
    ShowSwipeGuideH(1);
}
void FloorController::OnSwipeL() {
    _floorHMoveType = 2;
    ShowSwipeGuideH(2);
}
void FloorController::OnSwipeHRelease() {
    // Clears right and left alike and leaves a held vertical direction in force.
    _floorHMoveType = 0;
    HideSwipeGuideH();
}
void FloorController::OnSwipeU() {
    // Type 1 raises the x angle and type 2 lowers it.
    _floorVMoveType = 1;
    ShowSwipeGuideV(1);
}
void FloorController::OnSwipeD() {
    _floorVMoveType = 2;
    ShowSwipeGuideV(2);
}
void FloorController::OnSwipeVRelease() {
    _floorVMoveType = 0;
    HideSwipeGuideV();
}

void FloorController::SetTouchEnabled(bool b) {
    // Holds back swipe tilting, gyro tilting and the sliders together. The gyro reference is taken
    // anew on switching off as well as on.
    _moveEnabled = b;
    ResetGyro();
}

void FloorController::ResetGyro() {
    // Only y takes the present reading, so the angle at which the player holds the device becomes
    // neutral: held at y = -0.6, tilting counts from -0.6. The x reference stays 0, so sideways
    // tilt is measured from level.
    _baseGyro = {0, Input::gyroGravity().y};
}

void FloorController::SetSwipeMode(bool b) {
    // Dropped on a change of mode, since a direction recorded earlier would otherwise act as soon
    // as swiping is on.
    _floorHMoveType = 0;
    _floorVMoveType = 0;
    _swipeEnable = b;
}

// --- swipe guides: 0 right, 1 left, 2 up, 3 down ----------------------------------------------

void FloorController::SetGuideActive(int index, bool active) {
    _swipeGuideList.at(static_cast<size_t>(index))->SetActive(active);
}

void FloorController::ShowSwipeGuideH(int num) {
    if (!_swipeGuide) return;
    // Each call sets both guides of the axis, so a change from right to left without a release
    // leaves only the new one lit.
    SetGuideActive(0, num == 1);
    SetGuideActive(1, num == 2);
}

void FloorController::ShowSwipeGuideV(int num) {
    // Without the _swipeGuide object the guide list is not touched, so a scene can leave the
    // guides out.
    if (!_swipeGuide) return;
    SetGuideActive(2, num == 1);
    SetGuideActive(3, num == 2);
}

void FloorController::HideSwipeGuideH() {
    // Leaves the vertical pair alone, as its direction may still be held.
    if (!_swipeGuide) return;
    SetGuideActive(0, false);
    SetGuideActive(1, false);
}

void FloorController::HideSwipeGuideV() {
    if (!_swipeGuide) return;
    SetGuideActive(2, false);
    SetGuideActive(3, false);
}

}  // namespace pourpaw
