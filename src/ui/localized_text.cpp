/*
 * Keeps a label's Text in step with the current language by comparing revision numbers each
 * update, and checks every scene's labels through a check registered with the engine. The check
 * walks the object tree, gathers all problems and rejects the scene with one message.
 */
#include "ui/localized_text.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene_loader.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "ui/localization.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(LocalizedText)

void LocalizedText::Describe(TypeBuilder<LocalizedText>& t) {
    t.Field("key", &LocalizedText::key);
}

// Only a new revision triggers this from OnUpdate, so code that changes `key` at run time must
// call it itself.
void LocalizedText::Refresh() {
    const Localization& texts = Localization::Get();
    _shownRevision = texts.revision();
    _shown = true;
    if (Text* label = GetComponent<Text>()) label->text = texts.Text(key);
}

void LocalizedText::OnUpdate() {
    if (!_shown || _shownRevision != Localization::Get().revision()) Refresh();
}

namespace {

// Climbs from the object to its root, putting each name in front: "/Canvas/Menu/Title".
std::string PathOf(const GameObject* go) {
    std::string path;
    for (const Transform* t = go->transform(); t; t = t->parent()) path = "/" + t->gameObject()->name + path;
    return path;
}

void CheckKeys(const GameObject* go, std::string& problems) {
    if (const auto* label = go->GetComponent<LocalizedText>()) {
        if (!go->GetComponent<Text>())
            problems += "\n  LocalizedText on '" + PathOf(go) + "' needs a Text on the same object";
        else if (!Localization::Get().HasKey(label->key))
            problems += "\n  LocalizedText on '" + PathOf(go) + "': no text '" + label->key + "' in the text files";
    }
    for (const Transform* c : go->transform()->children()) CheckKeys(c->gameObject(), problems);
}

void CheckScene(const std::string& sceneName, const std::vector<GameObject*>& roots) {
    std::string problems;
    // The first key looked up may load the text files, so a bad file surfaces here and is reported
    // as a scene error.
    try {
        for (const GameObject* root : roots) CheckKeys(root, problems);
    } catch (const TextFileError& e) {
        throw SceneLoadError(sceneName + ": " + e.what());
    }
    if (!problems.empty()) throw SceneLoadError(sceneName + ": labels without texts:" + problems);
}

// The initialiser's side effect is the point: it registers the check during static initialisation,
// and the value is not read.
[[maybe_unused]] const bool g_registered = Engine::RegisterGlobalSceneCheck(&CheckScene);

}  // namespace

}  // namespace pourpaw
