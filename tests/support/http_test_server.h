// A small HTTP server of the tests' own on 127.0.0.1 (a port the system picks): each path answers
// in one of a few ways — a body, a body trickled out slowly, no answer at all, a redirect — so
// that clients can be tried against good and bad servers without the network.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mira::test {

struct HttpAnswer {
  enum Kind { kBody, kSlow, kSilent, kRedirect } kind = kBody;
  std::string body;            // kBody, kSlow: the body; kRedirect: the Location
  bool content_length = true;  // kBody: announce the length (else the body ends with the connection)
  int32_t trickle_ms = 0;      // kSlow: pause before each byte
  // Announced instead of the body's real length when not negative (a server that claims much).
  int64_t claimed_length = -1;
};

class HttpTestServer {
 public:
  HttpTestServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0)
      return;
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : connections_) t.join();
    close(listener_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  void Answer(const std::string& path, HttpAnswer answer) {
    std::lock_guard<std::mutex> hold(lock_);
    routes_[path] = std::move(answer);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests() const { return requests_; }

 private:
  // Waits for fd to become readable, giving up when the server stops.
  bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_)
      if (poll(&p, 1, 20) > 0) return true;
    return false;
  }

  void Accept() {
    while (WaitReadable(listener_)) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd >= 0) connections_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(fd)) {
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, size_t(got));
    }
    ++requests_;
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    HttpAnswer answer;
    {
      std::lock_guard<std::mutex> hold(lock_);
      auto found = routes_.find(path);
      answer = found != routes_.end() ? found->second : HttpAnswer{HttpAnswer::kBody, "no route"};
    }
    Respond(fd, answer);
    close(fd);
  }

  void Respond(int fd, const HttpAnswer& a) {
    switch (a.kind) {
      case HttpAnswer::kSilent:
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
      case HttpAnswer::kRedirect:
        Send(fd, "HTTP/1.1 302 Found\r\nLocation: " + a.body + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      case HttpAnswer::kSlow:
        Send(fd, Head(a, a.body.size()));
        for (char c : a.body) {
          std::this_thread::sleep_for(std::chrono::milliseconds(a.trickle_ms));
          if (stop_ || !Send(fd, std::string(1, c))) return;
        }
        return;
      case HttpAnswer::kBody:
        Send(fd, Head(a, a.body.size()) + a.body);
        return;
    }
  }

  static std::string Head(const HttpAnswer& a, size_t length) {
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (a.claimed_length >= 0)
      head += "Content-Length: " + std::to_string(a.claimed_length) + "\r\n";
    else if (a.content_length)
      head += "Content-Length: " + std::to_string(length) + "\r\n";
    return head + "\r\n";
  }

  static bool Send(int fd, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      ssize_t sent = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      at += size_t(sent);
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::mutex lock_;
  std::map<std::string, HttpAnswer> routes_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // only the acceptor adds, joined after it ends
};

}  // namespace mira::test
