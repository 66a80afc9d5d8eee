// Media and drive changes, as the program's one mount-table watcher reports
// them to the windows that asked. A receiver gets WM_APP_SHELL_NOTIFY with
// wParam pointing to a MediaNotification and lParam the event. The
// notification is Sent, so the pointer is valid only while it is handled.
#pragma once

#include <cstdint>
#include <string>

#include "libfqx/thread/fqx_message_target.h"

namespace fqx {

class MessageBridge;

// The shell's event numbers, which receivers test as bits.
enum MediaEvent : uint32_t {
  MEDIA_EVENT_MEDIA_INSERTED = 0x20,
  MEDIA_EVENT_MEDIA_REMOVED = 0x40,
  MEDIA_EVENT_DRIVE_REMOVED = 0x80,
  MEDIA_EVENT_DRIVE_ADDED = 0x100,
};

struct MediaNotification {
  MediaEvent event = MEDIA_EVENT_DRIVE_ADDED;
  std::wstring mountPoint;  // the drive's name (DESIGN: mount points stand for letters)
};

// A receiver registers once for a set of events; registering again replaces
// its set. Any thread.
void RegisterMediaNotify(MessageTargetId target, uint32_t events);
void UnregisterMediaNotify(MessageTargetId target);
bool IsMediaNotifyRegistered(MessageTargetId target);

// Sends the notification to every receiver registered for its event, in
// the order they registered. Never call it holding a lock a UI handler takes.
void DeliverMediaNotification(MessageBridge& bridge, const MediaNotification& notification);

}  // namespace fqx
