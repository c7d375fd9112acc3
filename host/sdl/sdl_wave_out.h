#pragma once
// SDL's wave-out device: an audio callback on SDL's thread copies from the
// queued buffers (the driver SDL_AUDIODRIVER names, or SDL's choice).

namespace host {

// Makes SDL's device the one OpenWaveOut gives. It is opened in the
// background when the first buffer is written, and falls back to the null
// device (said once on stderr) when SDL cannot open one.
void UseSdlWaveOut();

}  // namespace host
