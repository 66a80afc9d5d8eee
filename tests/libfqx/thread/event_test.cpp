/*
 * Tests for FqxEvent, a reference-counted object that wraps a manual-reset event handle, and for
 * SetEvent, ResetEvent and WaitForSingleObject acting on that handle. A new event has no handle
 * and a nonzero last error until Create succeeds; a second Create fails and keeps the first
 * handle. QueryInterface hands out the object part or the waitable part depending on the
 * identifier, adding a reference each time, and the waitable part forwards its calls to the same
 * object. The thread tests check that a set made on one thread is seen by a waiter or a poller on
 * another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "libfqx/thread/fqx_event.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace fqx {
namespace {

FqxPtr<FqxEvent> NewEvent() { return FqxAdopt(CreateFqxEvent(FQX_HERE)); }

TEST(FqxEvent, StartsWithoutHandleAndInvalidHandleError) {
  FqxPtr<FqxEvent> event = NewEvent();
  ASSERT_TRUE(event);
  // The returned FqxPtr holds the single reference the new event starts with.
  EXPECT_EQ(event->RefCount(), 1);
  EXPECT_EQ(event->GetHandle(), nullptr);
  // Before Create, GetLastError reports a nonzero code; after a successful Create it reads 0.
  EXPECT_EQ(event->GetLastError(), 6u);
  EXPECT_STREQ(event->GetClassId(), "0xe9abbcc6-0x66bd-0x4206-0x9d0x9d-0xa10xeb0x860x9e0xa70xfa");
}

TEST(FqxEvent, QueryInterfaceAnswersObjectAndWaitablePart) {
  FqxPtr<FqxEvent> event = NewEvent();
  // The object and waitable parts sit at different addresses, so each case can check which part
  // QueryInterface returned.
  void* const objectPart = static_cast<FqxObject*>(event.get());
  void* const waitablePart = static_cast<FqxXWaitableObject*>(event.get());
  ASSERT_NE(objectPart, waitablePart);
  struct Case {
    const char* name;
    const GUID& id;
    void* part;
  };
  // kGuidRoot is answered with the waitable part, not the object part, and identifiers the event
  // does not support give E_NOINTERFACE.
  const Case cases[] = {
      {"event", kGuidFqxEvent, objectPart},
      {"kernel object", kGuidFqxKernelObject, objectPart},
      {"waitable", kGuidFqxXWaitableObject, waitablePart},
      {"root", kGuidRoot, waitablePart},
      {"object", kGuidFqxObject, objectPart},
      {"input stream", kGuidFqxXInputStream, nullptr},
      {"synchronize (text only)", kGuidFqxSynchronize, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out first points at itself, so the check below can see that a failed QueryInterface left it
    // alone.
    void* out = &out;
    const HRESULT hr = event->QueryInterface(c.id, &out);
    if (!c.part) {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(out, &out);  // untouched
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(out, c.part);
    // Each successful QueryInterface adds one reference, released here so the next case starts
    // again at 1.
    EXPECT_EQ(event->RefCount(), 2);
    event->Release();
  }
}

TEST(FqxEvent, WaitablePartForwardsToTheObject) {
  FqxPtr<FqxEvent> event = NewEvent();
  ASSERT_TRUE(event->Create());
  FqxXWaitableObject* waitable = nullptr;
  ASSERT_EQ(event->QueryInterface(kGuidFqxXWaitableObject, reinterpret_cast<void**>(&waitable)), S_OK);
  EXPECT_EQ(waitable->GetHandle(), event->GetHandle());
  EXPECT_EQ(waitable->GetLastError(), 0u);
  EXPECT_STREQ(waitable->GetClassId(), event->GetClassId());
  // Releasing through the waitable part lowers the same count, back to 1.
  waitable->Release();
  EXPECT_EQ(event->RefCount(), 1);
}

TEST(FqxEvent, SecondCreateFailsAndKeepsTheFirstHandle) {
  FqxPtr<FqxEvent> event = NewEvent();
  ASSERT_TRUE(event->Create());
  EXPECT_EQ(event->GetLastError(), 0u);
  const FqxHandle first = event->GetHandle();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(event->Create());
  EXPECT_EQ(event->GetHandle(), first);
}

TEST(FqxEvent, ManualResetStaysSetUntilReset) {
  FqxPtr<FqxEvent> event = NewEvent();
  ASSERT_TRUE(event->Create());
  const FqxHandle h = event->GetHandle();
  EXPECT_EQ(WaitForSingleObject(h, 0), kWaitTimeout);
  EXPECT_EQ(WaitForSingleObject(h, 20), kWaitTimeout);
  ASSERT_TRUE(SetEvent(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), kWaitObject0);
  // A manual-reset event stays signalled after a wait succeeds, so even an infinite wait returns
  // at once.
  EXPECT_EQ(WaitForSingleObject(h, kInfinite), kWaitObject0);  // a wait does not consume it
  ASSERT_TRUE(ResetEvent(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), kWaitTimeout);
}

TEST(FqxEvent, NullHandleFails) {
  EXPECT_FALSE(SetEvent(nullptr));
  EXPECT_FALSE(ResetEvent(nullptr));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), kWaitFailed);
}

TEST(FqxEvent, SetOnOneThreadWakesWaiterOnAnother) {
  FqxPtr<FqxEvent> event = NewEvent();
  ASSERT_TRUE(event->Create());
  // Run returns its wait result as the thread's exit code, and the destructor joins the thread
  // even when an assertion ends the test early; the 30000 ms limit makes a missed set end with a
  // timeout instead of a hang.
  struct Waiter : FqxMfcThread {
    explicit Waiter(FqxHandle h) : handle(h) {}
    ~Waiter() override { StopAndWait(); }
    uint32_t Run() override { return WaitForSingleObject(handle, 30000); }
    FqxHandle handle;
  } waiter(event->GetHandle());
  ASSERT_TRUE(waiter.Start());
  // The set may land before or after the waiter starts waiting; the event stays set, so the wait
  // returns kWaitObject0 either way.
  ASSERT_TRUE(SetEvent(event->GetHandle()));
  waiter.Wait();
  uint32_t code = 0;
  ASSERT_TRUE(waiter.GetExitCode(&code));
  EXPECT_EQ(code, kWaitObject0);
}

TEST(FqxEvent, ZeroTimeoutPollSeesSetFromAnotherThread) {
  FqxPtr<FqxEvent> event = NewEvent();
  ASSERT_TRUE(event->Create());
  // join finishes the set before the zero-timeout poll, so the result does not depend on timing.
  std::thread setter([h = event->GetHandle()] { SetEvent(h); });
  setter.join();
  EXPECT_EQ(WaitForSingleObject(event->GetHandle(), 0), kWaitObject0);
}

}  // namespace
}  // namespace fqx
