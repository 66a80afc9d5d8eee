/* Shared body of the test plug-ins: each .c file defines how it answers and
 * includes this. A plug-in takes files whose header starts with
 * PLUGIN_MAGIC and answers with a 2 x 2 24-bit picture of PLUGIN_RGB, except
 * for files starting with "FAIL" (GetPicture fails) and "LIAR" (the info
 * block claims a picture far larger than the bits block). It records the
 * last file name and header IsSupported saw; TestLastHeader and
 * TestLastName give them to the tests. */
#ifndef TEST_PLUGIN_H_
#define TEST_PLUGIN_H_

#include <stdlib.h>
#include <string.h>

#include "libfqx/susie/fqx_susie_abi.h"

static unsigned char g_lastHeader[SPI_HEADER_BYTES];
static char g_lastName[4096];

const unsigned char* TestLastHeader(void) { return g_lastHeader; }
const char* TestLastName(void) { return g_lastName; }

int GetPluginInfo(int infono, char* buf, int buflen) {
  (void)infono;
  if (buflen > 0) buf[0] = 0;
  return 0;
}

int IsSupported(const char* filename, void* header) {
  memcpy(g_lastHeader, header, SPI_HEADER_BYTES);
  strncpy(g_lastName, filename, sizeof g_lastName - 1);
  return memcmp(header, PLUGIN_MAGIC, 4) == 0 || memcmp(header, "FAIL", 4) == 0 ||
         memcmp(header, "LIAR", 4) == 0;
}

#ifndef PLUGIN_WITHOUT_PICTURE_INFO
int GetPictureInfo(const char* buf, long len, unsigned int flag, SpiPictureInfo* info) {
  (void)buf;
  (void)len;
  (void)flag;
  (void)info;
  return 0;
}
#endif

int GetPicture(const char* buf, long len, unsigned int flag, void** info, void** bits, SpiProgressCallback progress,
               long data) {
  (void)len;
  (void)flag;
  if (progress(0, 1, data) != 0) return 1;
  if (strncmp(g_lastName, buf, sizeof g_lastName - 1) != 0) return 2;
  if (memcmp(g_lastHeader, "FAIL", 4) == 0) return 3;
  SpiBitmapInfoHeader* h = (SpiBitmapInfoHeader*)calloc(1, sizeof *h);
  unsigned char* rows = (unsigned char*)calloc(1, 16); /* two rows of 6 bytes, padded to 8 */
  if (!h || !rows) {
    free(h);
    free(rows);
    return 4;
  }
  h->biSize = 40;
  h->biWidth = memcmp(g_lastHeader, "LIAR", 4) == 0 ? 30000 : 2;
  h->biHeight = 2;
  h->biPlanes = 1;
  h->biBitCount = 24;
  for (int i = 0; i < 2; ++i) {
    for (int x = 0; x < 2; ++x) {
      unsigned char* p = rows + i * 8 + x * 3;
      p[0] = (PLUGIN_RGB) & 0xFF;
      p[1] = (PLUGIN_RGB >> 8) & 0xFF;
      p[2] = (PLUGIN_RGB >> 16) & 0xFF;
    }
  }
  *info = h;
  *bits = rows;
  return 0;
}

#endif /* TEST_PLUGIN_H_ */
