// The program's own notification sound: a short two-tone chime made in memory as
// a WAV image (16-bit PCM, mono, 22050 Hz), so no sound file has to ship with it.
#pragma once

#include <string>

namespace missivant {

// The WAV file image of the default notification sound.
const std::string& DefaultNotifySoundWav();

}  // namespace missivant
