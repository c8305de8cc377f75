// Builds the smallest Windows program file that carries the given resources, laid out from the
// file format's description, for tests of resource archives and program icons, and the icon
// resources such a file carries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira::test {

inline void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v);
  s[at + 1] = char(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}

// A resource: its type and name are strings, or numbers written "#14".
struct PeResource {
  std::string type, name, data;
};

inline std::string BuildPeWithResources(const std::vector<PeResource>& resources) {
  const uint32_t kRsrcRva = 0x1000, kRsrcRaw = 0x200;
  // Types in order of first appearance, each with its resources.
  std::vector<std::pair<std::string, std::vector<const PeResource*>>> types;
  for (const PeResource& r : resources) {
    auto it = types.begin();
    while (it != types.end() && it->first != r.type) ++it;
    if (it == types.end()) {
      types.push_back({r.type, {}});
      it = types.end() - 1;
    }
    it->second.push_back(&r);
  }
  // Directories first (a header of 16 bytes and 8 bytes an entry), then the data entries (16
  // bytes each), the names, and the data.
  size_t dirs_size = 16 + 8 * types.size();
  for (const auto& t : types) dirs_size += 16 + 8 * t.second.size() + t.second.size() * (16 + 8);
  std::string rsrc(dirs_size + 16 * resources.size(), '\0');
  auto is_id = [](const std::string& n) { return n.size() > 1 && n[0] == '#'; };
  auto name_field = [&](const std::string& n) -> uint32_t {
    if (is_id(n)) return uint32_t(std::stoul(n.substr(1)));
    uint32_t at = uint32_t(rsrc.size());
    rsrc.resize(at + 2 + 2 * n.size());
    Put16(rsrc, at, uint32_t(n.size()));
    for (size_t i = 0; i < n.size(); ++i) Put16(rsrc, at + 2 + 2 * i, uint8_t(n[i]));
    return 0x80000000u | at;
  };
  auto header = [&](size_t at, const std::vector<std::string>& names) {
    uint32_t named = 0;
    for (const std::string& n : names) named += is_id(n) ? 0 : 1;
    Put16(rsrc, at + 12, named);
    Put16(rsrc, at + 14, uint32_t(names.size()) - named);
  };
  std::vector<std::string> type_names;
  for (const auto& t : types) type_names.push_back(t.first);
  header(0, type_names);
  size_t next_dir = 16 + 8 * types.size(), next_data = dirs_size;
  std::vector<std::pair<size_t, const PeResource*>> data_entries;
  for (size_t ti = 0; ti < types.size(); ++ti) {
    const auto& [type, members] = types[ti];
    size_t type_dir = next_dir;
    next_dir += 16 + 8 * members.size();
    Put32(rsrc, 16 + 8 * ti, name_field(type));
    Put32(rsrc, 16 + 8 * ti + 4, 0x80000000u | uint32_t(type_dir));
    std::vector<std::string> names;
    for (const PeResource* r : members) names.push_back(r->name);
    header(type_dir, names);
    for (size_t ni = 0; ni < members.size(); ++ni) {
      size_t lang_dir = next_dir;
      next_dir += 16 + 8;
      Put32(rsrc, type_dir + 16 + 8 * ni, name_field(members[ni]->name));
      Put32(rsrc, type_dir + 16 + 8 * ni + 4, 0x80000000u | uint32_t(lang_dir));
      header(lang_dir, {"#1041"});
      Put32(rsrc, lang_dir + 16, 1041);
      Put32(rsrc, lang_dir + 20, uint32_t(next_data));
      data_entries.push_back({next_data, members[ni]});
      next_data += 16;
    }
  }
  for (const auto& [entry, r] : data_entries) {
    while (rsrc.size() % 4) rsrc += '\0';
    Put32(rsrc, entry, kRsrcRva + uint32_t(rsrc.size()));
    Put32(rsrc, entry + 4, uint32_t(r->data.size()));
    rsrc += r->data;
  }

  std::string pe(kRsrcRaw, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  size_t coff = 0x44;
  Put16(pe, coff, 0x14C);
  Put16(pe, coff + 2, 1);     // one section
  Put16(pe, coff + 16, 224);  // optional header size
  size_t opt = coff + 20;
  Put16(pe, opt, 0x10B);
  Put32(pe, opt + 92, 16);
  Put32(pe, opt + 96 + 16, kRsrcRva);  // data directory 2: resources
  Put32(pe, opt + 96 + 20, uint32_t(rsrc.size()));
  size_t sec = opt + 224;
  pe.replace(sec, 5, ".rsrc");
  Put32(pe, sec + 8, uint32_t(rsrc.size()));
  Put32(pe, sec + 12, kRsrcRva);
  Put32(pe, sec + 16, uint32_t(rsrc.size()));
  Put32(pe, sec + 20, kRsrcRaw);
  return pe + rsrc;
}

inline std::string BuildPeWithResource(const std::string& type, const std::string& name, const std::string& data) {
  return BuildPeWithResources({{type, name, data}});
}

// A 32-bit icon image of side x side, every pixel `bgra`, with an empty transparency mask.
inline std::string IconImage(int side, uint32_t bgra) {
  std::string b(40, '\0');
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(side));
  Put32(b, 8, uint32_t(side * 2));
  Put16(b, 12, 1);
  Put16(b, 14, 32);
  for (int i = 0; i < side * side; ++i)
    for (int k = 0; k < 4; ++k) b += char(bgra >> (8 * k));
  b += std::string(size_t((side + 31) / 32 * 4 * side), '\0');
  return b;
}

// One image of an icon group: its side, bits per pixel and the number of its icon resource.
struct GroupEntry {
  int side, bits, id;
};

// An icon group resource listing `entries` (its count can be made to say more).
inline std::string IconGroup(const std::vector<GroupEntry>& entries, uint32_t count_override = 0) {
  std::string g(6, '\0');
  Put16(g, 2, 1);
  Put16(g, 4, count_override ? count_override : uint32_t(entries.size()));
  for (const GroupEntry& e : entries) {
    std::string r(14, '\0');
    r[0] = r[1] = char(e.side == 256 ? 0 : e.side);
    Put16(r, 4, 1);
    Put16(r, 6, uint32_t(e.bits));
    Put32(r, 8, uint32_t(e.side * e.side * 4 + 40));
    Put16(r, 12, uint32_t(e.id));
    g += r;
  }
  return g;
}

}  // namespace mira::test
