/*
 * Runs one HTTP GET on a worker thread through a libcurl multi handle, so that another thread can
 * wake the transfer and stop it. The constructor checks the scheme, configures a Transfer with the
 * limits and starts the worker, whose Run calls Perform and then Finish before it sets done_.
 * Until done_ is stored with release order, Transfer's fields belong to the worker; the accessors
 * read them only after an acquire load sees done_ true. The destructor sets abort, wakes the poll
 * and joins, so the handles are freed only once the worker has stopped.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace mira::platform {

namespace {

// libcurl's global set-up is not thread-safe: it runs once, from the first request's creator.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsWebAddress(const std::string& url) {
  auto starts = [&](const char* scheme) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

struct HttpRequest::Transfer {
  HttpLimits limits;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  // Set on the main thread by the destructor; the worker checks it before each round of Perform
  // and again in Finish.
  std::atomic<bool> abort{false};
  // Written by the worker only; read by the main thread after done_.
  std::string body;
  // Lets Finish report the cap that Write enforced as kTooLarge rather than as a plain write
  // failure.
  bool too_large = false;
  HttpStatus status = HttpStatus::kRunning;
  int32_t code = 0;
  std::string error;
  char curl_error[CURL_ERROR_SIZE] = {};

  // The easy handle is detached from the multi handle before either is cleaned up. Either handle
  // may be null when Configure failed part way or never ran.
  ~Transfer() {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }

  // Keeps at most the room left under max_body. Example: max_body 100, body 90 and a chunk of 30
  // give a room of 10, so 10 bytes are appended, too_large is set and 0 is returned.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The min keeps room at 0 instead of letting it wrap when the body already holds max_body
    // bytes.
    const size_t room = t->limits.max_body - std::min(t->limits.max_body, t->body.size());
    t->body.append(data, std::min(bytes, room));
    if (bytes <= room) return bytes;
    t->too_large = true;
    return 0;  // a short count ends the transfer
  }

  // The limits must be in place before this call, because they are copied into the options here.
  bool Configure(const std::string& url) {
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(limits.max_redirects));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connect_timeout_ms));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(limits.total_timeout_ms));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(limits.low_speed_bytes));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits.low_speed_seconds));
    // Stops early when the server announces a length over max_body; for bodies of unstated length,
    // Write enforces the cap.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.max_body));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "MiraPlayer");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    // Write receives this Transfer, so the Transfer must outlive the easy handle, which the
    // destructor arranges.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curl_error);
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
  }

  // Loops until libcurl reports no running transfer or abort is seen. Each poll waits at most 1000
  // ms, and curl_multi_wakeup ends a wait early. The DONE message carries the transfer's own
  // result; a multi-level error or a missing message becomes CURLE_FAILED_INIT.
  CURLcode Perform() {
    int running = 1;
    while (!abort.load(std::memory_order_acquire)) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
      if (!running) break;
      // Woken early by Abort; otherwise the client's own timers decide how long to wait.
      if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) return CURLE_FAILED_INIT;
    }
    // Checked after the loop as well, since an abort can leave the loop before the transfer ends.
    if (abort.load(std::memory_order_acquire)) return CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
      if (msg->msg == CURLMSG_DONE) return msg->data.result;
    return CURLE_FAILED_INIT;
  }

  // An abort outranks every result. The response code is read in every case and stays 0 when no
  // answer came.
  void Finish(CURLcode result) {
    long response = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
    code = int32_t(response);
    if (abort.load(std::memory_order_acquire)) {
      status = HttpStatus::kAborted;
    } else if (result == CURLE_OK) {
      status = HttpStatus::kOk;
    } else if (too_large || result == CURLE_FILESIZE_EXCEEDED) {
      status = HttpStatus::kTooLarge;
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
      status = HttpStatus::kTimeout;
    } else if (result == CURLE_TOO_MANY_REDIRECTS) {
      status = HttpStatus::kTooManyRedirects;
    } else if (result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL) {
      status = HttpStatus::kBadUrl;
    } else {
      status = HttpStatus::kFailed;
    }
    if (status != HttpStatus::kOk) error = curl_error[0] ? curl_error : curl_easy_strerror(result);
  }
};

// An early failure sets done_ without starting a worker, so Status reports the failure at once and
// the destructor has nothing to join.
HttpRequest::HttpRequest(std::string url, const HttpLimits& limits) : transfer_(std::make_unique<Transfer>()) {
  transfer_->limits = limits;
  if (!IsWebAddress(url)) {
    transfer_->status = HttpStatus::kBadUrl;
    transfer_->error = "not an http or https address";
    done_.store(true, std::memory_order_release);
    return;
  }
  InitCurlOnce();
  if (!transfer_->Configure(url)) {
    transfer_->status = HttpStatus::kFailed;
    transfer_->error = "the HTTP client could not be set up";
    done_.store(true, std::memory_order_release);
    return;
  }
  // Started last, once transfer_ is fully configured, because the worker uses it at once.
  worker_ = std::thread([this] { Run(); });
}

// Only a started worker is joinable; the wakeup pulls Perform out of its poll, and join then waits
// for Finish.
HttpRequest::~HttpRequest() {
  if (worker_.joinable()) {
    transfer_->abort.store(true, std::memory_order_release);
    curl_multi_wakeup(transfer_->multi);
    worker_.join();
  }
}

void HttpRequest::Run() {
  transfer_->Finish(transfer_->Perform());
  done_.store(true, std::memory_order_release);
}

// Before done_ is set, the worker may still be writing these fields, so fixed placeholders are
// returned.
HttpStatus HttpRequest::Status() const { return Done() ? transfer_->status : HttpStatus::kRunning; }
int32_t HttpRequest::ResponseCode() const { return Done() ? transfer_->code : 0; }

const std::string& HttpRequest::Error() const {
  static const std::string none;
  return Done() ? transfer_->error : none;
}

// Moving out leaves the stored body unspecified, so only the first call returns the data.
std::string HttpRequest::TakeBody() { return Done() ? std::move(transfer_->body) : std::string(); }

}  // namespace mira::platform
