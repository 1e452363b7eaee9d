// The package's welcome sound: "audio.wav" or "audio.mp3" beside the setup.
// Every error here is ignored: a sound is never worth failing a setup over.
#pragma once

#include "session/session.h"

namespace session {

void StartAudio(Session& s);
void StopAudio(Session& s);

}  // namespace session
