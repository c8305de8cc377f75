// Sorting records by keys. Integer and real keys honour their descending flag; boolean and
// string keys always sort ascending (games written for the player depend on that). Records equal
// on every key may come out in any order.
//
// Each record's keys are encoded once into bytes whose plain byte order is the order the keys
// define, laid out contiguously; the sort then compares those bytes and never touches the
// scattered record blocks or looks at field types.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tables/db_field_value.h"
#include "tables/db_table.h"

namespace mira {

namespace {

struct SortKey {
  TDBField field;
  bool descending;
  int32_t bytes;  // encoded width
};

int32_t EncodedWidth(const TDBField& f) {
  switch (f.type) {
    case DB_INT: return 4;
    case DB_FLOAT: return 10;
    case DB_BOOL: return 1;
    default: return f.width;
  }
}

void PutBigEndian(uint8_t* out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[i] = uint8_t(v);
}

// An extended real as 10 bytes in numeric order: NaN (only damaged data holds one) after every
// number, -0 equal to +0.
void EncodeReal(uint8_t* out, long double x) {
  if (std::isnan(x)) {
    std::memset(out, 0xFF, 10);
    return;
  }
  if (x == 0) x = 0;  // -0 sorts as +0
  uint8_t raw[16] = {};
  std::memcpy(raw, &x, 10);
  uint64_t mantissa;
  std::memcpy(&mantissa, raw, 8);
  uint16_t sign_exp = uint16_t(raw[8] | raw[9] << 8);
  bool negative = sign_exp & 0x8000;
  PutBigEndian(out, sign_exp, 2);  // sign, exponent, then the mantissa with its integer bit
  PutBigEndian(out + 2, mantissa, 8);
  if (negative) {
    for (int i = 0; i < 10; ++i) out[i] = uint8_t(~out[i]);
  } else {
    out[0] |= 0x80;
  }
}

void EncodeKey(uint8_t* out, const uint8_t* rec, const SortKey& k) {
  const TDBField& f = k.field;
  switch (f.type) {
    case DB_INT: {
      uint32_t v;
      std::memcpy(&v, rec + f.offset, 4);
      PutBigEndian(out, v ^ 0x80000000u, 4);
      break;
    }
    case DB_FLOAT: {
      long double x = 0;
      std::memcpy(&x, rec + f.offset, 10);
      EncodeReal(out, x);
      break;
    }
    case DB_BOOL: out[0] = rec[f.offset]; return;
    default: {
      // The text, then zeros: a text sorts before the longer texts it begins.
      std::string_view text = FieldText(rec, f);
      std::memcpy(out, text.data(), text.size());
      std::memset(out + text.size(), 0, size_t(k.bytes) - text.size());
      return;
    }
  }
  if (k.descending)
    for (int32_t i = 0; i < k.bytes; ++i) out[i] = uint8_t(~out[i]);
}

struct SortItem {
  uint64_t head;  // the first encoded bytes, big-endian: most comparisons end here
  const uint8_t* key;
  uint32_t index;
};

}  // namespace

void TDBTable::Sort(const std::vector<std::string>& names, const std::vector<bool>& descending) {
  std::vector<SortKey> keys;
  size_t stride = 0;
  for (size_t i = 0, n = std::min(names.size(), descending.size()); i < n; ++i) {
    int32_t f = IndexOfField(names[i]);
    if (f < 0) continue;
    keys.push_back({Field(f), bool(descending[i]), EncodedWidth(Field(f))});
    stride += size_t(keys.back().bytes);
  }
  if (keys.empty() || records_.size() < 2) return;

  const size_t padded = stride + 8;  // room to read the head of a short key
  std::vector<uint8_t> encoded(records_.size() * padded);
  std::vector<SortItem> items(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) {
    uint8_t* out = encoded.data() + i * padded;
    for (const SortKey& k : keys) {
      EncodeKey(out, records_[i].get(), k);
      out += k.bytes;
    }
    const uint8_t* key = encoded.data() + i * padded;
    uint64_t head = 0;
    for (int b = 0; b < 8; ++b) head = head << 8 | (size_t(b) < stride ? key[b] : 0);
    items[i] = {head, key, uint32_t(i)};
  }
  std::sort(items.begin(), items.end(), [stride](const SortItem& a, const SortItem& b) {
    if (a.head != b.head) return a.head < b.head;
    return stride > 8 && std::memcmp(a.key + 8, b.key + 8, stride - 8) < 0;
  });

  std::vector<std::unique_ptr<uint8_t[]>> sorted;
  sorted.reserve(records_.size());
  for (const SortItem& item : items) sorted.push_back(std::move(records_[item.index]));
  records_ = std::move(sorted);
}

}  // namespace mira
