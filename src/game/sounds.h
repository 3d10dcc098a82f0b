// The names of the game's sounds, as the recipe (assets/sound/sounds.json) names them.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace pourpaw::Sounds {

inline constexpr std::string_view kButton = "button";   // every button (the engine's default)
inline constexpr std::string_view kCollect = "collect"; // a food is taken
inline constexpr std::string_view kGrow = "grow";       // the cat grows on a block
inline constexpr std::string_view kShrink = "shrink";
inline constexpr std::string_view kFloor = "floor";     // the cat leaves a floor for the next
inline constexpr std::string_view kWarn = "warn";       // about to leave a floor with food left
inline constexpr std::string_view kFall = "fall";       // through a hole
inline constexpr std::string_view kPan = "pan";         // lands on the frying pan
inline constexpr std::string_view kSizzle = "sizzle";
inline constexpr std::string_view kServe = "serve";     // tossed onto the dish
inline constexpr std::string_view kStar = "star";       // each star of the result
inline constexpr std::string_view kMusic = "music";     // the loop under play

inline constexpr std::string_view kAll[] = {kButton, kCollect, kGrow, kShrink, kFloor, kWarn,
                                            kFall,   kPan,     kSizzle, kServe, kStar,  kMusic};

inline void Play(std::string_view name) { engine::Engine::Get().audio().Play(name); }

}  // namespace pourpaw::Sounds
