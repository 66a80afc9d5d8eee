// A small tree of named modules; a module owns its children.
#pragma once

#include <cstdint>
#include <vector>

namespace fqx {

class FqxModule {
 public:
  virtual ~FqxModule() = default;
  virtual const char* GetName() const = 0;
  virtual void Notify(int32_t a, int32_t b) = 0;
  virtual FqxModule* FindModule(const char* name) = 0;
  virtual void SetParent(FqxModule* parent) = 0;
  virtual FqxModule* GetParent() const = 0;
};

class FqxModuleObject : public FqxModule {
 public:
  FqxModuleObject() = default;
  FqxModuleObject(const FqxModuleObject&) = delete;
  FqxModuleObject& operator=(const FqxModuleObject&) = delete;
  ~FqxModuleObject() override;

  // Passes (a, b) to every child in list order.
  void Notify(int32_t a, int32_t b) override;
  // This module when its name equals `name` exactly, else the first match
  // among the children, depth first; null when none.
  FqxModule* FindModule(const char* name) override;
  void SetParent(FqxModule* parent) override { m_parent = parent; }
  FqxModule* GetParent() const override { return m_parent; }

  // Takes ownership. Null, this module, and a child that already has a
  // parent are refused (a second owner would destroy it twice); returns
  // whether the child was added.
  virtual bool AddChild(FqxModule* child);
  // Removes and destroys the child; one that is not ours is left alone.
  virtual void RemoveChild(FqxModule* child);
  // Removes and destroys the first child of that name.
  virtual void RemoveChildByName(const char* name);
  void DeleteChildren();

  const std::vector<FqxModule*>& Children() const { return m_children; }

 private:
  std::vector<FqxModule*> m_children;
  FqxModule* m_parent = nullptr;
};

}  // namespace fqx
