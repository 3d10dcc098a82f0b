// What the browser program asks of its page (web/page/pourpaw-page.js): messages shown over
// the canvas, where the canvas is, and writing the data folder through to IndexedDB.
#pragma once

namespace pourpaw::web {

inline constexpr const char* kArtDir = "/art";        // in the preloaded package
inline constexpr const char* kAssetDir = "/assets";
inline constexpr const char* kDataDir = "/data";      // mounted on IndexedDB by the page

// A message over the game, for what the player must know (no WebGL2, say).
void ShowPageError(const char* text);
// The canvas's top left corner in page (client) coordinates.
void CanvasOrigin(double& left, double& top);
// Writes the data folder through to IndexedDB soon (the page coalesces calls).
void PersistData();

}  // namespace pourpaw::web
