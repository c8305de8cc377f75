// One HTTP GET run on a worker thread of its own. The worker writes only into a body buffer that
// it owns; the main thread polls Done() once a frame and then takes the body. Destroying a request
// aborts the transfer at once and joins the worker, so nothing waits on the frame loop.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace mira::platform {

// Bounds that keep a bad or hostile server from holding a game: a request ends with an error
// when one of them is crossed.
struct HttpLimits {
  int64_t connect_timeout_ms = 10000;
  int64_t total_timeout_ms = 60000;
  // Slower than low_speed_bytes per second for low_speed_seconds in a row: given up.
  int64_t low_speed_bytes = 16;
  int64_t low_speed_seconds = 15;
  size_t max_body = size_t(8) << 20;
  int32_t max_redirects = 5;
};

enum class HttpStatus {
  kRunning,
  kOk,            // a whole body arrived (whatever the server's status code)
  kBadUrl,        // not an http:// or https:// address, or one the client cannot parse
  kTimeout,       // connect time, total time or the low-speed rule ran out
  kTooLarge,      // the body passed max_body; the body holds its first max_body bytes
  kTooManyRedirects,
  kFailed,        // anything else: no connection, a broken answer, a refused redirect target
  kAborted,
};

class HttpRequest {
 public:
  // Starts the GET of url (bytes as given; only http and https, also when redirected).
  explicit HttpRequest(std::string url, const HttpLimits& limits = {});
  // Aborts a running transfer and joins the worker.
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // True once the worker has finished; from then on the fields below are the worker's last word.
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Only after Done(): the outcome, the status code of the last answer (0 without one), a short
  // reason for a failure, and the body received (moved out, so call it once).
  HttpStatus Status() const;
  int32_t ResponseCode() const;
  const std::string& Error() const;
  std::string TakeBody();

 private:
  struct Transfer;
  void Run();

  std::unique_ptr<Transfer> transfer_;  // touched by the worker until done_ is set
  std::atomic<bool> done_{false};
  std::thread worker_;
};

}  // namespace mira::platform
