/*
 * Resolves the names a film stores against the film's folder. It steps through names one character
 * at a time with CharLen, so the second byte of a two-byte character is never taken for a
 * delimiter. ResolveFilmName splits the folder into items and drops one item per leading "..\".
 * Mask names only get the folder put in front.
 */
#include "cinema/film_path.h"

#include <vector>

#include "common/cp932.h"

namespace mira {

namespace {

bool IsDelimiter(std::string_view s, size_t i) { return (s[i] == '\\' || s[i] == '/') && !IsTrailByteAt(s, i); }

bool IsAbsolute(std::string_view name) {
  // A name counts as absolute if it starts with a slash or has a drive colon as its second
  // character, as in "C:".
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() >= 2 && name[1] == ':');
}

// The folder as its items, each with its trailing delimiter.
std::vector<std::string> FolderItems(std::string_view folder) {
  std::vector<std::string> items;
  size_t from = 0;
  for (size_t i = 0; i < folder.size(); i += CharLen(folder, i)) {
    if (!IsDelimiter(folder, i)) continue;
    items.emplace_back(folder.substr(from, i + 1 - from));
    from = i + 1;
  }
  // A folder without a trailing delimiter still yields its last item, with a backslash added.
  if (from < folder.size()) items.emplace_back(std::string(folder.substr(from)) + "\\");
  return items;
}

}  // namespace

std::string FilmFolder(std::string_view film_path) {
  size_t cut = std::string_view::npos;
  for (size_t i = 0; i < film_path.size(); i += CharLen(film_path, i))
    if (IsDelimiter(film_path, i)) cut = i;
  return cut == std::string_view::npos ? std::string() : std::string(film_path.substr(0, cut + 1));
}

std::string ResolveFilmName(std::string_view folder, std::string_view name) {
  if (name.size() <= 1 || IsAbsolute(name)) return std::string(name);
  std::vector<std::string> items = FolderItems(folder);
  // Each leading "..\" takes one folder off; at the game's root there is none left to take.
  while (name.size() >= 3 && name[0] == '.' && name[1] == '.' && (name[2] == '\\' || name[2] == '/')) {
    name.remove_prefix(3);
    if (!items.empty()) items.pop_back();
  }
  std::string out;
  for (const std::string& i : items) out += i;
  return out + std::string(name);
}

std::string ResolveMaskName(std::string_view folder, std::string_view name) {
  if (IsAbsolute(name)) return std::string(name);
  return std::string(folder) + std::string(name);
}

}  // namespace mira
