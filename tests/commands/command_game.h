// A game of whole pages written in the game builder's text form, run through the interpreter
// frame by frame on a 64 x 48 scene (no window), and a probe component that the creator
// commands can make.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "page_builder.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "scene/mira_control.h"
#include "script/call_man.h"
#include "script/call_values.h"
#include "script/page.h"
#include "support/page_game.h"

namespace mira::test {

// A control of the tests' own, made for GaugeNew (whose real class comes later). It keeps the
// properties that only concrete components give a meaning as plain values, preset to values
// that no creation default has, and logs every property write (-1 for an Invalidate).
class TProbe : public TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  uint8_t GetCompoType() const override { return LT_GAUGE; }
  void Created() override {
    TMiraControl::Created();
    SetVisible(false);
    log.clear();
  }

  int32_t GetIntProp(int32_t i) const override {
    auto it = ints.find(i);
    return it != ints.end() ? it->second : TMiraControl::GetIntProp(i);
  }
  void SetIntProp(int32_t i, int32_t v) override {
    log.push_back(i);
    if (ints.count(i)) ints[i] = v;
    else TMiraControl::SetIntProp(i, v);
  }
  bool GetFlagProp(int32_t i) const override {
    auto it = flags.find(i);
    return it != flags.end() ? it->second : TMiraControl::GetFlagProp(i);
  }
  void SetFlagProp(int32_t i, bool v) override {
    log.push_back(i);
    if (flags.count(i)) flags[i] = v;
    else TMiraControl::SetFlagProp(i, v);
  }
  long double GetRealProp(int32_t i) const override { return i == PR_PARAM1 ? param1 : TMiraControl::GetRealProp(i); }
  void SetRealProp(int32_t i, long double v) override {
    log.push_back(i);
    if (i == PR_PARAM1) param1 = v;
  }
  std::string GetStrProp(int32_t i) const override {
    auto it = strs.find(i);
    return it != strs.end() ? it->second : TMiraControl::GetStrProp(i);
  }
  void SetStrProp(int32_t i, const std::string& v) override {
    log.push_back(i);
    if (i == PR_TEXT && v == "boom") throw EMiraError("boom");
    if (strs.count(i)) strs[i] = v;
    else TMiraControl::SetStrProp(i, v);
  }
  void SetName(const std::string& name) override {
    log.push_back(PR_NAME);
    TMiraControl::SetName(name);
  }
  void SetParent(TMiraControl* parent) override {
    log.push_back(PR_PARENT);
    TMiraControl::SetParent(parent);
  }
  void Invalidate() override {
    log.push_back(-1);
    TMiraControl::Invalidate();
  }
  void Replay() override { ++replays; }

  std::map<int32_t, int32_t> ints{{PR_ALPHA, 7},      {PR_ZOOMX, 7},       {PR_ZOOMY, 7},     {PR_COLOR, 7},
                                  {PR_FONTHEIGHT, 7}, {PR_VOLUME, 7},      {PR_WAVELEN, 7},   {PR_AMP, 7},
                                  {PR_FONTSTYLE, 7},  {PR_FONTBORDER, 7},  {PR_FONTSHADOW, 7}, {PR_LINESPACE, 7},
                                  {PR_BARSIZE, 7},    {PR_BORDERWIDTH, 7}, {PR_FONTCOLOR, 7}, {PR_FONTHOVERBORDER, 7},
                                  {PR_CARETX, 7}};
  std::map<int32_t, bool> flags{{PR_OVERLAY, false}, {PR_REPEAT, true}, {PR_ANTIALIAS, false}, {PR_PLAYING, false}};
  std::map<int32_t, std::string> strs{{PR_TEXT, "pre"}, {PR_SOURCE, "pre"}};
  long double param1 = 2.5;
  std::vector<int32_t> log;
  int replays = 0;
};

class Game : public PageGame {
 public:
  explicit Game(const Pages& pages) : PageGame(pages) {
    TMiraBaseList::RegisterKind(LT_GAUGE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TProbe>(); });
    update_scene = true;
  }

  TCommand* Command(int32_t index) { return calls->GetPage("start.msb")->Command(index); }
  TProbe* Probe(const std::string& name) { return dynamic_cast<TProbe*>(scene.FindObject(name)); }
  // A plain named control on parent.
  TMiraControl* Control(const std::string& name, TMiraControl* parent) {
    TMiraControl* c = scene.New<TMiraControl>();
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }
  // The names of a control's children in child order.
  static std::vector<std::string> Names(const TMiraControl& parent) {
    std::vector<std::string> out;
    for (const TMiraControl* c : parent.Children()) out.push_back(c->Name());
    return out;
  }
};

}  // namespace mira::test
