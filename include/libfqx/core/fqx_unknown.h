// The root interface of every library object.
#pragma once

#include <cstdint>

#include "libfqx/core/fqx_guid.h"

namespace fqx {

// Every interface derives from FqxXUnknown; its four operations come first.
// An object that gives out an interface (a factory or QueryInterface) hands
// the receiver one reference, to be dropped with Release.
class FqxXUnknown {
 public:
  virtual const char* GetClassId() const = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  // S_OK with *out set and one reference added, or E_NOINTERFACE with *out
  // untouched.
  virtual HRESULT QueryInterface(const GUID& id, void** out) = 0;

 protected:
  ~FqxXUnknown() = default;
};

// Empty marker bases.
struct FqxTrait {};
struct FqxIsNoncopyable : FqxTrait {
  FqxIsNoncopyable() = default;
  FqxIsNoncopyable(const FqxIsNoncopyable&) = delete;
  FqxIsNoncopyable& operator=(const FqxIsNoncopyable&) = delete;
};
struct FqxIOStream : FqxTrait {};

}  // namespace fqx
