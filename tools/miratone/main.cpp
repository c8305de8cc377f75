// miratone: renders a score in the text form of tone_score.h into an Ogg Vorbis or WAV file (by
// the output's extension). The demo's music and sounds are made with it at build time.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "sound_writer.h"
#include "tone_score.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: miratone SCORE OUT.ogg|OUT.wav\n", stderr);
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  try {
    std::ifstream file(in, std::ios::binary);
    if (!file) throw std::runtime_error("cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<int16_t> samples = mira::tone::Render(mira::tone::ParseScore(text.str()));
    const bool wav = out.size() >= 4 && out.compare(out.size() - 4, 4, ".wav") == 0;
    const std::string bytes = wav ? mira::tone::EncodeWav(samples) : mira::tone::EncodeOgg(samples);
    std::ofstream file_out(out, std::ios::binary);
    file_out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file_out) throw std::runtime_error(out + " cannot be written");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "miratone: %s: %s\n", in.c_str(), e.what());
    return 1;
  }
  return 0;
}
