// A table of open players addressed by handles. A handle is not an address: it carries the slot,
// the table's tag and the slot's generation, so a handle whose player was deleted, or one from
// another table, is recognised and answers as no handle at all. Not locked: the owner guards it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace mira::medialib {

// Tags keep the tables' handles apart.
enum class TableTag : uint32_t { kVideo = 1, kVideoDib = 2, kWmp = 3, kOgg = 4, kOggStr = 5 };

template <typename T, int N>
class HandleTable {
  static_assert(N > 0 && N <= 512);
  static constexpr uint32_t kSlotBits = 9, kTagBits = 3;
  static constexpr uint32_t kGenerationLimit = 1u << (32 - kSlotBits - kTagBits);

 public:
  static constexpr int kSlots = N;
  // Each table made starts its generations elsewhere, so that a handle kept past miraFinal does
  // not name a player of the next initialisation.
  explicit HandleTable(TableTag tag) : tag_(uint32_t(tag)) {
    static std::atomic<uint32_t> tables{0};
    uint32_t first = (tables++ * 7919u) % (kGenerationLimit - 1) + 1;
    for (Slot& s : slots_) s.generation = first;
  }

  // Keeps the first empty slot (lowest index) for an item that is still being made; -1 when full.
  int Reserve() {
    for (int i = 0; i < N; ++i) {
      if (!slots_[i].item && !slots_[i].reserved) {
        slots_[i].reserved = true;
        return i;
      }
    }
    return -1;
  }
  void Unreserve(int slot) { slots_[slot].reserved = false; }
  uint32_t Install(int slot, std::shared_ptr<T> item) {
    Slot& s = slots_[slot];
    s.reserved = false;
    s.item = std::move(item);
    return (s.generation << (kSlotBits + kTagBits)) | (tag_ << kSlotBits) | uint32_t(slot);
  }
  // The item of a live handle, else nullptr.
  T* Find(uint32_t handle) const {
    const Slot* s = SlotOf(handle);
    return s ? s->item.get() : nullptr;
  }
  std::shared_ptr<T> Share(uint32_t handle) const {
    const Slot* s = SlotOf(handle);
    return s ? s->item : nullptr;
  }
  // Empties the slot of a live handle (which then stays stale for good) and gives its item back.
  std::shared_ptr<T> Remove(uint32_t handle) {
    Slot* s = const_cast<Slot*>(SlotOf(handle));
    if (!s) return nullptr;
    s->generation = s->generation + 1 < kGenerationLimit ? s->generation + 1 : 1;
    return std::move(s->item);
  }
  int Count() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.item != nullptr;
    return n;
  }
  // `f` on the item in slot `slot`, when there is one.
  template <typename F>
  void ForSlot(int slot, F&& f) const {
    if (slot >= 0 && slot < N && slots_[slot].item) f(*slots_[slot].item);
  }
  template <typename F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_) {
      if (s.item) f(s.item);
    }
  }

 private:
  struct Slot {
    std::shared_ptr<T> item;
    uint32_t generation = 1;
    bool reserved = false;
  };
  const Slot* SlotOf(uint32_t handle) const {
    uint32_t slot = handle & ((1u << kSlotBits) - 1);
    uint32_t tag = (handle >> kSlotBits) & ((1u << kTagBits) - 1);
    if (tag != tag_ || slot >= uint32_t(N)) return nullptr;
    const Slot& s = slots_[slot];
    return s.item && s.generation == handle >> (kSlotBits + kTagBits) ? &s : nullptr;
  }

  uint32_t tag_;
  std::array<Slot, N> slots_;
};

}  // namespace mira::medialib
