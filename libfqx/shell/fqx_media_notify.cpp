/*
 * Keeps one process-wide list of message targets, each with a bit mask of the media events it
 * wants, guarded by one mutex. Registering a target again replaces its mask. Delivery matches a
 * notification's event against every mask while holding the lock, then sends with the lock
 * released.
 */
#include "libfqx/shell/fqx_media_notify.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_message_bridge.h"

namespace fqx {
namespace {

struct Registration {
  MessageTargetId target;
  uint32_t events;
};

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

std::vector<Registration>& Registry() {
  static std::vector<Registration> registry;
  return registry;
}

}  // namespace

void RegisterMediaNotify(MessageTargetId target, uint32_t events) {
  std::lock_guard lock(RegistryLock());
  auto& registry = Registry();
  // Targets stay unique in the registry, so a target never receives one notification twice.
  auto found = std::find_if(registry.begin(), registry.end(), [&](const Registration& r) { return r.target == target; });
  if (found != registry.end()) {
    found->events = events;
  } else {
    registry.push_back({target, events});
  }
}

void UnregisterMediaNotify(MessageTargetId target) {
  std::lock_guard lock(RegistryLock());
  std::erase_if(Registry(), [&](const Registration& r) { return r.target == target; });
}

bool IsMediaNotifyRegistered(MessageTargetId target) {
  std::lock_guard lock(RegistryLock());
  const auto& registry = Registry();
  return std::any_of(registry.begin(), registry.end(), [&](const Registration& r) { return r.target == target; });
}

void DeliverMediaNotification(MessageBridge& bridge, const MediaNotification& notification) {
  // Copied so a receiver may register or unregister while it handles one.
  std::vector<MessageTargetId> receivers;
  {
    std::lock_guard lock(RegistryLock());
    for (const Registration& r : Registry()) {
      // A target matches when any bit of the event is in its mask, so a mask of 0 never matches.
      if ((r.events & notification.event) != 0) receivers.push_back(r.target);
    }
  }
  for (MessageTargetId target : receivers) {
    // The wparam carries the address of the caller's notification and the lparam carries its event
    // bits.
    bridge.Send(target, FrameMessage::WM_APP_SHELL_NOTIFY, reinterpret_cast<MsgWParam>(&notification),
                static_cast<MsgLParam>(notification.event));
  }
}

}  // namespace fqx
