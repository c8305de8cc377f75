// SetWallPaper with a fake desktop: the bitmap written for an image and for the active screen,
// the settings the desktop is asked for, and the cases that leave the desktop alone.
#include <memory>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "components/wallpaper_func.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "graphics/bmp_file.h"
#include "platform/desktop_wallpaper.h"
#include "platform/host_files.h"

namespace mira::test {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";

class WallpaperTest : public ComponentTest {
 protected:
  WallpaperTest() {
    // The manager is handed the fixture's files before the first registration, and tests call Use
    // again later to re-register with another desktop.
    man.SetFiles(files);
    Use(true);
  }
  // Each test ends by unregistering the function that the last call to Use registered with man.
  ~WallpaperTest() override { UnregisterWallpaperFunc(man); }

  // Registers the function with a desktop that has the background schema (or not), or with
  // no desktop at all.
  void Use(bool schema, bool desktop = true) {
    TWallpaperSetup setup;
    // The bitmap goes into this data folder as mirawall.bmp, the path that WallPath and Written
    // check.
    setup.folder = dir.Path() + "/data/";
    // Without a desktop, setup.show is left unset; the last test expects the bitmap to be written
    // anyway and the call to answer false, with no command recorded.
    if (desktop)
      setup.show = [this, schema](const std::string& path, int32_t style) {
        // Every command the desktop code would run is recorded rather than run. Only list-keys on
        // a desktop without the schema fails (it returns 1), and then no set command follows, so
        // the recorded list stays at one entry.
        return platform::SetDesktopWallpaper(path, style, [this, schema](const std::vector<std::string>& argv) {
          commands.push_back(argv);
          return argv.size() > 1 && argv[1] == "list-keys" && !schema ? 1 : 0;
        });
      };
    RegisterWallpaperFunc(man, scene, std::move(setup));
  }

  bool SetWallPaper(const std::string& image, int32_t style) {
    TOperandList args;
    auto name = std::make_unique<TParamStr>();
    name->SetString(image);
    auto s = std::make_unique<TParamInt>();
    s->SetInt(style);
    args.push_back(std::move(name));
    args.push_back(std::move(s));
    TParamFlag result;
    // The result starts true, so a false read back can only have been written by the wallpaper
    // function.
    result.SetBool(true);  // the function must say false itself
    man.Call(result, 125, args);
    return result.AsBool();
  }

  std::string WallPath() { return dir.Path() + "/data/mirawall.bmp"; }
  bool Written() { return platform::FileExists(WallPath()); }
  TBmpPicture WrittenBitmap() {
    const std::string bytes = dir.Read("data/mirawall.bmp");
    return DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  TParamCollection vars;
  TSysFuncMan man{vars};
  std::vector<std::vector<std::string>> commands;
};

TEST_F(WallpaperTest, ImageFirstFrameIsWrittenAndShown) {
  const TestFrame first = Gradient(5, 3, 11);
  // The image has a second, solid frame; only the first frame's pixels must reach the bitmap.
  Write("pic.rim", MakeRim({first, Solid(5, 3, 0x0000FF)}));
  ASSERT_TRUE(SetWallPaper("pic.rim", 0));

  const TBmpPicture bmp = WrittenBitmap();
  EXPECT_EQ(bmp.BitCount, 24);
  EXPECT_EQ(bmp.Width, 5);
  EXPECT_EQ(bmp.Height, 3);
  EXPECT_EQ(bmp.Pixels, first.px);
  const std::string uri = "'file://" + WallPath() + "'";
  const std::vector<std::vector<std::string>> expected = {
      {"gsettings", "list-keys", kSchema},
      {"gsettings", "set", kSchema, "picture-options", "centered"},
      {"gsettings", "set", kSchema, "picture-uri", uri},
      {"gsettings", "set", kSchema, "picture-uri-dark", uri},
  };
  EXPECT_EQ(commands, expected);
  EXPECT_TRUE(RimeCollection().Unused().size() == 1) << "the picture is left to the cache, unused";
}

TEST_F(WallpaperTest, StylesMapToPictureOptions) {
  Write("pic.rim", MakeRim({Solid(2, 2, 0x123456)}));
  const struct {
    int32_t style;
    const char* option;
  } cases[] = {{0, "centered"}, {1, "wallpaper"}, {2, "stretched"}, {-1, "stretched"}, {99, "stretched"}};
  for (const auto& c : cases) {
    commands.clear();
    ASSERT_TRUE(SetWallPaper("pic.rim", c.style));
    // Each call asks list-keys and then sends three sets, so commands[1] is the picture-options
    // set and its last argument is the option.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[1].back(), c.option) << "style " << c.style;
  }
}

TEST_F(WallpaperTest, EmptyNameWritesTheActiveScreen) {
  // One frame is drawn first, so the active screen has a picture to write.
  Frame();
  ASSERT_TRUE(SetWallPaper("", 1));
  const TBmpPicture bmp = WrittenBitmap();
  ASSERT_EQ(bmp.Width, kW);
  ASSERT_EQ(bmp.Height, kH);
  // The background is a Windows colour (0x00BBGGRR); the bitmap holds 0x00RRGGBB.
  const uint32_t rgb = 0x102030;
  // Every pixel of the kW x kH bitmap must be this single colour, so the written screen holds only
  // the background.
  for (uint32_t p : bmp.Pixels) ASSERT_EQ(p, rgb);
  EXPECT_EQ(commands[1].back(), "wallpaper");
}

TEST_F(WallpaperTest, FalseWithoutTheFileTheSchemaOrADesktop) {
  EXPECT_FALSE(SetWallPaper("missing.rim", 0));
  EXPECT_FALSE(Written());
  EXPECT_TRUE(commands.empty()) << "a missing image touches nothing";

  Write("pic.rim", MakeRim({Solid(2, 2, 0x123456)}));
  // Without the schema the bitmap is still written, since only the desktop step fails.
  Use(false);
  EXPECT_FALSE(SetWallPaper("pic.rim", 0));
  EXPECT_TRUE(Written());
  ASSERT_EQ(commands.size(), 1u) << "only the question whether the desktop has the schema";
  EXPECT_EQ(commands[0][1], "list-keys");

  commands.clear();
  Use(true, false);
  EXPECT_FALSE(SetWallPaper("", 0));
  EXPECT_TRUE(Written());
  EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace mira::test
