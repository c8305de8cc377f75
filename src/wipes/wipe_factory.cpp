// The effect of a type code, with the defaults of its parameters.
#include "wipes/wipe_kinds.h"

namespace mira {

namespace {

// Each row holds the maker of one effect and the defaults for its parameters 0 and 1.
struct TWipeKind {
  std::unique_ptr<TCustomWipe> (*make)(TCustomDIBX*, TCustomDIBX*, TCustomDIBX*);
  int32_t param0, param1;
};

// Each instantiation is a plain function, which lets it fill the make pointer in a table row.
template <class T>
std::unique_ptr<TCustomWipe> Make(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) {
  return std::make_unique<T>(target, from, to);
}

// Indexed by type code - 1.
const TWipeKind kKinds[WP_LAST] = {
    {Make<TWipeFade>, 0, 0},        {Make<TWipeBlindH>, 20, 1},     {Make<TWipeBlindV>, 20, 1},
    {Make<TWipeCurtainH>, 30, 1},   {Make<TWipeCurtainV>, 30, 1},   {Make<TWipeScrollH>, 0, 0},
    {Make<TWipeScrollV>, 0, 0},     {Make<TWipeGrid>, 80, 30},      {Make<TWipeGridH>, 80, 30},
    {Make<TWipeGridV>, 80, 30},     {Make<TWipeDither>, 0, 0},      {Make<TWipeWhite>, 0, 0},
    {Make<TWipeBlack>, 0, 0},       {Make<TWipeFlash>, 0, 0},       {Make<TWipeMosaic>, 0, 0},
    {Make<TWipeSudareH>, 0, 0},     {Make<TWipeSudareV>, 0, 0},     {Make<TWipeSpot>, 0, 0},
    {Make<TWipeShadow>, 0, 0},      {Make<TWipeShadowWhite>, 0, 0}, {Make<TWipeShadowBlack>, 0, 0},
    {Make<TWipeSmall>, 0, 0},       {Make<TWipeBig>, 0, 0},         {Make<TWipeRipple>, 5, 0},
    {Make<TWipeBlurWhite>, 0, 0},   {Make<TWipeBlurBlack>, 0, 0},   {Make<TWipeTwistH>, 0, 0},
    {Make<TWipeTwistV>, 0, 0},      {Make<TWipeCrack>, 64, 3},      {Make<TWipeZoomin>, 0, 0},
    {Make<TWipeClockhand>, 0, 0},
};

}  // namespace

// This returns nullptr for a code outside 1..WP_LAST, for a null surface, and for any surface that
// is empty, not 32-bit, or not the same size as target. Every code from 1 to WP_LAST has an entry
// in the table.
std::unique_ptr<TCustomWipe> CreateWipe(int32_t type_code, TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) {
  if (type_code < 1 || type_code > WP_LAST || !target || !from || !to) return nullptr;
  // The effects read and write 32-bit pixels of three pictures of one size.
  for (TCustomDIBX* s : {target, from, to})
    if (s->BitCount() != 32 || s->IsEmpty() || s->Width() != target->Width() || s->Height() != target->Height())
      return nullptr;
  // The table is indexed by type_code minus one. For example, code 2 (WP_BLINDH) selects
  // kKinds[1], which is TWipeBlindH with defaults 20 and 1.
  const TWipeKind& kind = kKinds[type_code - 1];
  std::unique_ptr<TCustomWipe> wipe = kind.make(target, from, to);
  // The defaults go through the virtual SetParam, so an effect's own limits still apply to them.
  // For example, TWipeShadow's table defaults of 0 and 0 become 2 and 1 through
  // TWipeMask::SetParam.
  wipe->SetParam(0, kind.param0);
  wipe->SetParam(1, kind.param1);
  return wipe;
}

}  // namespace mira
