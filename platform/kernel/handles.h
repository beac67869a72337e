// Typed handle tables.
//
// A handle is a 32-bit value: bits 26..30 carry the kind, bits 18..25 a generation and
// bits 0..17 the slot index. The kind is never 0, so every valid handle is far above
// 1024 (the program reads values up to 1024 as chain positions). A freed slot bumps its
// generation, so a stale handle no longer matches and is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {

enum class HKind : uint32_t {
    None = 0,
    Memory = 1,
    Window = 2,
    DC = 3,
    Bitmap = 4,
    Pen = 5,
    Brush = 6,
    Font = 7,
    Region = 8,
    Palette = 9,
    Menu = 10,
    Cursor = 11,
    Icon = 12,
    Thread = 13,
    Event = 14,
    Mutex = 15,
    File = 16,
    Process = 17,
    FindFile = 18,
    Instance = 19,
    Other = 20,
    ForeignWindow = 21, // a top-level window of another running copy (FindWindowA only)
    Media = 22,         // an interface of a video clip's graph (platform/media)
};

constexpr uint32_t kIndexBits = 18;
constexpr uint32_t kGenBits = 8;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenMask = (1u << kGenBits) - 1;
constexpr uint32_t kKindShift = kIndexBits + kGenBits;

inline HKind HandleKind(uint32_t h) { return static_cast<HKind>((h >> kKindShift) & 0x1f); }

// The one lock of the layer's tables and drawing state. Recursive, so a layer call may
// call another; never held while a window procedure or other program callback runs.
std::recursive_mutex &PlatMutex();
using PlatLock = std::lock_guard<std::recursive_mutex>;

template <class T, HKind K> class HandleTable {
  public:
    // Takes ownership of obj. Returns 0 when the table is full.
    uint32_t Add(T *obj) {
        PlatLock lock(PlatMutex());
        uint32_t idx;
        if (!free_.empty()) {
            idx = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() > kIndexMask) {
                delete obj;
                return 0;
            }
            idx = static_cast<uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        Slot &s = slots_[idx];
        s.obj = obj;
        return (static_cast<uint32_t>(K) << kKindShift) | (s.gen << kIndexBits) | idx;
    }

    // The object of a live handle of this table's kind, or nullptr.
    T *Get(uint32_t h) const {
        if (h == 0 || HandleKind(h) != K)
            return nullptr;
        PlatLock lock(PlatMutex());
        return GetHeld(h);
    }

    // The same for a caller that already holds PlatMutex (the hot memory-lock path).
    T *GetHeld(uint32_t h) const {
        if (h == 0 || HandleKind(h) != K)
            return nullptr;
        uint32_t idx = h & kIndexMask;
        uint32_t gen = (h >> kIndexBits) & kGenMask;
        if (idx >= slots_.size())
            return nullptr;
        const Slot &s = slots_[idx];
        if (s.obj == nullptr || s.gen != gen)
            return nullptr;
        return s.obj;
    }

    // Removes the handle and returns its object (the caller deletes it), or nullptr.
    T *Remove(uint32_t h) {
        PlatLock lock(PlatMutex());
        T *obj = Get(h);
        if (!obj)
            return nullptr;
        uint32_t idx = h & kIndexMask;
        Slot &s = slots_[idx];
        s.obj = nullptr;
        s.gen = (s.gen + 1) & kGenMask;
        free_.push_front(idx); // reuse the oldest free slot first, so stale values stay stale longer
        return obj;
    }

    bool Free(uint32_t h) {
        T *obj = Remove(h);
        delete obj;
        return obj != nullptr;
    }

    // Visits every live handle (under the lock).
    template <class F> void ForEach(F f) const {
        PlatLock lock(PlatMutex());
        for (uint32_t i = 0; i < slots_.size(); i++)
            if (slots_[i].obj)
                f((static_cast<uint32_t>(K) << kKindShift) | (slots_[i].gen << kIndexBits) | i, slots_[i].obj);
    }

    size_t LiveCount() const {
        PlatLock lock(PlatMutex());
        size_t n = 0;
        for (auto &s : slots_)
            n += s.obj != nullptr;
        return n;
    }

  private:
    struct Slot {
        T *obj = nullptr;
        uint32_t gen = 1;
    };
    std::vector<Slot> slots_;
    std::deque<uint32_t> free_;
};

} // namespace plat
