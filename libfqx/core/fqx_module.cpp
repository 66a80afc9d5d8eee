/*
 * Keeps a tree of modules in which each parent owns its children. AddChild links a module that has
 * no parent yet, and RemoveChild, RemoveChildByName and the destructor delete the children they
 * take out. Notify and FindModule walk the tree depth first, and FindModule checks this node
 * before its children, in the order they were added.
 */
#include "libfqx/core/fqx_module.h"

#include <algorithm>
#include <cstring>

namespace fqx {

FqxModuleObject::~FqxModuleObject() { DeleteChildren(); }

void FqxModuleObject::Notify(int32_t a, int32_t b) {
  for (FqxModule* child : m_children) child->Notify(a, b);
}

FqxModule* FqxModuleObject::FindModule(const char* name) {
  if (!name) return nullptr;
  const char* own = GetName();
  if (own && std::strcmp(own, name) == 0) return this;
  for (FqxModule* child : m_children)
    if (FqxModule* found = child->FindModule(name)) return found;
  return nullptr;
}

bool FqxModuleObject::AddChild(FqxModule* child) {
  // A module that already has a parent is refused, so no module ever sits in two child lists.
  if (!child || child == this || child->GetParent()) return false;
  m_children.push_back(child);
  child->SetParent(this);
  return true;
}

void FqxModuleObject::RemoveChild(FqxModule* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  delete child;
}

void FqxModuleObject::RemoveChildByName(const char* name) {
  if (!name) return;
  for (auto it = m_children.begin(); it != m_children.end(); ++it) {
    const char* own = (*it)->GetName();
    if (own && std::strcmp(own, name) == 0) {
      FqxModule* child = *it;
      m_children.erase(it);
      delete child;
      return;
    }
  }
}

void FqxModuleObject::DeleteChildren() {
  std::vector<FqxModule*> children;
  // The list is swapped out before the deletes, so a child's destructor that reaches back into
  // this parent finds the list already empty.
  children.swap(m_children);
  for (FqxModule* child : children) delete child;
}

}  // namespace fqx
