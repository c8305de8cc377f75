// The factory of saved kind codes. The cabinet lives here; each component family registers the
// classes of its kinds when it is linked in.
#include <array>

#include "scene/mira_base_list.h"

namespace mira {

namespace {

TMiraObject* NewCabinet(TMiraBaseList& scene) { return scene.New<TMiraCabinet>(); }

std::array<TMiraBaseList::TKindFactory, 128>& Factories() {
  static std::array<TMiraBaseList::TKindFactory, 128> table = [] {
    std::array<TMiraBaseList::TKindFactory, 128> t{};
    t[LT_CABINET] = NewCabinet;
    return t;
  }();
  return table;
}

}  // namespace

void TMiraBaseList::RegisterKind(int32_t kind, TKindFactory factory) { Factories()[size_t(kind & 0x7F)] = factory; }

bool TMiraBaseList::KindHasClass(int32_t kind) { return Factories()[size_t(kind & 0x7F)] != nullptr; }

TMiraObject* TMiraBaseList::CreateByKind(int32_t kind) {
  TKindFactory f = Factories()[size_t(kind & 0x7F)];
  return f ? f(*this) : nullptr;
}

}  // namespace mira
