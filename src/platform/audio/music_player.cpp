#include "platform/audio/music_player.h"

#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MusicPlayer)

void MusicPlayer::Describe(TypeBuilder<MusicPlayer>& t) { t.Field("music", &MusicPlayer::music); }

void MusicPlayer::OnEnable() { Engine::Get().audio().PlayMusic(music); }

void MusicPlayer::OnDisable() {
    // A later scene's player may have taken over already.
    Audio& audio = Engine::Get().audio();
    if (audio.music() == music) audio.StopMusic();
}

}  // namespace engine
