// Receivers of private messages, named by ids that outlive them: a message
// to a receiver that has gone finds no one and is dropped.
#pragma once

#include <cstdint>

namespace fqx {

// 0 names no receiver. Ids are never reused within a process.
using MessageTargetId = uint64_t;
using MsgWParam = uintptr_t;
using MsgLParam = intptr_t;
using MsgResult = intptr_t;

// A window, pane or dialog that receives private messages. Registers itself
// on construction and unregisters on destruction. Created, destroyed and
// called on the UI thread only, so a receiver found by DeliverMessage stays
// alive through its handler.
class MessageTarget {
 public:
  MessageTarget();
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  MessageTargetId TargetId() const { return m_id; }

  // Handles one message; the result goes back to a Send.
  virtual MsgResult OnAppMessage(uint32_t msg, MsgWParam wParam, MsgLParam lParam) = 0;

 private:
  const MessageTargetId m_id;
};

// Runs the live receiver's handler and stores its result; false (result 0)
// when no receiver has this id. UI thread only.
bool DeliverMessage(MessageTargetId target, uint32_t msg, MsgWParam wParam, MsgLParam lParam,
                    MsgResult* result);

// Any thread; the answer may be stale by the time the caller acts on it.
bool IsLiveTarget(MessageTargetId target);

}  // namespace fqx
