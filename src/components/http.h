// A non-visual component that fetches the body of an HTTP GET and offers it as text. The request
// runs on a worker of its own; the frame's update takes the finished body over on the main thread
// and posts PR_ONPLAYEND. Freeing the component aborts the request without waiting for it.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "data/stream.h"
#include "scene/mira_object.h"

namespace mira {

namespace platform {
class HttpRequest;
}

class TMiraHttp : public TMiraComponent {
 public:
  explicit TMiraHttp(TMiraBaseList* scene);
  ~TMiraHttp() override;
  uint8_t GetCompoType() const override { return LT_HTTP; }

  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  TStream* GetDataStream() override { return &response_; }
  bool Update(int32_t frame_ms) override;
  bool Requesting() const { return worker_ != nullptr; }

  // A body as scripts read it: EUC-JP turned into Shift_JIS, its lines (CR LF, CR or LF) joined
  // with the byte 0x01.
  static std::string ResponseText(std::string_view body);

 private:
  void SetSource(const std::string& value);
  void RequestDone();

  std::string url_;
  TMemoryStream response_;  // the last request's body, filled on the main thread only
  std::string on_play_end_;
  std::unique_ptr<platform::HttpRequest> worker_;
};

}  // namespace mira
