// The library's object model: reference-counted objects that expose
// interfaces, created by factories through the allocation policy.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "libfqx/core/fqx_guid.h"
#include "libfqx/core/fqx_policy.h"
#include "libfqx/core/fqx_unknown.h"

// The caller's position, passed to every factory: CreateFqxData(FQX_HERE).
#define FQX_HERE __LINE__, __FILE__

namespace fqx {

// Base of every library object. Starts with one reference (the factory's
// caller owns it); the count is atomic, so references may move between
// threads. The last Release destroys the object and returns its memory
// through the policy.
class FqxObject : public FqxXUnknown {
 public:
  const char* GetClassId() const override { return kClassIdFqxObject; }
  int32_t AddRef() override;
  int32_t Release() override;
  HRESULT QueryInterface(const GUID& id, void** out) override;
  virtual ~FqxObject() = default;
  // Destroys the object and frees its block; nothing on null.
  virtual void DeleteThis();

  int32_t RefCount() const { return m_refs.load(std::memory_order_relaxed); }

  FqxObject(const FqxObject&) = delete;
  FqxObject& operator=(const FqxObject&) = delete;

 protected:
  FqxObject() = default;

  // Hands out `part` with one more reference.
  HRESULT Give(void* part, void** out) {
    AddRef();
    *out = part;
    return S_OK;
  }

 private:
  std::atomic<int32_t> m_refs{1};
};

// Answers AddRef and Release of every further interface base through the
// FqxObject part, so all parts share one count. A class using it declares
// GetClassId and QueryInterface itself.
#define FQX_FORWARD_UNKNOWN()                                      \
  int32_t AddRef() override { return ::fqx::FqxObject::AddRef(); } \
  int32_t Release() override { return ::fqx::FqxObject::Release(); }

// The FqxObject part of a class that exposes exactly one interface.
template <class Interface>
class FqxObjectRootHelper : public FqxObject, public Interface {
 public:
  const char* GetClassId() const override { return FqxObject::GetClassId(); }
  int32_t AddRef() override { return FqxObject::AddRef(); }
  int32_t Release() override { return FqxObject::Release(); }
  HRESULT QueryInterface(const GUID& id, void** out) override {
    return FqxObject::QueryInterface(id, out);
  }
};

template <class Class, class Interface>
class FqxObjectRoot : public FqxObjectRootHelper<Interface> {};

// Creates a library object through the policy, recording the caller's
// position. Null when the allocation fails; a throwing constructor gives the
// block back and the exception passes on.
template <class T, class... Args>
T* FqxCreate(int line, const char* file, Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "policy blocks are malloc-aligned");
  void* block = FqxPolicy::AllocDebug(sizeof(T), file, line);
  if (!block) return nullptr;
  try {
    return new (block) T(std::forward<Args>(args)...);
  } catch (...) {
    FqxPolicy::Free(block);
    throw;
  }
}

// Holds one interface pointer and one reference to it.
template <class I>
class FqxPtr {
 public:
  FqxPtr() = default;
  // Adds a reference to a non-null pointer.
  explicit FqxPtr(I* p) { *this = p; }
  FqxPtr(const FqxPtr& other) { *this = other.m_p; }
  FqxPtr(FqxPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~FqxPtr() { Reset(); }

  FqxPtr& operator=(I* p) {
    if (p) p->AddRef();
    Reset();
    m_p = p;
    return *this;
  }
  FqxPtr& operator=(const FqxPtr& other) { return *this = other.m_p; }
  FqxPtr& operator=(FqxPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }

  // Takes over a reference the caller owns (a factory's result).
  void Attach(I* p) {
    Reset();
    m_p = p;
  }
  I* Detach() { return std::exchange(m_p, nullptr); }
  void Reset() {
    if (m_p) std::exchange(m_p, nullptr)->Release();
  }

  I* get() const { return m_p; }
  I* operator->() const { return m_p; }
  I& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  I* m_p = nullptr;
};

// A factory result wrapped without an extra reference.
template <class I>
FqxPtr<I> FqxAdopt(I* p) {
  FqxPtr<I> ptr;
  ptr.Attach(p);
  return ptr;
}

}  // namespace fqx
