// The game's shared vocabulary: tag strings, enumerations several components exchange, and
// class-wide tuning values.
#pragma once

namespace pourpaw::DefineSet {

// Tags compare by exact, case-sensitive equality. The frying pan's tag is "FlyingPan", with an l.
struct Tags {
    static constexpr const char* ADD_CUBE = "AddCube";
    static constexpr const char* REDUCE_CUBE = "ReduceCube";
    static constexpr const char* START_FLOOR = "StartFloor";
    static constexpr const char* ITEM01 = "Item01";
    static constexpr const char* GOAL_CUBE = "GoalCube";
    static constexpr const char* FLOOR_END_CUBE = "FloorEndCube";
    static constexpr const char* FALL_CUBE = "FallCube";
    static constexpr const char* FALL_TRIGGER_CUBE = "FallTriggerCube";
    static constexpr const char* FLOOR = "Floor";
    static constexpr const char* FRYING_PAN = "FlyingPan";
    static constexpr const char* IN_WALL = "InWall";
    static constexpr const char* OUT_WALL = "OutWall";
    static constexpr const char* OBSTACLE = "Obstacle";
};

// The kind of a food on the dish; the value indexes the lists of food pictures.
enum class FoodType : int { Bagel = 0, Bacon = 1, Sausage = 2, Cheese = 3, Tomato = 4, Broccoli = 5 };

// The screen being shown; the value indexes the interface's list of groups.
enum class ScreenType : int { Title = 0, Game = 1, Finish = 2 };

// Tuning of the cat's size.
struct Setting {
    static constexpr float catScaleDiffOnce = 0.1f;  // one grow or shrink block
    static constexpr float catMinScale = 0.1f;       // a shrink block has no effect at or below it
    static constexpr float catMaxScale = 1.0f;       // the start scale; a grow block has no effect at or above it
};

// The reference portrait screen in pixels.
struct WindowSetting {
    static constexpr float DEFAULT_WIDE = 750;
    static constexpr float DEFAULT_HEIGHT = 1334;
};

struct DebugSwitch {
    // When true, start-up creates a fresh player record even if one is stored.
    static inline bool DB_FORCE_INIT = false;
};

}  // namespace pourpaw::DefineSet
