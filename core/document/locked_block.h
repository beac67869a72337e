// Scoped lock of a movable block seen as one record. A handle whose block is smaller than the
// record reads as no record at all, so a wrong or stale handle can never be read past its end.
#pragma once

#include "platform/kernel/memory.h"

template <class T> class LockedBlock {
  public:
    explicit LockedBlock(HGLOBAL h) : handle_(h) {
        if (h == 0 || GlobalSize(h) < sizeof(T))
            return;
        ptr_ = static_cast<T *>(GlobalLock(h));
    }
    ~LockedBlock() {
        if (ptr_)
            GlobalUnlock(handle_);
    }
    LockedBlock(const LockedBlock &) = delete;
    LockedBlock &operator=(const LockedBlock &) = delete;

    T *get() const { return ptr_; }
    T *operator->() const { return ptr_; }
    T &operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

  private:
    HGLOBAL handle_;
    T *ptr_ = nullptr;
};

// A new zero-filled movable block for one record; 0 when memory is short.
template <class T> inline HGLOBAL AllocRecordBlock() {
    return GlobalAlloc(GHND, sizeof(T));
}
