// Running out of memory while a document is saved or read: an allocation
// that fails on any thread the work runs on (the writer, the compression,
// its helpers, the inflation) ends the work as out of memory, never the
// process. The failing allocation is taken in turn from the first to past
// the last; which thread makes it depends on how they run, and every case
// must end the same way.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/InflatingInput.h"
#include "SaveLoad/ParallelDeflate.h"
#include "allocation/AllocationSeam.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/HeadlessDocument.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

using hdx::ParallelDeflate;
using hdxtest::TempDir;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  ::closedir(d);
  return names;
}

// Few items (each costs the writer allocations), with long comments, so
// that the body still fills several of the compression's blocks.
void AddCatalog(HDXDoc& doc, const std::wstring& name, int items) {
  hdx::CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_name = name;
  for (int i = 0; i < items; ++i) {
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(name + L"-" + std::to_wstring(i));
    std::wstring comment;
    for (uint32_t word = i; comment.size() < 1500; word = word * 2654435761u + 1)
      comment += std::to_wstring(word % 9973) + L' ';
    item->SetComment(comment);
    catalog->m_root->AddChild(item, static_cast<uint32_t>(i + 1));
  }
  doc.AddCatalog(catalog);
}

TEST(SaveOutOfMemory, AFailedAllocationOnAnyWorkerThreadEndsTheSaveAsOutOfMemory) {
  TempDir dir;
  fqx::HeadlessBridge bridge;
  hdxtool::HeadlessDocumentFile dialogs{bridge};
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter scope{prompter};
  const std::wstring path = dir.WFile("doc.hdxc");
  HDXDoc doc;
  AddCatalog(doc, L"First", 3);
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  ASSERT_TRUE(hdx::SaveDocumentFile(doc, path, nullptr));
  const std::string old = FileBytes(dir.File("doc.hdxc"));
  AddCatalog(doc, L"Second", 120);
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  ASSERT_TRUE(hdx::SaveDocumentFile(doc, dir.WFile("new.hdxc"), nullptr));
  const std::string saved = FileBytes(dir.File("new.hdxc"));
  ASSERT_EQ(0, ::unlink(dir.File("new.hdxc").c_str()));

  const std::wstring outOfMemory = path + L"\nファイルの書き込みに失敗しました。\n(メモリが足りません)";
  int failedSaves = 0;
  uint64_t failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    std::wstring why;
    hdxtest::ArmOtherThreadsFailure(failAt);
    const bool ok = hdx::SaveDocumentFile(doc, path, &why);
    const bool failed = hdxtest::DisarmOtherThreadsFailure();
    for (const std::string& name : Names(dir.path())) {
      if (name == "doc.hdxc") continue;
      ADD_FAILURE() << "a temporary file stayed: " << name;
      ::unlink(dir.File(name).c_str());  // told once
    }
    if (!ok) {
      ++failedSaves;
      EXPECT_TRUE(failed);
      EXPECT_EQ(outOfMemory, why);
      EXPECT_EQ(outOfMemory, prompter.asked().back().text);
      EXPECT_EQ(old, FileBytes(dir.File("doc.hdxc")));
    } else {
      // Fewer helpers for the compression only make it slower.
      EXPECT_EQ(L"保存しました。", prompter.asked().back().text);
      EXPECT_EQ(saved, FileBytes(dir.File("doc.hdxc")));
      dir.Write("doc.hdxc", old);
    }
    if (!failed) break;  // past the last allocation of the save
  }
  EXPECT_GT(failedSaves, 50);
  EXPECT_TRUE(prompter.AllAnswered());
}

std::string Body(size_t n) {
  std::string s;
  for (uint32_t i = 0; s.size() < n; ++i) s += "item " + std::to_string(i * 2654435761u % 100000) + ";";
  s.resize(n);
  return s;
}

// A block whose output cannot be allocated, on the calling thread or on a
// helper: the deflate ends as out of memory and writes nothing after it.
// One block only: of several, any helper may allocate first, and a later
// block's failure rightly leaves the blocks before it written.
TEST(SaveOutOfMemory, ADeflateWhoseBlockCannotBeAllocatedEndsAsOutOfMemory) {
  const std::string body = Body(ParallelDeflate::kDefaultBlockSize / 2);
  for (unsigned threads : {1u, 2u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::string out;
    ParallelDeflate deflater(Z_DEFAULT_COMPRESSION, threads, [&](const uint8_t* data, size_t size) {
      out.append(reinterpret_cast<const char*>(data), size);
      return true;
    });
    // The first allocation after the set-up is a block's output.
    if (deflater.Threads() == 1)
      hdxtest::ArmAllocationFailure(1);
    else
      hdxtest::ArmOtherThreadsFailure(1);
    const bool written = deflater.Write(body.data(), body.size()) && deflater.Finish();
    bool failed = false;
    if (deflater.Threads() == 1) {
      failed = hdxtest::AllocationFailed();
      hdxtest::DisarmAllocationFailure();
    } else {
      failed = hdxtest::DisarmOtherThreadsFailure();
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(written);
    EXPECT_EQ(ParallelDeflate::Result::kNoMemory, deflater.Error());
    EXPECT_TRUE(out.empty()) << "the first block failed: nothing before it";
  }
}

// The inflation's helper runs out: the reader gets the failure (from the
// open or a read) after the bytes inflated before it, never a short read
// that looks like the end.
TEST(SaveOutOfMemory, AFailedAllocationOfTheInflationReachesTheReader) {
  TempDir dir;
  const std::string head = "hdxc0104zcmp\x04\0\0\0" + std::string(16, 'h');
  const std::string body = Body(size_t{3} << 20);
  std::string file = head;
  {
    ParallelDeflate deflater(Z_DEFAULT_COMPRESSION, 1, [&](const uint8_t* data, size_t size) {
      file.append(reinterpret_cast<const char*>(data), size);
      return true;
    });
    ASSERT_TRUE(deflater.Write(body.data(), body.size()) && deflater.Finish());
  }
  dir.Write("doc.hdxc", file);
  int thrown = 0;
  uint64_t failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    std::string read;
    bool outOfMemory = false;
    int32_t state = 0;
    hdxtest::ArmOtherThreadsFailure(failAt);
    {
      hdx::InflatingInput in;
      try {
        EXPECT_TRUE(in.Open(dir.WFile("doc.hdxc"), head.size()));
        std::string buffer(65536, '\0');
        while (uint32_t n = in.Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) read.append(buffer, 0, n);
        state = in.GetState();
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
    const bool failed = hdxtest::DisarmOtherThreadsFailure();
    if (outOfMemory) {
      ++thrown;
      EXPECT_TRUE(failed);
      EXPECT_EQ((head + body).substr(0, read.size()), read);
    } else {
      EXPECT_EQ(fqx::kIOStateEnd, state);
      EXPECT_EQ(head + body, read);
    }
    if (!failed) break;
  }
  EXPECT_GT(thrown, 2);
}

}  // namespace
