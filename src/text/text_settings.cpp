// The word's settings as saves keep them. Version 110 added the shadow colour, 111 the word's
// own border and shadow widths.
#include "data/stream_check.h"
#include "text/markup_word.h"

namespace mira {

// SaveSettings writes every field, including the version 110 and 111 ones, in one fixed order, and
// LoadSettings reads them back in that same order, so a field added, removed or moved here must be
// matched there. Booleans go out through StreamWriteBool and come back as one byte, where any
// nonzero value is true.
void TTpWord::SaveSettings(TStream& S) const {
  StreamWriteInt(S, Left);
  StreamWriteInt(S, Top);
  StreamWriteInt(S, FontHeight);
  StreamWriteStr(S, FontName);
  StreamWriteInt(S, FontColor);
  StreamWriteInt(S, Height);
  StreamWriteInt(S, width_);
  StreamWriteInt(S, AntiAlias);
  StreamWriteInt(S, LineSpace);
  StreamWriteBool(S, Paging);
  StreamWriteInt(S, LinkColor);
  StreamWriteInt(S, HoverColor);
  StreamWriteInt(S, FadeTime);
  StreamWriteInt(S, BorderColor);
  StreamWriteInt(S, ImageAlpha);
  StreamWriteBool(S, Paused);
  StreamWriteInt(S, Caret.X);
  StreamWriteInt(S, Caret.Y);
  StreamWriteInt(S, TextDelay);
  StreamWriteBool(S, EventsEnabled);
  // The shadow colour and the two widths come last, so a record from version 109 or 110 is simply
  // a shorter form of this same layout.
  StreamWriteInt(S, ShadowColor);
  StreamWriteInt(S, Border);
  StreamWriteInt(S, Shadow);
}

// Read whole before anything changes: a short record raises EDataError and leaves the word as
// it was.
void TTpWord::LoadSettings(TStream& S, int32_t Version) {
  // Every read goes into the scratch word n, so the word itself is only touched once the whole
  // record has been read.
  TTpWord n;
  n.Left = CheckedReadInt(S);
  n.Top = CheckedReadInt(S);
  n.FontHeight = CheckedReadInt(S);
  n.FontName = CheckedReadStr(S);
  n.FontColor = CheckedReadInt(S);
  n.Height = CheckedReadInt(S);
  // The width is held in a local and applied through SetWidth below, not copied into width_
  // directly.
  const int32_t width = CheckedReadInt(S);
  n.AntiAlias = CheckedReadInt(S);
  n.LineSpace = CheckedReadInt(S);
  n.Paging = CheckedReadByte(S) != 0;
  n.LinkColor = CheckedReadInt(S);
  n.HoverColor = CheckedReadInt(S);
  n.FadeTime = CheckedReadInt(S);
  n.BorderColor = CheckedReadInt(S);
  n.ImageAlpha = CheckedReadInt(S);
  n.Paused = CheckedReadByte(S) != 0;
  n.Caret.X = CheckedReadInt(S);
  n.Caret.Y = CheckedReadInt(S);
  n.TextDelay = CheckedReadInt(S);
  n.EventsEnabled = CheckedReadByte(S) != 0;
  // Fields newer than the record's version are not read at all, so they must also be skipped when
  // the values are copied over.
  if (Version >= 110) n.ShadowColor = CheckedReadInt(S);
  if (Version >= 111) {
    n.Border = CheckedReadInt(S);
    n.Shadow = CheckedReadInt(S);
  }
  // This is the point where the new values are committed. FontName is moved out of n because n is
  // thrown away afterwards.
  Left = n.Left, Top = n.Top, FontHeight = n.FontHeight, FontName = std::move(n.FontName);
  FontColor = n.FontColor, Height = n.Height, AntiAlias = n.AntiAlias, LineSpace = n.LineSpace;
  // SetWidth runs once the font and height fields already hold their new values.
  SetWidth(width);
  Paging = n.Paging, LinkColor = n.LinkColor, HoverColor = n.HoverColor, FadeTime = n.FadeTime;
  BorderColor = n.BorderColor, ImageAlpha = n.ImageAlpha, Paused = n.Paused, Caret = n.Caret;
  TextDelay = n.TextDelay, EventsEnabled = n.EventsEnabled;
  // These conditions mirror the ones used when reading. For a version 109 record, ShadowColor,
  // Border and Shadow keep the word's current values instead of taking n's defaults.
  if (Version >= 110) ShadowColor = n.ShadowColor;
  if (Version >= 111) Border = n.Border, Shadow = n.Shadow;
}

}  // namespace mira
