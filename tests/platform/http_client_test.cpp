// HTTP GET on its worker thread against the tests' own server: good answers, redirects, and the
// servers that must not hold a game (slow, silent, oversized, looping, other schemes).
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/http_test_server.h"

namespace mira::platform {
namespace {

using test::HttpAnswer;
using test::HttpTestServer;

// Polls every 5 ms with no deadline of its own; only the request's limits end the wait.
void WaitDone(const HttpRequest& r) {
  while (!r.Done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Short limits, so that the bad servers are given up on quickly.
HttpLimits TestLimits() {
  // A 2 s connect limit, 5 s in total, an abort when fewer than 100 bytes arrive in 1 s, and at
  // most 1000 body bytes kept.
  HttpLimits l;
  l.connect_timeout_ms = 2000;
  l.total_timeout_ms = 5000;
  l.low_speed_bytes = 100;
  l.low_speed_seconds = 1;
  l.max_body = 1000;
  return l;
}

// With at_most set, only the body's length is checked against the expected one.
struct Case {
  const char* name;
  HttpAnswer answer;
  HttpStatus status;
  std::string body;  // expected exactly, or (with at_most) only its size bound
  bool at_most = false;
};

TEST(HttpClient, AnswersOfGoodAndBadServers) {
  HttpTestServer server;
  // The destination that the redirect case is sent to.
  server.Answer("/target", {HttpAnswer::kBody, "arrived"});
  const std::string big(5000, 'x');
  // The claim case's body is 5 bytes, under the 1000-byte cap, yet it must fail as too large:
  // something other than the bytes received decides.
  const Case cases[] = {
      {"plain", {HttpAnswer::kBody, "a\r\nb"}, HttpStatus::kOk, "a\r\nb"},
      {"until closed", {HttpAnswer::kBody, "to the end", false}, HttpStatus::kOk, "to the end"},
      {"empty", {HttpAnswer::kBody, ""}, HttpStatus::kOk, ""},
      {"redirected", {HttpAnswer::kRedirect, "/target"}, HttpStatus::kOk, "arrived"},
      {"redirect loop", {HttpAnswer::kRedirect, "/redirect loop"}, HttpStatus::kTooManyRedirects, ""},
      {"to a file", {HttpAnswer::kRedirect, "file:///etc/passwd"}, HttpStatus::kBadUrl, ""},
      {"oversized", {HttpAnswer::kBody, big, false}, HttpStatus::kTooLarge, std::string(1000, 'x'), true},
      {"claims too much", {HttpAnswer::kBody, "small", true, 0, 1 << 30}, HttpStatus::kTooLarge, "", true},
      {"slow", {HttpAnswer::kSlow, "trickle", true, 400}, HttpStatus::kTimeout, "trickle", true},
      {"silent", {HttpAnswer::kSilent, ""}, HttpStatus::kTimeout, ""},
  };
  // Each case is served at a path made from its name with spaces turned to underscores, e.g.
  // "/redirect_loop".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("/") + c.name;
    for (char& ch : path)
      if (ch == ' ') ch = '_';
    HttpAnswer answer = c.answer;
    // The table's "/redirect loop" still has its space, so the loop is pointed at the case's own
    // underscored path.
    if (answer.kind == HttpAnswer::kRedirect && answer.body == "/redirect loop") answer.body = path;
    server.Answer(path, answer);
    HttpRequest r(server.Url(path), TestLimits());
    WaitDone(r);
    EXPECT_EQ(r.Status(), c.status) << r.Error();
    // An error text is set exactly when the status is not OK.
    EXPECT_EQ(r.Error().empty(), c.status == HttpStatus::kOk);
    const std::string body = r.TakeBody();
    // The oversized case may keep up to 1000 of its 5000 bytes, and the slow one part of its
    // trickle.
    if (c.at_most)
      EXPECT_LE(body.size(), c.body.size());
    else
      EXPECT_EQ(body, c.body);
  }
}

TEST(HttpClient, ALoopStopsAfterFiveRedirects) {
  HttpTestServer server;
  server.Answer("/loop", {HttpAnswer::kRedirect, "/loop"});
  // The default limits are used here; the count of requests, not a timeout, ends the loop.
  HttpRequest r(server.Url("/loop"));
  WaitDone(r);
  EXPECT_EQ(r.Status(), HttpStatus::kTooManyRedirects);
  // One first request plus five followed redirects makes 6.
  EXPECT_EQ(server.Requests(), 6);  // the request and five redirects followed
}

TEST(HttpClient, OnlyWebAddressesAreRequested) {
  // Each is refused on the spot, before any worker thread exists.
  for (const char* url : {"", "ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://x", "http:/", "localhost/x"}) {
    HttpRequest r(url);
    ASSERT_TRUE(r.Done()) << url;  // refused at once, no worker started
    EXPECT_EQ(r.Status(), HttpStatus::kBadUrl) << url;
    EXPECT_TRUE(r.TakeBody().empty());
  }
}

TEST(HttpClient, NoServerIsAFailure) {
  int port;
  {
    HttpTestServer gone;
    port = std::stoi(gone.Url("").substr(17));
  }
  HttpRequest r("http://127.0.0.1:" + std::to_string(port) + "/", TestLimits());
  WaitDone(r);
  EXPECT_EQ(r.Status(), HttpStatus::kFailed);
  EXPECT_FALSE(r.Error().empty());
}

TEST(HttpClient, DestroyingARunningRequestAbortsIt) {
  HttpTestServer server;
  server.Answer("/silent", {HttpAnswer::kSilent, ""});
  server.Answer("/slow", {HttpAnswer::kSlow, std::string(100, 's'), true, 50});
  for (const char* path : {"/silent", "/slow"}) {
    auto r = std::make_unique<HttpRequest>(server.Url(path));  // the full one-minute limits
    // A 100 ms pause lets the worker get into the transfer before the request is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(r->Done());
    r.reset();  // returns without waiting for any limit
  }
}

}  // namespace
}  // namespace mira::platform
