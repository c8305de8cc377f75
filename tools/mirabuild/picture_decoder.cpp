/*
 * Reads a picture host file into a frame list set up with the image key, choosing the reader by
 * the file's extension and rethrowing reader errors as EBuildError. Each frame is then drawn onto
 * a 32-bit surface. Its mask, when it has one, is drawn onto a second surface. Both go into one
 * PNG whose alpha is the mask. Paths are returned in frame order.
 */
#include "picture_decoder.h"

#include <filesystem>

#include "build_error.h"
#include "common/error.h"
#include "game_builder.h"
#include "graphics/dibx.h"
#include "graphics/frame_to_surface.h"
#include "graphics/rime_image.h"
#include "platform/png_encoder.h"

namespace mira::build {

std::vector<std::string> DecodePicture(const std::string& file, const std::string& out_dir, uint32_t key) {
  namespace fs = std::filesystem;
  std::string bytes = ReadHostFile(file);
  TMemoryStream s;
  s.Write(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  TRimeFrameList list(key);
  const std::string ext = fs::path(file).extension().string();
  // Only the all-lowercase and all-uppercase extensions are matched, so a name like "a.Png" is
  // handed to LoadFromStream as a layered image.
  try {
    if (ext == ".png" || ext == ".PNG")
      list.LoadPng(s.Memory(), bytes.size(), file);
    else if (ext == ".bmp" || ext == ".BMP" || ext == ".dib" || ext == ".DIB")
      list.LoadBmp(s.Memory(), bytes.size(), file);
    else
      list.LoadFromStream(s, false, file);
  } catch (const EMiraError& e) {
    throw EBuildError(e.what());
  }
  std::vector<std::string> written;
  const std::string stem = fs::path(file).stem().string();
  for (int32_t i = 0; i < list.Count(); ++i) {
    TDIBX colour, mask;
    colour.SetSize(1, 1, 32);
    AssignToSurface(list.Frame(i), colour);
    // When MaskToSurface reports no mask, the encoder gets a null mask and pitch 0, and the PNG
    // alpha comes from the colour surface alone.
    const bool masked = MaskToSurface(list.Frame(i), mask);
    std::string png, error;
    if (!platform::EncodePngWithAlpha(colour.Lock(0, 0), colour.Pitch(), colour.Width(), colour.Height(),
                                      masked ? mask.Lock(0, 0) : nullptr, masked ? mask.Pitch() : 0, png, error))
      throw EBuildError(file + ": frame " + std::to_string(i) + ": " + error);
    // For example, "pics/title.rim" with out_dir "out" writes its third frame as
    // "out/title_2.png".
    std::string path = (fs::path(out_dir) / (stem + "_" + std::to_string(i) + ".png")).string();
    WriteHostFile(path, png);
    written.push_back(path);
  }
  return written;
}

}  // namespace mira::build
