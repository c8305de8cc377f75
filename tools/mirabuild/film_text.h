// The text form of films and motions (".mmtt", built into ".mmt"): a "film" line with the
// signature and version, the header's fields, then one "track KIND" line per track followed by
// its fields, one "name value" a line. Fields left out keep their defaults; a field the version
// does not store is an error. The dump writes every field, so it builds back to the same bytes.
#pragma once
#include <string>
#include <string_view>

#include "cinema/film_record.h"

namespace mira::build {

// Raises EBuildError naming source and the line.
TFilmFile ParseFilmText(std::string_view text, const std::string& source);
std::string FilmText(const TFilmFile& film);
// The file's bytes when they are a film (by signature), else false.
bool LooksLikeFilm(std::string_view bytes);
void BuildFilmFile(const std::string& source, const std::string& out);

}  // namespace mira::build
