// The pause state of the game scene and its menu. The game pauses from the pause button, the
// Escape or P key, or when the window or page loses the player (focus lost, minimised,
// hidden); while paused the game clock holds (Engine::SetPaused: no fixed steps, no routines,
// no tweens on the game clock, the fluid stands), and Continue picks up exactly where it
// stopped. The menu: Continue, Restart stage, Stages, Sound (on/off, volume), Language and,
// where the platform lets a game quit, Quit. Escape or P again goes back one step (from the
// stages list to the menu, from the menu to the game).
//
// A stage chosen in the stages list, and Restart stage, start the game scene again on that
// stage (GameController::RequestStartStage): the hub's normal set-up, camera flight and egg.
// The stages list also opens from the result screen, through a button shown with Next.
// The menu counts the game time played and keeps the settings in the progress record.
#pragma once

#include <string>

#include "platform/component.h"

namespace engine {
class GameObject;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class GameController;
class StageList;

class PauseMenu : public engine::Component {
  public:
    engine::GameObject* pauseButton = nullptr;        // shown while the game runs
    engine::GameObject* menuPanel = nullptr;          // the menu, shown while paused
    engine::GameObject* continueButton = nullptr;     // the menu's Continue (for players like the automatic one)
    StageList* stageList = nullptr;                   // the stages list, on its own panel
    engine::GameObject* quitButton = nullptr;         // hidden where the game cannot quit
    engine::GameObject* resultStagesButton = nullptr; // shown together with the Next control
    engine::GameObject* _nextButton = nullptr;        // the result's Next control
    engine::Text* soundLabel = nullptr;
    engine::Text* volumeLabel = nullptr;
    engine::Text* languageLabel = nullptr;
    int volumeStep = 10;  // percent per press
    GameController* _gcScript = nullptr;

    // Why the game stands: the player asked (a key, the pause button, the stages list from the
    // result), or the window or page lost the player (focus lost, minimised, hidden).
    enum class PauseCause { Player, FocusLost };

    bool isPaused() const { return _paused; }
    PauseCause pauseCause() const { return _pauseCause; }
    bool isStageListOpen() const;
    void Pause(PauseCause cause = PauseCause::Player);
    void Resume();

    // --- controls -----------------------------------------------------------------------
    void OnButtonPause() { Pause(); }
    void OnButtonContinue() { Resume(); }
    void OnButtonRestart();
    void OnButtonStages();
    void OnButtonResultStages();
    void OnButtonStagesBack();
    void OnButtonSound();
    void OnButtonVolumeDown();
    void OnButtonVolumeUp();
    void OnButtonLanguage();
    void OnButtonQuit();
    // A stage chosen in the list: the game scene starts again on it.
    void OnStageChosen(int stage);

    static void Describe(engine::TypeBuilder<PauseMenu>& t);

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    bool UpdatesWhilePaused() const override { return true; }

  private:
    void ShowStageList(bool fromResult);
    void StartStage(int stage);
    void RefreshLabels();

    bool _paused = false;
    PauseCause _pauseCause = PauseCause::Player;
    bool _stagesFromResult = false;
    int _focusListener = 0;
    unsigned _labelsRevision = ~0u;
};

}  // namespace pourpaw
