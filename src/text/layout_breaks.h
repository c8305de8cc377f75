// Where rows may break: the runs of glyphs that layout places as one unit.
#pragma once
#include <cstdint>

namespace mira {

class TTpWord;
class TWdGlyph;

// Whether a row may break between glyph P and the glyph N after it.
bool BreakAllowed(const TWdGlyph& P, const TWdGlyph& N);
// Whether the whole character Code is one that may not begin (end) a row.
bool IsNoBeginChar(uint16_t Code);
bool IsNoEndChar(uint16_t Code);
// Last index of the run that starts at First (not beyond Last).
int32_t RunEnd(const TTpWord& Word, int32_t First, int32_t Last);

}  // namespace mira
