/*
 * Builds a program's icon by finding its first icon group resource, choosing one of its image
 * entries, and fetching that image's icon resource. It then wraps the entry and the image as a
 * one-picture icon file for DecodeCursorFile to decode.
 */
#include "platform/program_icon.h"

#include <unistd.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "common/byte_order.h"
#include "platform/host_file.h"
#include "platform/pe_resources.h"

namespace mira::platform {
namespace {

// Icon groups list a few dozen images at most; a single image is a bitmap of up to 256 x 256.
constexpr int64_t kMaxGroupBytes = 6 + 14 * 256;
constexpr int64_t kMaxImageBytes = 4 << 20;
constexpr int kRtIcon = 3, kRtGroupIcon = 14;

bool ReadAt(const std::string& host_path, const PeResourceLocation& where, std::string& out) {
  HostFile f;
  if (!f.OpenHost(host_path, OpenAccess::Read, false) || f.Seek(where.offset, SEEK_SET) != where.offset) return false;
  out.resize(size_t(where.size));
  return f.Read(out.data(), where.size) == where.size;
}

uint32_t U16(const std::string& s, size_t at) { return Le16(reinterpret_cast<const uint8_t*>(s.data() + at)); }

void Put16(std::string& s, uint32_t v) {
  s += char(v);
  s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}

}  // namespace

bool ReadProgramIcon(const std::string& host_path, CursorImage& out) {
  PeResourceLocation group_at;
  std::string group;
  if (!FindPeResource(host_path, "", "#" + std::to_string(kRtGroupIcon), group_at) || group_at.size < 6 ||
      group_at.size > kMaxGroupBytes || !ReadAt(host_path, group_at, group))
    return false;
  const uint32_t count = U16(group, 4);
  // The group header holds a type that must be 1 and an entry count; every 14-byte entry must lie
  // inside the resource, which also keeps the U16 reads below in range.
  if (U16(group, 2) != 1 || count == 0 || 6 + 14 * int64_t(count) > group_at.size) return false;
  // Width and height bytes of 0 mean 256.
  auto side = [&](size_t e) { return group[e] ? uint32_t(uint8_t(group[e])) : 256u; };
  // Entries rank first by being 32 x 32, then by area, then by the bits per pixel at entry offset
  // 6, so a 32 x 32 8-bit entry beats a 48 x 48 32-bit one; on a tie the earlier entry stays.
  auto rank = [&](size_t e) {
    const bool standard = side(e) == 32 && side(e + 1) == 32;
    return std::tuple<bool, uint32_t, uint32_t>(standard, side(e) * side(e + 1), U16(group, e + 6));
  };
  size_t best = 6;
  for (uint32_t i = 1; i < count; ++i)
    if (rank(6 + 14 * i) > rank(best)) best = 6 + 14 * i;

  PeResourceLocation image_at;
  std::string image;
  // The last 2 bytes of the entry hold the id of the icon resource that carries its image.
  if (!FindPeResource(host_path, "#" + std::to_string(U16(group, best + 12)), "#" + std::to_string(kRtIcon),
                      image_at) ||
      image_at.size <= 0 || image_at.size > kMaxImageBytes || !ReadAt(host_path, image_at, image))
    return false;
  // The group entry and the image make an icon file of one picture.
  std::string ico;
  Put16(ico, 0);
  Put16(ico, 1);
  Put16(ico, 1);
  ico.append(group, best, 8);  // width, height, colours, reserved, planes, bits per pixel
  Put32(ico, uint32_t(image.size()));
  // The image starts right after the 6-byte header and the one 16-byte directory entry.
  Put32(ico, 6 + 16);
  ico += image;
  std::string error;
  return DecodeCursorFile(reinterpret_cast<const uint8_t*>(ico.data()), ico.size(), out, error);
}

}  // namespace mira::platform
