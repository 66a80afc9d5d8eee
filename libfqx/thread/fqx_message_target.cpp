#include "libfqx/thread/fqx_message_target.h"

#include <mutex>
#include <unordered_map>

namespace fqx {
namespace {

// Workers may ask whether a receiver lives while the UI thread adds or
// removes receivers, so the table has a lock of its own.
struct Registry {
  std::mutex lock;
  std::unordered_map<MessageTargetId, MessageTarget*> targets;
  MessageTargetId lastId = 0;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: receivers may outlive statics
  return *registry;
}

MessageTargetId Register(MessageTarget* target) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  const MessageTargetId id = ++r.lastId;
  r.targets.emplace(id, target);
  return id;
}

MessageTarget* Find(MessageTargetId id) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  auto it = r.targets.find(id);
  return it == r.targets.end() ? nullptr : it->second;
}

}  // namespace

MessageTarget::MessageTarget() : m_id(Register(this)) {}

MessageTarget::~MessageTarget() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.targets.erase(m_id);
}

bool DeliverMessage(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam,
                    MsgResult* result) {
  if (result) *result = 0;
  MessageTarget* receiver = target ? Find(target) : nullptr;
  if (!receiver) return false;
  const MsgResult answer = receiver->OnAppMessage(msg, wParam, lParam);
  if (result) *result = answer;
  return true;
}

bool IsLiveTarget(MessageTargetId target) { return target != 0 && Find(target) != nullptr; }

}  // namespace fqx
