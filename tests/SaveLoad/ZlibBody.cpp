/*
 * Inflates one zlib stream from an offset with plain zlib, failing the test unless it ends exactly
 * at the end of the bytes.
 */
#include "ZlibBody.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace hdxtest {

std::string Inflate(const std::string& bytes, size_t from) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + from));
  z.avail_in = static_cast<uInt>(bytes.size() - from);
  std::string out;
  char buf[4096];
  int rc = Z_OK;
  // Each pass empties `buf` into `out`; anything but Z_OK, end or error, stops the loop and is
  // checked below.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  EXPECT_EQ(rc, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes behind the stream";
  inflateEnd(&z);
  return out;
}

}  // namespace hdxtest
