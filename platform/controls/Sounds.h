// The wave sounds of the window layer's sndPlaySoundA, played by the GStreamer module.
#pragma once

namespace controls {

// Installs the GStreamer module's player of wave files into the window layer (the program does it
// at its start). The module is loaded on the first sound; without it no sound can be played
// (said once on stderr) and the default sound takes its place.
void InstallGstSoundPlayer();

}  // namespace controls
