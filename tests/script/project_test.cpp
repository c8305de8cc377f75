/*
 * Starts a project from files written into a temporary folder. It checks settings, version
 * defaults, initial variables, disc lists, failed starts, errors from damaged files, the order of
 * status restoring, and save captions. ProjectBytes writes a project file field by field, with
 * fields that depend on the version. Game joins a temporary folder, a file manager, a variable
 * collection and a project. BoxRecorder captures message boxes instead of showing them, so failed
 * starts can be checked through the boxes they would show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"
#include "data/archive_builder.h"
#include "data/file_manager.h"
#include "data/vf_archive.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "platform/message_box.h"
#include "script/page_encoder.h"
#include "expr/mira_parser.h"
#include "expr/sys_func_man.h"
#include "script/project.h"
#include "support/temp_dir.h"

namespace mira {
namespace {

using test::Bytes;

// A project file written field by field; `version` decides which optional fields are present.
struct ProjectBytes {
  // The default version writes every optional field.
  int32_t version = 109;
  std::string start_page = "start.msb";
  std::vector<std::pair<std::string, int32_t>> discs;
  uint8_t status_save = 1, sleep = 1;

  std::string Build(const std::function<void(Bytes&)>& variables = nullptr) const {
    Bytes b;
    // Title "Demo", sizes 800x600 and 1024x768, the start page, a key string and image key 7.
    b.I32(version).Str("Demo").I32(800).I32(600).I32(1024).I32(768).Str(start_page).Str("Key").I32(7);
    // Each optional field is written only past its threshold: status save after 103, sleep after
    // 105, streaming extensions after 108.
    if (version > 103) b.U8(status_save);
    if (version > 105) b.U8(sleep);
    if (version > 108) b.Str(".ogg");
    b.Str("disc %d").Str("bye");
    if (variables) {
      variables(b);
    } else {
      // Without a callback, the variable count is zero.
      b.I32(0);
    }
    b.I32(int32_t(discs.size()));
    for (const auto& d : discs) b.Str(d.first).I32(d.second);
    return b.str();
  }
};

// Records the message boxes shown while it lives.
class BoxRecorder {
 public:
  BoxRecorder() {
    // The handler answers Ok to every box, so no test waits for a click.
    platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.caption + "|" + r.text);
      return platform::MbResult::Ok;
    });
  }
  // Resetting the handler on destruction keeps later tests from calling into a recorder that no
  // longer exists.
  ~BoxRecorder() { platform::SetMessageBoxHandler(nullptr); }
  std::vector<std::string> boxes;
};

struct Game {
  test::TempDir dir;
  TVrFileManager files;
  TParamCollection vars;
  // Declared after files and vars, which it is given, so both already exist when it is built.
  TProject project{files, vars};
  BoxRecorder recorder;

  Game() { files.SetFolder(dir.Path()); }
  bool Start() {
    TProjectStartup startup;
    startup.config_mode = true;
    // The title is stored so the tests can compare it.
    startup.set_title = [this](const std::string& t) { title = t; };
    return project.Create(startup);
  }
  std::string title;
};

TEST(Project, LoadsSettingsAndVersionDefaults) {
  struct Case {
    int32_t version;
    bool status_save, sleep;
    const char* extensions;
  };
  // Fields a version lacks take defaults. At 103 status_save is true because no byte is written.
  // sleep is false up to 105, and before 109 the extensions default to the four-type list.
  for (const Case& c : {Case{103, true, false, ".wav.wma.ogg.mid"}, Case{105, false, false, ".wav.wma.ogg.mid"},
                        Case{108, false, true, ".wav.wma.ogg.mid"}, Case{109, false, true, ".ogg"}}) {
    Game g;
    ProjectBytes p;
    p.version = c.version;
    // Writing 0 means a true result at 103 can only come from the default.
    p.status_save = 0;
    g.dir.Write("mira.mpb", p.Build());
    g.dir.Write("start.msb", "");
    ASSERT_TRUE(g.Start()) << c.version;
    const TProjectFile& s = g.project.Settings();
    EXPECT_EQ(s.status_save, c.status_save) << c.version;
    EXPECT_EQ(s.sleep, c.sleep) << c.version;
    EXPECT_EQ(s.streaming_extensions, c.extensions) << c.version;
    EXPECT_EQ(g.files.DiscSettings().streaming_extensions, c.extensions);
    EXPECT_EQ(g.title, "Demo");
    EXPECT_EQ(s.image_key, 7);
    // The centre is half of 800x600, which gives 400 and 300.
    EXPECT_EQ(g.project.CenterX(), 400);
    EXPECT_EQ(g.project.CenterY(), 300);
    EXPECT_FALSE(g.project.Terminated());
    EXPECT_TRUE(g.recorder.boxes.empty());
  }
}

// Kinds 1 to 4 make int, real, bool and string variables. "kept" is already a status variable
// holding 42, and it keeps 42 even though the project declares it with 1.
TEST(Project, InitialVariablesOfEveryKindAndRestoredValuesStay) {
  Game g;
  g.vars.NewVariable("kept", PT_INT, VS_STATUS)->Value()->SetInt(42);
  g.dir.Write("mira.mpb", ProjectBytes().Build([](Bytes& b) {
    b.I32(6);
    b.U8(1).Str("n").I32(-5);
    // Real writes 10 bytes of the long double.
    b.U8(2).Str("r").Real(2.5L);
    b.U8(3).Str("f").U8(1);
    b.U8(4).Str("s").Str("\x82\xA0");
    b.U8(1).Str("kept").I32(1);
    b.U8(9).Str("odd");  // an unknown kind has no value bytes and makes no variable
  }));
  g.dir.Write("start.msb", "");
  ASSERT_TRUE(g.Start());
  ASSERT_NE(g.vars.Find("n"), nullptr);
  EXPECT_EQ(g.vars.Find("n")->Value()->AsInt(), -5);
  EXPECT_EQ(g.vars.Find("r")->Value()->AsFloat(), 2.5L);
  EXPECT_TRUE(g.vars.Find("f")->Value()->AsBool());
  EXPECT_EQ(g.vars.Find("s")->Value()->AsString(), "\x82\xA0");
  EXPECT_EQ(g.vars.Find("kept")->Value()->AsInt(), 42);
  EXPECT_EQ(g.vars.Find("odd"), nullptr);
}

TEST(Project, OriginalProjectReplacesTheFolderDiscList) {
  struct Case {
    int32_t original_version;  // 0: no original project
    std::vector<std::pair<std::string, int32_t>> expected;
  };
  // With no original, the project's own disc is used. An original at 104 replaces it with the
  // original's disc, and one at 110 leaves the list empty. The same list reaches the file manager.
  for (const Case& c : {Case{0, {{"\\MOVIE\\", 2}}}, Case{104, {{"\\VOICE\\", 3}}}, Case{110, {}}}) {
    Game g;
    ProjectBytes p;
    p.discs = {{"\\MOVIE\\", 2}};
    g.dir.Write("mira.mpb", p.Build());
    g.dir.Write("start.msb", "");
    if (c.original_version) {
      ProjectBytes original;
      original.version = c.original_version;
      original.discs = {{"\\VOICE\\", 3}};
      g.dir.Write("original_mira.mpb", original.Build([](Bytes& b) {
        // Two variables, a real and a string, come before the original's disc list, so it is read
        // at the right offset.
        b.I32(2).U8(2).Str("r").Real(1.0L).U8(4).Str("s").Str("abc");
      }));
    }
    ASSERT_TRUE(g.Start());
    std::vector<TFolderDisc> expected;
    for (const auto& e : c.expected) expected.push_back({e.first, e.second});
    EXPECT_EQ(g.project.FolderDiscs(), expected) << c.original_version;
    EXPECT_EQ(g.files.DiscSettings().folder_discs, expected) << c.original_version;
  }
}

TEST(Project, GamesThatCannotStart) {
  // BoxRecorder joins caption and text with "|", so each expected box is this caption followed by
  // its text.
  const std::string warning = "警告|";
  struct Case {
    const char* name;
    std::string project;  // empty with write=false: no project file at all
    bool write;
    bool start_page;
    std::vector<std::string> boxes;
  };
  ProjectBytes newer;
  newer.version = 110;
  for (const Case& c : {
           // A missing file and a newer version fail without a box. An empty project and a missing
           // start page each show one warning. Every case leaves the project terminated.
           Case{"missing project", "", false, true, {}},
           Case{"empty project", "", true, true, {warning + "プロジェクトがありません"}},
           Case{"newer project", newer.Build(), true, true, {}},
           Case{"missing start page", ProjectBytes().Build(), true, false, {warning + "スタートページがありません"}},
       }) {
    Game g;
    if (c.write) g.dir.Write("mira.mpb", c.project);
    if (c.start_page) g.dir.Write("start.msb", "");
    EXPECT_FALSE(g.Start()) << c.name;
    EXPECT_TRUE(g.project.Terminated()) << c.name;
    EXPECT_EQ(g.recorder.boxes, c.boxes) << c.name;
  }
}

TEST(Project, DamagedProjectFileNamesItself) {
  const std::string whole = ProjectBytes().Build([](Bytes& b) { b.I32(1).U8(4).Str("s").Str("text"); });
  // Every cut from 4 bytes on must throw EDataError, and the message must start with the project
  // file's name.
  for (size_t n = 4; n < whole.size(); ++n) {
    Game g;
    g.dir.Write("mira.mpb", whole.substr(0, n));
    g.dir.Write("start.msb", "");
    try {
      g.Start();
      ADD_FAILURE() << n;
    } catch (const EDataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("mira.mpb:", 0), 0u) << e.what();
    }
  }
  // A variable count far beyond the file is refused before anything is made.
  Game g;
  // A count of 0x7FFFFFFF variables with nothing after it.
  g.dir.Write("mira.mpb", ProjectBytes().Build([](Bytes& b) { b.I32(0x7FFFFFFF); }));
  EXPECT_THROW(g.Start(), EDataError);
}

TEST(Project, StatusDataIsRestoredBeforeInitialVariables) {
  for (bool with_status : {false, true}) {
    Game g;
    g.dir.Write("mira.mpb", ProjectBytes().Build([](Bytes& b) { b.I32(1).U8(1).Str("n").I32(3); }));
    g.dir.Write("start.msb", "");
    if (with_status) g.dir.Write("save.dat", test::BuildArchive(102, {{"STATUSSAVEDATA", "status"}}));
    std::string restored;
    TProjectStartup startup;
    startup.config_mode = true;
    // Called only when save.dat exists. It sets n to 99 as a status variable before the initial
    // variables are made.
    startup.restore_status = [&](TVrFileCollection& save) {
      TVrFile* entry = save.FindEntry("STATUSSAVEDATA");
      restored = entry ? "found" : "none";
      g.vars.NewVariable("n", PT_INT, VS_STATUS)->Value()->SetInt(99);
    };
    ASSERT_TRUE(g.project.Create(startup));
    EXPECT_EQ(restored, with_status ? "found" : "");
    // With a save file, the restored 99 survives the project's initial value 3. Without one, n
    // gets 3.
    EXPECT_EQ(g.vars.Find("n")->Value()->AsInt(), with_status ? 99 : 3);
  }
}

TEST(Project, SaveCaptionsAreReadAndListed) {
  Game g;
  g.dir.Write("mira.mpb", ProjectBytes().Build());
  g.dir.Write("start.msb", "");
  auto entry = [](int32_t version, const std::string& caption) {
    return Bytes().I32(version).Str(caption).Str("page.msb").I32(3).str() + "scene and the rest";
  };
  // Slot numbers come from the entry names, so "x" is not a slot. Slot 4's caption length runs far
  // past its bytes.
  g.dir.Write("save.dat", test::BuildArchive(102, {{"GAMESAVEDATA3", entry(128, "three")},
                                                   {"GAMESAVEDATA10", entry(107, "\x8F\x49\x82\xED\x82\xE8")},
                                                   {"GAMESAVEDATAx", entry(128, "not a slot")},
                                                   {"GAMESAVEDATA4", std::string("\x80\0\0\0\xFF\xFF\xFF\x7F")},
                                                   {"STATUSSAVEDATA", "Status103"}}));
  ASSERT_TRUE(g.Start());
  TSaveCaptions& captions = g.project.Captions();
  ASSERT_EQ(captions.Items().size(), 2u);  // the entry with a damaged caption is left out
  EXPECT_EQ(captions.Get(3), "three");
  EXPECT_EQ(captions.Get(4), "");
  // Set overwrites slot 3 and adds slot 7, which makes three items.
  captions.Set(3, "later");
  captions.Set(7, "new");
  EXPECT_EQ(captions.Items().size(), 3u);

  TSysFuncMan sys(g.vars);
  RegisterSaveCaptionFuncs(sys, captions);
  auto slot = std::make_unique<TParamInt>();
  slot->SetInt(3);
  TOperandList args;
  args.push_back(std::move(slot));
  TParamStr text;
  // Function 27 with slot 3 gives that slot's caption, "later" after the Set.
  sys.Call(text, 27, args);
  EXPECT_EQ(text.AsString(), "later");

  g.vars.NewVariable("caps", PT_STR);
  g.vars.NewVariable("slots", PT_INT);
  auto ref = [](const char* name) {
    auto v = std::make_unique<TParamVar>();
    v->SetVarName(name);
    return v;
  };
  // As a script calls it: the variables are bound by the evaluation.
  TMiraParser call;
  // Function 134 fills caps with the captions and slots with the slot numbers, and returns the
  // count, 3. They come in the order added: 3 and 10 from the file, then 7, so slots[1] is 10 and
  // caps[2] is "new".
  TOpeData& op = call.Add(OP_FUNC, "____1", 134);
  op.operands.push_back(ref("caps"));
  op.operands.push_back(ref("slots"));
  // The function result lands in ____1, which is then assigned to ____arg, the expression's
  // result.
  call.Add(OP_ASSIGN, "____arg").operands.push_back(ref("____1"));
  call.Prepare();
  call.Evaluate(sys);
  ASSERT_NE(call.Result(), nullptr) << call.LastError();
  EXPECT_EQ(call.Result()->AsInt(), 3);
  TCustomParam* caps = g.vars.Find("caps")->Value();
  ASSERT_EQ(caps->Count(), 3);
  EXPECT_EQ(caps->GetStrAt(0), "later");
  EXPECT_EQ(caps->GetStrAt(2), "new");
  EXPECT_EQ(g.vars.Find("slots")->Value()->GetIntAt(1), 10);
}

}  // namespace
}  // namespace mira
