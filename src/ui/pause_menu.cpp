// Sections: set-up · pause and resume · controls · per frame
#include "ui/pause_menu.h"

#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "save/progress_manager.h"
#include "ui/localization.h"
#include "ui/stage_list.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(PauseMenu)

void PauseMenu::Describe(TypeBuilder<PauseMenu>& t) {
    t.Field("pauseButton", &PauseMenu::pauseButton)
        .Field("menuPanel", &PauseMenu::menuPanel)
        .Field("continueButton", &PauseMenu::continueButton)
        .Field("stageList", &PauseMenu::stageList)
        .Field("quitButton", &PauseMenu::quitButton)
        .Field("resultStagesButton", &PauseMenu::resultStagesButton)
        .Field("_nextButton", &PauseMenu::_nextButton)
        .Field("soundLabel", &PauseMenu::soundLabel)
        .Field("volumeLabel", &PauseMenu::volumeLabel)
        .Field("languageLabel", &PauseMenu::languageLabel)
        .Field("volumeStep", &PauseMenu::volumeStep)
        .Field("_gcScript", &PauseMenu::_gcScript);
    t.Method("OnButtonPause", &PauseMenu::OnButtonPause)
        .Method("OnButtonContinue", &PauseMenu::OnButtonContinue)
        .Method("OnButtonRestart", &PauseMenu::OnButtonRestart)
        .Method("OnButtonStages", &PauseMenu::OnButtonStages)
        .Method("OnButtonResultStages", &PauseMenu::OnButtonResultStages)
        .Method("OnButtonStagesBack", &PauseMenu::OnButtonStagesBack)
        .Method("OnButtonSound", &PauseMenu::OnButtonSound)
        .Method("OnButtonVolumeDown", &PauseMenu::OnButtonVolumeDown)
        .Method("OnButtonVolumeUp", &PauseMenu::OnButtonVolumeUp)
        .Method("OnButtonLanguage", &PauseMenu::OnButtonLanguage)
        .Method("OnButtonQuit", &PauseMenu::OnButtonQuit);
}

namespace {
// Accepts null, so a scene may leave out any object switched through here.
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

// --- set-up -----------------------------------------------------------------------------------

void PauseMenu::OnCreate() {
    ProgressManager::Ensure();
    // Sets the layout of a running game, whatever active flags the scene was saved with.
    Show(menuPanel, false);
    if (stageList) stageList->gameObject()->SetActive(false);
    Show(pauseButton, true);
    Show(resultStagesButton, false);
    Show(quitButton, Application::CanQuit());
}

void PauseMenu::OnEnable() {
    // The listener holds a Ref instead of a bare `this` and tests it on each call. It reacts to
    // losing focus only: getting focus back does not resume the game.
    Ref<PauseMenu> self(this);
    _focusListener = Engine::Get().AddFocusListener([self](bool focused) {
        if (PauseMenu* menu = self.get(); menu && !focused) menu->Pause(PauseCause::FocusLost);
    });
}

// Releases the engine's pause directly, without Resume, so no panel is switched and nothing is
// saved here.
void PauseMenu::OnDisable() {
    Engine::Get().RemoveFocusListener(_focusListener);
    // A menu that goes away never leaves the game standing still.
    if (_paused) Engine::Get().SetPaused(false);
    _paused = false;
}

// --- pause and resume -------------------------------------------------------------------------

bool PauseMenu::isStageListOpen() const { return stageList && stageList->gameObject()->activeSelf(); }

void PauseMenu::Pause(PauseCause cause) {
    // The first cause stands: losing focus while the player has already paused leaves the cause at
    // Player.
    if (_paused) return;
    _paused = true;
    _pauseCause = cause;
    Engine::Get().SetPaused(true);
    Show(pauseButton, false);
    Show(resultStagesButton, false);
    Show(menuPanel, true);
    RefreshLabels();
}

// The result's stages button is not touched here; OnUpdate shows it again if Next is visible.
void PauseMenu::Resume() {
    if (!_paused) return;
    _paused = false;
    Show(menuPanel, false);
    if (stageList) stageList->gameObject()->SetActive(false);
    Show(pauseButton, true);
    Engine::Get().SetPaused(false);
    // Uses Instance and tests it, so resuming does not ask for a progress manager where there is
    // none.
    if (ProgressManager* progress = ProgressManager::Instance()) progress->Save();  // the settings
}

void PauseMenu::ShowStageList(bool fromResult) {
    if (!stageList) return;
    // Does nothing when coming from the menu. From the result screen it pauses the game and
    // thereby shows the menu panel, so the panel has to be hidden after this call, not before.
    Pause();
    // Remembered for OnButtonStagesBack, which has to know where to return to.
    _stagesFromResult = fromResult;
    Show(menuPanel, false);
    stageList->gameObject()->SetActive(true);
    stageList->Refresh(ProgressManager::Ensure().data());
}

// Resume comes first, so the pause is lifted and the settings are saved before the scene goes. The
// stage is requested before the current scene is loaded again by its own name.
void PauseMenu::StartStage(int stage) {
    Resume();
    GameController::RequestStartStage(stage);
    Engine::Get().LoadScene(Engine::Get().sceneName());
}

// --- controls ---------------------------------------------------------------------------------

void PauseMenu::OnButtonRestart() { StartStage(_gcScript ? _gcScript->NowStage() : 1); }

void PauseMenu::OnButtonStages() { ShowStageList(false); }

void PauseMenu::OnButtonResultStages() { ShowStageList(true); }

void PauseMenu::OnButtonStagesBack() {
    // Opened from the result, the list was never reached through the menu, so going back returns
    // straight to the game. Opened from the menu, it returns there and the game stays paused.
    if (_stagesFromResult) {
        Resume();
        return;
    }
    if (stageList) stageList->gameObject()->SetActive(false);
    Show(menuPanel, true);
    RefreshLabels();
}

void PauseMenu::OnStageChosen(int stage) {
    // A stage that is not open is ignored: the list stays up and the game stays paused.
    if (ProgressManager::Ensure().data().IsOpen(stage)) StartStage(stage);
}

void PauseMenu::OnButtonSound() {
    ProgressManager& progress = ProgressManager::Ensure();
    progress.SetSoundOn(!progress.data().soundOn);
    RefreshLabels();
}

void PauseMenu::OnButtonVolumeDown() {
    ProgressManager& progress = ProgressManager::Ensure();
    // The sum is not limited here: at volume 5 with a step of 10, SetVolume is handed -5. The
    // label then shows the value the record holds, not the one requested.
    progress.SetVolume(progress.data().volume - volumeStep);
    RefreshLabels();
}

void PauseMenu::OnButtonVolumeUp() {
    ProgressManager& progress = ProgressManager::Ensure();
    progress.SetVolume(progress.data().volume + volumeStep);
    RefreshLabels();
}

void PauseMenu::OnButtonLanguage() {
    // The next code goes to the progress manager, not to Localization directly; RefreshLabels then
    // reads the current language back from Localization.
    ProgressManager::Ensure().SetLanguage(Localization::Get().NextLanguage());
    RefreshLabels();
}

void PauseMenu::OnButtonQuit() {
    // Tested again although OnCreate hides the button in that case, since the method can be called
    // without it.
    if (!Application::CanQuit()) return;
    if (ProgressManager* progress = ProgressManager::Instance()) progress->Save();
    Application::Quit();
}

// --- per frame --------------------------------------------------------------------------------

void PauseMenu::RefreshLabels() {
    const Localization& texts = Localization::Get();
    // Noted so that OnUpdate does not refresh again for the same revision. The field starts at
    // ~0u, which differs from the first real revisions, so the first update fills the labels.
    _labelsRevision = texts.revision();
    const ProgressData& data = ProgressManager::Ensure().data();
    // The word for on or off is itself a translated text, put into the "{0}" of "pause.sound".
    if (soundLabel) soundLabel->text = texts.Format("pause.sound", {texts.Text(data.soundOn ? "pause.on" : "pause.off")});
    if (volumeLabel) volumeLabel->text = texts.Format("pause.volume", {std::to_string(data.volume) + "%"});
    if (languageLabel) languageLabel->text = texts.Format("pause.language", {texts.LanguageName(texts.language())});
    // An open stages list is refreshed along with the labels, so a language switch reaches it too.
    if (isStageListOpen()) stageList->Refresh(data);
}

void PauseMenu::OnUpdate() {
    if (Input::UseKeyDown(KeyCode::Escape) || Input::UseKeyDown(KeyCode::P)) {
        // Asked before _paused, because the game is paused while the list is open as well; the
        // other order would skip the menu and resume at once.
        if (isStageListOpen())
            OnButtonStagesBack();
        else if (_paused)
            Resume();
        else
            Pause();
    }
    // Polled every update, after the keys, so the button follows both Next and a pause that began
    // or ended in this very frame.
    Show(resultStagesButton, !_paused && _nextButton && _nextButton->activeInHierarchy());
    // This component also updates while paused, so the test keeps menu time out of the play time.
    if (!_paused) ProgressManager::Ensure().AddPlayTime(Time::deltaTime());
    if (_labelsRevision != Localization::Get().revision()) RefreshLabels();
}

}  // namespace pourpaw
