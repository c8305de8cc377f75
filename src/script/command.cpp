/*
 * Reads and writes the head that every command record shares, ahead of each command's own fields,
 * and reads and writes the tag on run-time state records. Commands are built from their type byte
 * through a table of factories ordered by type code.
 */
#include "script/command.h"

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"
#include "script/commands.h"
#include "script/page.h"
#include "script/record_io.h"

namespace mira {

void TCommand::LoadFromStream(TStream& s, const uint8_t* bytes) {
  // Without a page, the reader assumes the highest page version.
  TRecordReader r(s, page_ ? page_->Version() : kMaxPageVersion, bytes);
  // The head order is level, disabled, continue flag, line; SaveToStream writes the same order.
  r.Int("level", level_);
  r.Byte("disabled", disabled_);
  r.Byte("continue", continue_flag_);
  r.Int("line", line_);
  VisitFields(r);
  r.Finish();
}

void TCommand::SaveToStream(TStream& s) const {
  TRecordWriter w(s, page_ ? page_->Version() : kMaxPageVersion);
  StreamWriteInt(s, level_);
  s.Write(&disabled_, 1);
  s.Write(&continue_flag_, 1);
  StreamWriteInt(s, line_);
  // Writing does not change the fields; the visitor only takes them by reference.
  const_cast<TCommand*>(this)->VisitFields(w);
}

int32_t ReadStateTag(TStream& s) {
  int64_t start = s.GetPosition();
  char tag[7];
  // A tag is seven bytes: four letters, then three digits read as a decimal number. Example:
  // "mira100" gives 1, then 10, then 100.
  if (s.Read(tag, 7) == 7 && std::string_view(tag, 4) == "mira") {
    int32_t v = 0;
    for (int i = 4; i < 7; ++i) {
      if (tag[i] < '0' || tag[i] > '9') return 0;
      v = v * 10 + (tag[i] - '0');
    }
    return v;
  }
  // A short read or a different prefix puts the position back, so the caller reads the record as
  // untagged.
  s.SetPosition(start);
  return 0;
}

void WriteStateTag(TStream& s) { s.Write("mira100", 7); }

bool TComLabel::IsLabel(const std::string& name) const { return SameText(label, name); }

void TComComponent::VisitFields(TRecordVisitor& v) {
  static const TPropertyMask kNone{};
  // The page supplies the property mask for this command's type; without a page the empty mask is
  // used.
  v.Properties(page_ ? page_->Mask(TypeCode()) : kNone, properties);
}

namespace {
// Each entry builds one command class bound to its page.
template <typename T>
std::unique_ptr<TCommand> Make(TPage* p) {
  return std::make_unique<T>(p);
}
using Factory = std::unique_ptr<TCommand> (*)(TPage*);
// Indexed by command type code.
const Factory kFactories[kCommandTypeCount] = {
    Make<TComIf>,          Make<TComElseif>,      Make<TComElse>,          Make<TComLabel>,
    Make<TComJump>,        Make<TComCall>,        Make<TComExit>,          Make<TComWait>,
    Make<TComBoxNew>,      Make<TComImgNew>,      Make<TComMesNew>,        Make<TComTimer>,
    Make<TComMovie>,       Make<TComFlip>,        Make<TComCalc>,          Make<TComVarNew>,
    Make<TComVarDel>,      Make<TComGetProp>,     Make<TComSetProp>,       Make<TComObjDel>,
    Make<TComTextIns>,     Make<TComMovieStop>,   Make<TComClrHist>,       Make<TComCinema>,
    Make<TComCaption>,     Make<TComMenu>,        Make<TComMenuClose>,     Make<TComComment>,
    Make<TComTextClr>,     Make<TComCallHist>,    Make<TComBtnNew>,        Make<TComWhile>,
    Make<TComWhileInit>,   Make<TComWhileLoop>,   Make<TComBreak>,         Make<TComContinue>,
    Make<TComParticleNew>, Make<TComFireNew>,     Make<TComGameSave>,      Make<TComGameLoad>,
    Make<TComPCReset>,     Make<TComReset>,       Make<TComSound>,         Make<TComEditNew>,
    Make<TComMemoNew>,     Make<TComTerminate>,   Make<TComDoEvent>,       Make<TComClrRead>,
    Make<TComMapImgNew>,   Make<TComWaveNew>,     Make<TComTileNew>,       Make<TComSliderNew>,
    Make<TComScrollbarNew>, Make<TComGaugeNew>,   Make<TComCGCaption>,     Make<TComMediaPlay>,
    Make<TComPrevMenuNew>, Make<TComPropMotion>,  Make<TComEntryHist>,     Make<TComCabinetSave>,
    Make<TComCabinetLoad>,
};
}  // namespace

std::unique_ptr<TCommand> CreateCommand(uint8_t type_byte, TPage* page) {
  // The top bit of the type byte is ignored. Example: 0x85 and 0x05 both give code 5, the sixth
  // entry, TComCall.
  uint8_t code = type_byte & 0x7F;
  // A code beyond the table throws instead of indexing past it.
  if (code >= kCommandTypeCount) throw EMiraError("不正なコマンド");
  return kFactories[code](page);
}

}  // namespace mira
