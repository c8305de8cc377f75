/*
 * Writes the presented picture to a host path as a PNG file, reporting any failure on stderr.
 */
#include "shell/screenshot.h"

#include "platform/console.h"
#include "platform/host_paths.h"
#include "platform/png_encoder.h"

namespace mira {

bool SaveScreenshot(const std::string& path, const platform::PictureView& p) {
  std::string png, error;
  if (p.width == 0) {
    error = "no picture was presented";
  } else if (platform::EncodePng(p.pixels, p.pitch, p.width, p.height, png, error) &&
             !platform::WriteWholeHostFile(path, png)) {
    error = "cannot write the file";
  }
  if (error.empty()) return true;
  platform::WriteStderr("miraplayer: screenshot " + path + ": " + error + "\n");
  return false;
}

}  // namespace mira
