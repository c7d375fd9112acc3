#pragma once
// SDL's wave-out device: an audio callback on SDL's thread copies from the
// queued buffers (the driver SDL_AUDIODRIVER names, or SDL's choice).

namespace host {

// Makes SDL's device the one OpenWaveOut gives. It is opened in the
// background when the first buffer is written, and falls back to the null
// device (said once on stderr) when SDL cannot open one.
void UseSdlWaveOut();

// Stops SDL's audio subsystem and forgets that the null device was said to
// stand in, as at the program's start, so that a test sees the driver it
// names. No SDL device may be open.
void ResetSdlAudio();

}  // namespace host
