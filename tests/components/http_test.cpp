// The HTTP component against the tests' own server: the body handed over on the main thread with
// its end event, the address taken from another component's body, writes ignored while a request
// runs, freeing during a request, the saved record, and the body as scripts read it.
#include "components/http.h"

#include <gtest/gtest.h>

#include <thread>

#include "components/media_register.h"
#include "data/stream.h"
#include "scene/mira_base_list.h"
#include "support/http_test_server.h"

namespace mira {
namespace {

using test::HttpAnswer;
using test::HttpTestServer;

TEST(HttpText, BodiesAsScriptsReadThem) {
  const struct {
    std::string body, text;
  } cases[] = {
      {"a\r\nb", "a\x01" "b"},
      {"a\rb\nc", "a\x01" "b\x01" "c"},
      {"a\n\nb\r\n", "a\x01\x01" "b"},
      {"\n", ""},
      {"\xA4\xA2\xB0\xA1", "\x82\xA0\x88\x9F"},  // EUC-JP "あ亜" as Shift_JIS
      {"\x8E\xB1x", "\xB1x"},                   // half-width katakana
      {"\x80\xFFz", "\x80\xFFz"},               // copied as they stand
      {"ok\xA4", "ok"},                         // a lead byte at the end has no partner
      {"ok\x8E", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(TMiraHttp::ResponseText(c.body), c.text) << c.body;
}

class HttpComponent : public ::testing::Test {
 protected:
  HttpComponent() { RegisterMediaComponents(); }

  TMiraHttp* Make(const std::string& name) {
    auto* h = dynamic_cast<TMiraHttp*>(scene.CreateByKind(LT_HTTP));
    h->SetName(name);
    h->SetStrProp(PR_ONPLAYEND, name + ".msb");
    return h;
  }
  // Frames until the component has taken its body over.
  void Finish(TMiraHttp* h) {
    while (h->Requesting()) {
      scene.Update(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int Ended(TMiraHttp* h) const {
    int n = 0;
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i)
      n += scene.EventQueue[i].Target == h && scene.EventQueue[i].Code == PR_ONPLAYEND;
    return n;
  }

  HttpTestServer server;
  TMiraBaseList scene{64, 48};
};

TEST_F(HttpComponent, TheBodyArrivesWithItsEndEventAndLaterWritesWaitForIt) {
  server.Answer("/page", {HttpAnswer::kSlow, "line1\r\nline2", true, 20});
  server.Answer("/other", {HttpAnswer::kBody, "other"});
  TMiraHttp* h = Make("web");
  h->SetStrProp(PR_SOURCE, server.Url("/page"));
  h->SetStrProp(PR_SOURCE, server.Url("/other"));  // still requesting: ignored
  EXPECT_EQ(h->GetStrProp(PR_TEXT), "");
  Finish(h);
  EXPECT_EQ(h->GetStrProp(PR_SOURCE), server.Url("/page"));
  EXPECT_EQ(h->GetStrProp(PR_TEXT), "line1\x01line2");
  EXPECT_EQ(Ended(h), 1);
  EXPECT_EQ(server.Requests(), 1);
  // Idle again: a new address is requested and the old body is gone at once.
  h->SetStrProp(PR_SOURCE, server.Url("/other"));
  EXPECT_EQ(h->GetStrProp(PR_TEXT), "");
  Finish(h);
  EXPECT_EQ(h->GetStrProp(PR_TEXT), "other");
}

TEST_F(HttpComponent, AnAddressFromAnotherComponentsBody) {
  server.Answer("/target", {HttpAnswer::kBody, "arrived"});
  server.Answer("/link", {HttpAnswer::kBody, server.Url("/target") + "\r\n"});
  TMiraHttp* link = Make("link");
  link->SetStrProp(PR_SOURCE, server.Url("/link"));
  Finish(link);
  TMiraHttp* follow = Make("follow");
  follow->SetStrProp(PR_SOURCE, "!link");
  EXPECT_EQ(follow->GetStrProp(PR_SOURCE), server.Url("/target"));
  Finish(follow);
  EXPECT_EQ(follow->GetStrProp(PR_TEXT), "arrived");
}

TEST_F(HttpComponent, FailuresEndLikeASuccessWithWhatArrived) {
  TMiraHttp* h = Make("web");
  for (const std::string source : {"!nobody", "ftp://127.0.0.1/x", "not an address"}) {
    h->SetStrProp(PR_SOURCE, source);
    Finish(h);
    EXPECT_EQ(h->GetStrProp(PR_TEXT), "") << source;
  }
  EXPECT_EQ(h->GetStrProp(PR_SOURCE), "not an address");
  EXPECT_EQ(Ended(h), 3);
}

TEST_F(HttpComponent, FreedDuringARequestItStopsAndPostsNothing) {
  server.Answer("/silent", {HttpAnswer::kSilent, ""});
  TMiraHttp* h = Make("web");
  h->SetStrProp(PR_SOURCE, server.Url("/silent"));
  scene.Update(16);
  scene.MarkForDeletion(h);
  scene.Update(16);  // frees it: the request is aborted, not waited for
  EXPECT_EQ(scene.FindObject("web"), nullptr);
  EXPECT_EQ(scene.EventQueue.Count(), 0);
}

TEST_F(HttpComponent, ALoadedComponentHasNoAddressAndNoBody) {
  server.Answer("/page", {HttpAnswer::kBody, "body"});
  TMiraHttp* h = Make("web");
  h->SetStrProp(PR_SOURCE, server.Url("/page"));
  Finish(h);
  TMemoryStream saved;
  scene.SaveToStream(saved);
  TMiraBaseList loaded(64, 48);
  saved.SetPosition(0);
  loaded.LoadFromStream(saved, 128);
  auto* back = dynamic_cast<TMiraHttp*>(loaded.FindObject("web"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetStrProp(PR_SOURCE), "");
  EXPECT_EQ(back->GetStrProp(PR_TEXT), "");
  EXPECT_FALSE(back->Requesting());
}

}  // namespace
}  // namespace mira
