// Names stored in a film are relative to the film's own folder; "..\" steps climb out of it, but
// never above the game's root.
#pragma once
#include <string>
#include <string_view>

namespace mira {

// The film's folder: its name up to and including the last path delimiter ("" for none).
std::string FilmFolder(std::string_view film_path);
// An image, particle or sound name as the film's folder makes it.
std::string ResolveFilmName(std::string_view folder, std::string_view name);
// A transition mask name: absolute names stay, others get the folder in front.
std::string ResolveMaskName(std::string_view folder, std::string_view name);

}  // namespace mira
