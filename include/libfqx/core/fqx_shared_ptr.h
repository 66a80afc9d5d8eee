// The library's shared pointer for policy blocks. Its count is plain, not
// atomic: a pointer and its copies stay with one thread at a time.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "libfqx/core/fqx_policy.h"

namespace fqx {

class SharedCountBase {
 public:
  virtual ~SharedCountBase() = default;
  // Frees the pointee, then this count block.
  virtual void Dispose() = 0;
  int32_t use = 1;
};

template <class P, class D>
class SharedCountImpl final : public SharedCountBase {
 public:
  SharedCountImpl(P p, D d) : m_p(p), m_d(d) {}
  void Dispose() override {
    m_d(m_p);
    this->~SharedCountImpl();
    FqxPolicy::Free(this);
  }

 private:
  P m_p;
  D m_d;
};

template <class T>
class SharedPtr {
 public:
  SharedPtr() = default;
  template <class D = FqxPolicy::CoreMemFree>
  explicit SharedPtr(T* p, D d = D()) {
    reset(p, d);
  }
  SharedPtr(const SharedPtr& o) : m_p(o.m_p), m_count(o.m_count) {
    if (m_count) ++m_count->use;
  }
  SharedPtr(SharedPtr&& o) noexcept
      : m_p(std::exchange(o.m_p, nullptr)), m_count(std::exchange(o.m_count, nullptr)) {}
  ~SharedPtr() { reset(); }

  SharedPtr& operator=(SharedPtr o) noexcept {
    std::swap(m_p, o.m_p);
    std::swap(m_count, o.m_count);
    return *this;
  }

  // Takes ownership of a new block; the block already held is left alone.
  // When no count block can be had, the new block is freed and the pointer
  // ends empty.
  template <class D = FqxPolicy::CoreMemFree>
  void reset(T* p, D d = D()) {
    if (p == m_p) return;
    SharedCountBase* count = nullptr;
    if (p) {
      void* block = FqxPolicy::Alloc(sizeof(SharedCountImpl<T*, D>));
      if (!block) {
        d(p);
        p = nullptr;
      } else {
        count = new (block) SharedCountImpl<T*, D>(p, d);
      }
    }
    reset();
    m_p = p;
    m_count = count;
  }
  void reset() {
    SharedCountBase* count = std::exchange(m_count, nullptr);
    m_p = nullptr;
    if (!count) return;
    if (count->use == 1)
      count->Dispose();
    else
      --count->use;
  }

  T* get() const { return m_p; }
  T& operator*() const { return *m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  int32_t use_count() const { return m_count ? m_count->use : 0; }

 private:
  T* m_p = nullptr;
  SharedCountBase* m_count = nullptr;
};

}  // namespace fqx
