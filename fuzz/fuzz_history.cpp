// Loads the message history (first byte: the save version 100..139) and the read marks from
// arbitrary bytes, uses what was loaded and saves it again.
#include "common/error.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "data/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t version = 100 + data[0] % 40;
  mira::TMemoryStream in;
  in.Write(data + 2, int64_t(size - 2));
  in.SetPosition(0);
  if (data[1] & 1) {
    mira::TMiraReadList r;
    try {
      r.LoadFromStream(in);
    } catch (const mira::EMiraError&) {
      return 0;
    }
    r.SetPending("w", "a", 0, 1);
    r.Commit("w", "a", 1, 0);
    (void)r.IsRead("a", 1, 0);
    mira::TMemoryStream out;
    r.SaveToStream(out);
  } else {
    mira::TMiraNewHistory h;
    try {
      h.LoadFromStream(in, version);
    } catch (const mira::EMiraError&) {
      return 0;
    }
    h.Flush("w");
    h.max_count = 2;
    h.SetPending("w", "a", "", 0, 0, 0, 1, 10, 10);
    h.Flush("w");
    (void)h.TotalCount();
    mira::TMemoryStream out;
    h.SaveToStream(out);
  }
  return 0;
}
