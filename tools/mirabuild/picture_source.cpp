// compression zlib|raw|jpeg      quality 90        blocks 16, 16        shuffle
// background $FFFFFF             first_layer_opaque
// frame delay=100, transparent=$00FF00
// layer "bg.png", opacity=200, hidden, noalpha, transparent=$FF00FF
// rect1 0, 0, 10, 10             rect2 ...
#include "picture_source.h"

#include <filesystem>
#include <vector>

#include "args.h"
#include "build_error.h"
#include "common/cp932.h"
#include "common/error.h"
#include "game_builder.h"
#include "lexer.h"
#include "platform/image_codecs.h"
#include "rime_writer.h"

namespace mira::build {

namespace {

namespace fs = std::filesystem;

// A picture file as a 24-bit layer picture; its alpha (PNG) becomes the mask.
TDIBSurface LoadPicture(const fs::path& path) {
  std::string bytes = ReadHostFile(path.string());
  platform::DecodedImage img;
  std::string error;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // The format is chosen by the 8-byte PNG signature, not the extension. Anything else, including
  // a file shorter than 8 bytes, goes to the JPEG decoder.
  bool png = bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
  // When the decoder fails without a message, a generic one is used so the error still says what
  // went wrong.
  if (!(png ? platform::DecodePng(data, bytes.size(), img, error) : platform::DecodeJpeg(data, bytes.size(), img, error)))
    throw EBuildError(path.string() + ": " + (error.empty() ? "not a PNG or JPEG picture" : error));
  TDIBSurface p;
  p.Create(img.width, img.height, 24);
  // img.bgr holds rows packed at width*3 bytes each. Copying row by row through Row(y) leaves the
  // surface's own row layout to the surface.
  for (int32_t y = 0; y < img.height; ++y)
    std::copy_n(img.bgr.data() + size_t(y) * size_t(img.width) * 3, size_t(img.width) * 3, p.Row(y));
  // A mask surface is made only when the decoder returned alpha, copied at one byte per pixel. A
  // JPEG therefore gives a layer with no mask.
  if (!img.alpha.empty()) {
    TDIBSurface& m = p.CreateMask();
    for (int32_t y = 0; y < img.height; ++y)
      std::copy_n(img.alpha.data() + size_t(y) * size_t(img.width), size_t(img.width), m.Row(y));
  }
  return p;
}

// Swaps the red and blue bytes of a $RRGGBB number. For example, $FF8000 becomes $0080FF. Bits
// above the low 24 are dropped.
int32_t RgbToColor(int32_t rgb) { return (rgb >> 16 & 255) | (rgb & 0xFF00) | (rgb & 255) << 16; }

// True only for an unnamed argument made of a single name token matching word in any case, such as
// "hidden" or "Hidden".
bool IsWord(const TArg& a, const char* word) {
  return a.name.empty() && a.value.size() == 1 && a.value[0].kind == TToken::Name && SameText(a.value[0].text, word);
}

// The count is checked before any number is parsed, so three or five numbers fail with the
// rectangle message.
TRect RectOf(const std::vector<TArg>& args) {
  if (args.size() != 4) throw EBuildError("a rectangle takes four numbers: left, top, right, bottom");
  return Rect(ParseInt(args[0].value, "left"), ParseInt(args[1].value, "top"), ParseInt(args[2].value, "right"),
              ParseInt(args[3].value, "bottom"));
}

}  // namespace

// Storage settings may come in any order. Each "frame" line starts a new frame, and every later
// "layer", "rect1" and "rect2" line adds to the last frame.
std::string BuildPicture(std::string_view text, const std::string& file, uint32_t key) {
  TRimeWriteOptions options;
  options.key = key;
  std::vector<TRimeFrameSource> frames;
  const fs::path folder = fs::path(file).parent_path();
  const int lines = ForEachSettingLine(text, file, [&](const std::string& word, const std::vector<TArg>& args, std::string_view line) {
    if (word == "compression") {
      // The text words map to the stored codes zlib 0, raw 1 and jpeg 2.
      if (args.size() == 1 && IsWord(args[0], "zlib")) options.compression = 0;
      else if (args.size() == 1 && IsWord(args[0], "raw")) options.compression = 1;
      else if (args.size() == 1 && IsWord(args[0], "jpeg")) options.compression = 2;
      else throw EBuildError("compression is zlib, raw or jpeg");
    } else if (word == "quality" && args.size() == 1) {
      options.jpeg_quality = ParseInt(args[0].value, "quality");
    } else if (word == "blocks" && args.size() == 2) {
      options.block_width = ParseInt(args[0].value, "block width");
      options.block_height = ParseInt(args[1].value, "block height");
      // Both sizes are checked only after both are parsed, so "blocks 0, 16" fails here.
      if (options.block_width <= 0 || options.block_height <= 0) throw EBuildError("blocks must be at least 1 x 1");
    } else if (word == "shuffle" && args.empty()) {
      options.shuffled = true;
    } else if (word == "background" && args.size() == 1) {
      // The text gives the background as $RRGGBB. It is stored with red and blue swapped, like the
      // other colour words.
      options.background = RgbToColor(ParseInt(args[0].value, "background"));
    } else if (word == "first_layer_opaque" && args.empty()) {
      options.first_layer_opaque = true;
    } else if (word == "frame") {
      // A "frame" line with no arguments keeps TRimeFrameSource's defaults for delay and
      // transparency.
      TRimeFrameSource f;
      for (const TArg& a : args) {
        if (a.name == "delay") f.delay = ParseInt(a.value, "delay");
        else if (a.name == "transparent") f.transparent = ParseInt(a.value, "transparent");
        else throw EBuildError("frame takes delay= and transparent=");
      }
      frames.push_back(std::move(f));
    } else if (word == "layer") {
      if (frames.empty()) throw EBuildError("a layer belongs to a frame: write \"frame\" first");
      if (args.empty() || !args[0].name.empty()) throw EBuildError("layer names its picture file first");
      TRimeLayerSource l;
      // The picture name is converted from CP932 to UTF-8. It is then taken relative to the folder
      // of the ".rimt" file, not the working directory.
      l.picture = LoadPicture(folder / Cp932ToUtf8(ParseString(args[0].value, "picture")));
      // Arguments after the file name may come in any order. A later opacity= or transparent=
      // overrides an earlier one.
      for (size_t i = 1; i < args.size(); ++i) {
        const TArg& a = args[i];
        if (a.name == "opacity") l.opacity = ParseInt(a.value, "opacity");
        else if (a.name == "transparent") l.transparent = ParseInt(a.value, "transparent");
        else if (IsWord(a, "hidden")) l.visible = false;
        else if (IsWord(a, "noalpha")) l.alpha = false;
        else throw EBuildError("layer takes opacity=, transparent=, hidden and noalpha");
      }
      const auto& layers = frames.back().layers;
      // Every layer is compared with the first layer of its frame, so all of a frame's layers end
      // up the same size.
      if (!layers.empty() && (layers[0].picture.Width() != l.picture.Width() ||
                              layers[0].picture.Height() != l.picture.Height()))
        throw EBuildError("the layers of a frame must have the same size");
      frames.back().layers.push_back(std::move(l));
    } else if ((word == "rect1" || word == "rect2") && !frames.empty()) {
      (word == "rect1" ? frames.back().rects1 : frames.back().rects2).push_back(RectOf(args));
    } else {
      // This also catches known words with the wrong argument count (e.g. "quality 90, 80") and
      // rect lines before any frame.
      throw EBuildError("unknown or misplaced line: " + std::string(line));
    }
  });
  // The line count returned by ForEachSettingLine gives the error a position at the end of the
  // text.
  if (frames.empty()) throw EBuildError(file + ":" + std::to_string(lines) + ": a picture needs at least one frame");
  try {
    return WriteRime(frames, options);
  } catch (const EMiraError& e) {  // a picture too large to store
    throw EBuildError(file + ": " + e.what());
  }
}

}  // namespace mira::build
