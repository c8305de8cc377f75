#include "components/http.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/http_client.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// The whole content of another component's data stream: an address that an earlier request
// received. A body ends with its line break often, so the blanks around it are not part of it.
std::string AddressIn(TStream& stream) {
  std::string bytes(size_t(stream.GetSize()), '\0');
  stream.Seek(0, TSeekOrigin::Beginning);
  bytes.resize(size_t(std::max<int64_t>(0, stream.Read(bytes.data(), int64_t(bytes.size())))));
  const char* blanks = " \t\r\n";
  const size_t first = bytes.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return bytes.substr(first, bytes.find_last_not_of(blanks) - first + 1);
}

// One JIS X 0208 row/cell pair (each byte 0x21..0x7E) as its Shift_JIS pair.
void AppendShiftJis(std::string& out, uint8_t j1, uint8_t j2) {
  const uint8_t s1 = uint8_t(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0));
  const uint8_t s2 = uint8_t((j1 & 1) ? j2 + (j2 < 0x60 ? 0x1F : 0x20) : j2 + 0x7E);
  out += char(s1);
  out += char(s2);
}

// A lead byte or a single-shift byte at the very end has no partner: it is dropped, never
// paired with whatever lies past the body.
std::string EucToShiftJis(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const uint8_t b = uint8_t(in[i]);
    if (b <= 0x80 || b == 0xFF) {
      out += char(b);
    } else if (i + 1 >= in.size()) {
      break;
    } else if (b == 0x8E) {
      out += in[++i];  // half-width katakana: the next byte as it stands
    } else {
      AppendShiftJis(out, b & 0x7F, uint8_t(in[++i]) & 0x7F);
    }
  }
  return out;
}

}  // namespace

TMiraHttp::TMiraHttp(TMiraBaseList* scene) : TMiraComponent(scene) {}
TMiraHttp::~TMiraHttp() = default;  // the request aborts and joins its worker

std::string TMiraHttp::ResponseText(std::string_view body) {
  const std::string text = EucToShiftJis(body);
  std::string joined;
  joined.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      joined += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (i + 1 < text.size()) joined += '\x01';  // a break at the very end starts no new line
  }
  return joined;
}

std::string TMiraHttp::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return url_;
    case PR_TEXT: return ResponseText(response_.View());
    case PR_ONPLAYEND: return on_play_end_;
    default: return TMiraComponent::GetStrProp(index);
  }
}

void TMiraHttp::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_ONPLAYEND: on_play_end_ = value; break;
    case PR_TEXT: break;  // read only
    default: TMiraComponent::SetStrProp(index, value);
  }
}

void TMiraHttp::SetSource(const std::string& value) {
  if (worker_) return;  // one request at a time
  if (value.starts_with('!')) {
    TMiraObject* other = Owner() ? Owner()->FindObject(value.substr(1)) : nullptr;
    TStream* data = other ? other->GetDataStream() : nullptr;
    url_ = data ? AddressIn(*data) : std::string();
  } else {
    url_ = value;
  }
  response_.Clear();
  worker_ = std::make_unique<platform::HttpRequest>(url_);
}

bool TMiraHttp::Update(int32_t) {
  if (worker_ && worker_->Done()) RequestDone();
  return false;
}

void TMiraHttp::RequestDone() {
  const std::string body = worker_->TakeBody();
  response_.Write(body.data(), int64_t(body.size()));
  response_.Seek(0, TSeekOrigin::Beginning);
  // Scripts see a failure only as an empty or short body; the log says what went wrong.
  if (worker_->Status() != platform::HttpStatus::kOk)
    platform::WriteStderr("miraplayer: HTTP " + url_ + ": " + worker_->Error() + "\n");
  worker_.reset();
  PostEvent(PR_ONPLAYEND);
}

}  // namespace mira
