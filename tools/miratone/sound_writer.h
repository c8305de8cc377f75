// Interleaved 44.1 kHz 16-bit stereo samples as the bytes of a sound file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira::tone {

// Ogg Vorbis at a quality of 0..1 (libvorbisenc's variable bit rate).
std::string EncodeOgg(const std::vector<int16_t>& stereo, float quality = 0.4f);
// A RIFF WAVE file of PCM.
std::string EncodeWav(const std::vector<int16_t>& stereo);

}  // namespace mira::tone
