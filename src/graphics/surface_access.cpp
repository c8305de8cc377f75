/*
 * Bit-count checks that raise EDataError naming the operation, and the copy that lets a surface be
 * drawn onto itself.
 */
#include "graphics/surface_access.h"

#include <cstring>
#include <string>

#include "common/error.h"

namespace mira::detail {

void RequireBits(const TCustomDIBX* s, int bits, const char* operation) {
  if (s->BitCount() != bits)
    throw EDataError(std::string(operation) + ": needs a " + std::to_string(bits) + "-bit surface, got " +
                     std::to_string(s->BitCount()) + " bits");
}

void Require32(const TCustomDIBX* s, const char* operation) { RequireBits(s, 32, operation); }

// Returns null unless source and dest are the same surface. Otherwise it copies the size, key,
// palette and rows, without row padding, and points source at the copy. The caller must keep the
// returned pointer alive while drawing.
std::unique_ptr<TDIBX> CopyIfAliased(TCustomDIBX*& source, const TCustomDIBX* dest) {
  if (source != dest || source == nullptr) return nullptr;
  auto copy = std::make_unique<TDIBX>();
  copy->SetSize(source->Width(), source->Height(), source->BitCount());
  copy->ColorKey = source->ColorKey;
  uint8_t palette[256 * 4];
  source->GetPalette(palette);
  copy->SetPalette(palette);
  LockedRows from(source), to(copy.get());
  if (from && to) {
    const size_t row_bytes = (size_t(source->Width()) * source->StoredBitCount() + 7) / 8;
    for (int y = 0; y < source->Height(); ++y) std::memcpy(to.Row(y), from.Row(y), row_bytes);
  }
  source = copy.get();
  return copy;
}

}  // namespace mira::detail
