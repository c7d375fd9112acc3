#pragma once
// SDL's wave-out device: an audio callback on SDL's thread copies from the
// queued buffers (the driver SDL_AUDIODRIVER names, or SDL's choice).
#include <cstdint>
#include <memory>
#include <string>

#include "host/wave_out.h"

namespace host {

// SDL's device, or null with the reason in `error`.
std::unique_ptr<WaveOut> OpenSdlWaveOut(uint32_t rate, std::string* error = nullptr);

// Makes SDL's device the one OpenWaveOut gives, falling back to the null
// device (said once on stderr) when SDL cannot open one.
void UseSdlWaveOut();

}  // namespace host
