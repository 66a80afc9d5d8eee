/*
 * Checks the object model through a CountingAllocator installed as the FqxPolicy allocator, which
 * records every block and the caller of each debug allocation. The tests use it to show that
 * factories pass on the caller's file and line, that the last Release or a throwing constructor
 * gives every block back once, and that SharedPtr copies dispose of their target once. Further
 * tests check which interface ids each class answers in QueryInterface and with which part, the
 * class id texts, and how a module tree finds, notifies and removes its children.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "libfqx/core/fqx_module.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/core/fqx_shared_ptr.h"
#include "libfqx/io/fqx_buffered_input_stream.h"
#include "libfqx/io/fqx_data.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/io/fqx_file_streams.h"
#include "libfqx/io/fqx_input_stream_counter.h"
#include "libfqx/text/fqx_text_streams.h"

namespace fqx {
namespace {

// Records every block it hands out, with the caller's position.
class CountingAllocator : public FqxObject, public FqxXAllocator {
 public:
  FQX_FORWARD_UNKNOWN()
  const char* GetClassId() const override { return kClassIdNone; }
  HRESULT QueryInterface(const GUID& id, void** out) override {
    // Answers only what FqxObject itself answers, so the allocator is handed out under no further
    // id.
    return FqxObject::QueryInterface(id, out);
  }
  void* AllocDebug(size_t size, const char* file, int line) override {
    // Keeps the caller's position, then takes the plain path, so debug and plain allocations are
    // counted alike.
    lastFile = file;
    lastLine = line;
    return Alloc(size);
  }
  void* Alloc(size_t size) override {
    void* p = std::malloc(size);
    // Maps each handed-out block to its size; the map is empty only when each block has come back.
    live[p] = size;
    ++allocations;
    return p;
  }
  void Free(void* block) override {
    // Only blocks this allocator handed out are counted as frees, so frees equal to allocations
    // means none was freed twice.
    if (live.erase(block)) ++frees;
    std::free(block);
  }
  std::map<void*, size_t> live;
  int allocations = 0, frees = 0;
  std::string lastFile;
  int lastLine = 0;
};

class ObjectModel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The allocator itself lives outside the policy it provides.
    m_alloc = new (std::malloc(sizeof(CountingAllocator))) CountingAllocator;
    FqxPolicy::SetAllocator(m_alloc);
    m_alloc->Release();  // the policy holds the one reference now
  }
  void TearDown() override { FqxPolicy::SetAllocator(nullptr); }
  CountingAllocator* m_alloc = nullptr;
};

TEST_F(ObjectModel, FactoryRecordsCallerAndLastReleaseFreesExactlyOnce) {
  // FQX_HERE stands on the next line, hence __LINE__ + 1.
  int line = __LINE__ + 1;
  FqxData* data = CreateFqxData(FQX_HERE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(m_alloc->lastLine, line);
  EXPECT_NE(m_alloc->lastFile.find("object_model_test.cpp"), std::string::npos);
  EXPECT_EQ(data->RefCount(), 1);
  data->Allocate(16);
  EXPECT_EQ(data->AddRef(), 2);
  EXPECT_EQ(data->Release(), 1);
  // After Allocate(16) two blocks are live, and one remaining reference keeps both.
  EXPECT_EQ(m_alloc->live.size(), 2u);  // the object and its block
  data->Release();
  EXPECT_TRUE(m_alloc->live.empty());
  EXPECT_EQ(m_alloc->frees, m_alloc->allocations);
}

struct Throws : FqxObject {
  Throws() { throw std::runtime_error("member failed"); }
};

TEST_F(ObjectModel, ThrowingConstructorGivesTheBlockBack) {
  // The constructor throws after FqxCreate has taken the block, and the test expects that block
  // back in the allocator.
  EXPECT_THROW(FqxCreate<Throws>(FQX_HERE), std::runtime_error);
  EXPECT_TRUE(m_alloc->live.empty());
}

TEST_F(ObjectModel, SharedPtrCopiesDisposeOnceThroughTheirDeleter) {
  {
    // The block comes from the policy, and the live map is empty after the scope, so the last of
    // the three copies hands it back through the allocator.
    SharedPtr<char> a(static_cast<char*>(FqxPolicy::Alloc(8)));
    SharedPtr<char> b = a;
    SharedPtr<char> c;
    c = b;
    EXPECT_EQ(a.use_count(), 3);
    b.reset();
    EXPECT_EQ(a.use_count(), 2);
    c.reset(a.get());  // the block already held: nothing happens
    EXPECT_EQ(a.use_count(), 2);
  }
  EXPECT_TRUE(m_alloc->live.empty());

  static int destroyed = 0;
  struct Record {
    ~Record() { ++destroyed; }
  };
  {
    // With the policy's deleter, two copies still destroy the Record once.
    SharedPtr<Record> r(new Record, FqxPolicy::Deleter());
    SharedPtr<Record> copy = r;
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(m_alloc->live.empty());
}

// A held interface pointer that answers like one from QueryInterface.
struct QiCase {
  const char* name;
  FqxObject* object;
  const GUID* id;
  void* expectedPart;  // null: E_NOINTERFACE
};

TEST(QueryInterface, AnswersTheIdsOfEachClassAndNoOthers) {
  FqxPtr<FqxFile> file = FqxAdopt(CreateFqxFile(FQX_HERE));
  FqxPtr<FqxInputFileStream> in = FqxAdopt(CreateFqxInputFileStream(FQX_HERE));
  FqxPtr<FqxOutputFileStream> out = FqxAdopt(CreateFqxOutputFileStream(FQX_HERE));
  FqxPtr<FqxData> data = FqxAdopt(CreateFqxData(FQX_HERE));
  FqxPtr<FqxInputStreamCounter> counter = FqxAdopt(CreateFqxInputStreamCounter(FQX_HERE));
  FqxPtr<FqxInputSjisTextStream> text = FqxAdopt(CreateFqxInputSjisTextStream(FQX_HERE));

  const QiCase cases[] = {
      {"file/own", file.get(), &kGuidFqxFile, static_cast<FqxObject*>(file.get())},
      {"file/input", file.get(), &kGuidFqxXInputStream, static_cast<FqxXInputStream*>(file.get())},
      {"file/output", file.get(), &kGuidFqxXOutputStream, static_cast<FqxXOutputStream*>(file.get())},
      {"file/seek", file.get(), &kGuidFqxXSeekable, static_cast<FqxXSeekable*>(file.get())},
      {"file/iostate", file.get(), &kGuidFqxXIOState, nullptr},
      {"file/root", file.get(), &kGuidRoot, nullptr},
      {"file/object", file.get(), &kGuidFqxObject, static_cast<FqxObject*>(file.get())},
      {"in/root", in.get(), &kGuidRoot, static_cast<FqxXInputStream*>(in.get())},
      {"in/iostate", in.get(), &kGuidFqxXIOState, static_cast<FqxXInputStream*>(in.get())},
      {"in/output", in.get(), &kGuidFqxXOutputStream, nullptr},
      {"out/seek", out.get(), &kGuidFqxXSeekable, nullptr},
      {"out/root", out.get(), &kGuidRoot, static_cast<FqxXOutputStream*>(out.get())},
      {"data/own", data.get(), &kGuidFqxData, static_cast<FqxObject*>(data.get())},
      {"data/root", data.get(), &kGuidRoot, static_cast<FqxXBuffer*>(data.get())},
      {"data/buffer", data.get(), &kGuidFqxXBuffer, nullptr},
      {"counter/input", counter.get(), &kGuidFqxXInputStream, static_cast<FqxXInputStream*>(counter.get())},
      {"text/own", text.get(), &kGuidFqxInputSjisTextStream, static_cast<FqxObject*>(text.get())},
      {"text/utf8 id", text.get(), &kGuidFqxInputUtf8TextStream, nullptr},
      {"text/textstream", text.get(), &kGuidFqxXInputTextStream,
       static_cast<FqxXInputTextStream*>(text.get())},
      {"text/iostate without source", text.get(), &kGuidFqxXIOState, nullptr},
  };
  for (const QiCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinel points at itself, so any write to got on a refused id, even a null, is caught.
    void* sentinel = &sentinel;
    void* got = sentinel;
    // A granted id must add one reference, released again at once; a refused one must leave the
    // count unchanged.
    int32_t before = c.object->RefCount();
    HRESULT hr = c.object->QueryInterface(*c.id, &got);
    if (c.expectedPart) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(got, c.expectedPart);
      // The reference added by a granted id is dropped again right after the check.
      EXPECT_EQ(c.object->RefCount(), before + 1);
      c.object->Release();
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(got, sentinel);
      EXPECT_EQ(c.object->RefCount(), before);
    }
  }
}

TEST(QueryInterface, TextStreamHandsOutItsSourcesParts) {
  FqxPtr<FqxInputUtf8TextStream> text = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  FqxPtr<FqxInputFileStream> in = FqxAdopt(CreateFqxInputFileStream(FQX_HERE));
  text->SetSource(in.get());
  void* got = nullptr;
  ASSERT_EQ(text->QueryInterface(kGuidFqxXIOState, &got), S_OK);
  // With a source set, the text stream answers the IOState id with its source's input part, which
  // it refused without a source.
  EXPECT_EQ(got, static_cast<FqxXInputStream*>(in.get()));
  EXPECT_EQ(in->RefCount(), 3);  // ours, the reader's, the answer's
  // Drops the reference that the answer added.
  in->Release();
}

TEST(ClassIds, EqualTheLibraryTexts) {
  FqxPtr<FqxFile> file = FqxAdopt(CreateFqxFile(FQX_HERE));
  FqxPtr<FqxInputUtf8TextStream> text = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  FqxPtr<FqxData> data = FqxAdopt(CreateFqxData(FQX_HERE));
  EXPECT_STREQ(file->GetClassId(), "0xed488c-0x9b9b-0x4a34-0xad0xfe-0x900xdd0x2e0xe60x280x57");
  // Every part of one object gives the same text.
  EXPECT_STREQ(static_cast<FqxXSeekable*>(file.get())->GetClassId(), file->GetClassId());
  EXPECT_STREQ(text->GetClassId(), "0xfceaf197-0x36ca-0x4c80-0xb50x45-0xae0x650x220x990xa70xc2");
  EXPECT_STREQ(static_cast<FqxXBuffer*>(data.get())->GetClassId(), kClassIdFqxData);
  EXPECT_STREQ(kClassIdFqxXSeekable, "0x4a8bc60-0x9a5d-0x43d2-0x820x68-0x820xf20x6c0x200x120x2b");
  EXPECT_STREQ(kClassIdNone, "0x00000000-0x0000-0x0000-0x000x00-0x000x000x000x000x000x00");
}

class Named : public FqxModuleObject {
 public:
  Named(const char* name, int* destroyed) : m_name(name), m_destroyed(destroyed) {}
  ~Named() override { ++*m_destroyed; }
  const char* GetName() const override { return m_name; }
  // Stores a * 100 + b and passes the call on to the base, so the children get it too; Notify(2,
  // 5) gives 205.
  void Notify(int32_t a, int32_t b) override {
    lastNotify = a * 100 + b;
    FqxModuleObject::Notify(a, b);
  }
  int lastNotify = 0;

 private:
  const char* m_name;
  int* m_destroyed;
};

TEST(ModuleTree, FindsDepthFirstAndRemovesWholeSubtrees) {
  int destroyed = 0;
  Named root("root", &destroyed);
  auto* a = new Named("a", &destroyed);
  auto* b = new Named("b", &destroyed);
  auto* deep = new Named("x", &destroyed);
  auto* shallow = new Named("x", &destroyed);
  EXPECT_TRUE(root.AddChild(a));
  EXPECT_TRUE(root.AddChild(b));
  EXPECT_TRUE(a->AddChild(deep));
  EXPECT_TRUE(root.AddChild(shallow));
  EXPECT_FALSE(root.AddChild(nullptr));
  // The child already belongs to a, so adding it under b is refused.
  EXPECT_FALSE(b->AddChild(deep));  // already owned: a second owner would free it twice
  EXPECT_EQ(root.Children().size(), 3u);

  // The node itself is matched first, then the children depth first; the lookup is case-sensitive,
  // as "X" finds nothing.
  EXPECT_EQ(root.FindModule("root"), &root);
  EXPECT_EQ(root.FindModule("x"), deep);  // inside the first child before the later sibling
  EXPECT_EQ(root.FindModule("X"), nullptr);
  root.Notify(2, 5);
  // The notification sent to root reaches the grandchild deep under a.
  EXPECT_EQ(deep->lastNotify, 205);

  root.RemoveChild(a);
  // Removing a destroys both a and its child deep, so the count goes from 0 to 2.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(root.FindModule("x"), shallow);
  root.RemoveChildByName("b");
  EXPECT_EQ(destroyed, 3);
  Named stranger("s", &destroyed);
  // A node that is not a child is left alone and not destroyed.
  root.RemoveChild(&stranger);
  EXPECT_EQ(destroyed, 3);
}

}  // namespace
}  // namespace fqx
