/* The image plug-in interface on this system: a shared object named "*.spi"
 * that exports these four C functions under these names. Valid C, so plug-ins
 * may be written in C.
 *
 * Differences from the Windows interface, forced by the platform:
 * - Texts are file names as the OS takes them (UTF-8 bytes), so the plug-in
 *   can open the file itself.
 * - IsSupported's second argument is a pointer to the 2048-byte header
 *   buffer (on Windows a 32-bit value).
 * - The two blocks GetPicture hands back are allocated with malloc; the
 *   caller frees them with free. The info block holds a bitmap info header,
 *   then the colour table or bit-field masks; the bits block holds the rows
 *   as a DIB lays them out. The caller reads no further than malloc says the
 *   blocks reach.
 */
#ifndef LIBFQX_SUSIE_FQX_SUSIE_ABI_H_
#define LIBFQX_SUSIE_FQX_SUSIE_ABI_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The 40-byte header of a device-independent bitmap, little-endian fields
 * at natural alignment (no padding). */
typedef struct SpiBitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight; /* negative: rows run top-down */
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} SpiBitmapInfoHeader;

typedef struct SpiPictureInfo {
  long left, top;
  long width, height;
  uint16_t x_density, y_density;
  int16_t colorDepth;
  void* hInfo;
} SpiPictureInfo;

/* Returns 0 to go on, non-zero to stop. */
typedef int (*SpiProgressCallback)(int num, int denom, long data);

typedef int (*SpiGetPluginInfoFn)(int infono, char* buf, int buflen);
/* Non-zero when the plug-in can decode the file. */
typedef int (*SpiIsSupportedFn)(const char* filename, void* header2048);
typedef int (*SpiGetPictureInfoFn)(const char* buf, long len, unsigned int flag, SpiPictureInfo* info);
/* flag 0: `buf` is a file name and `len` an offset into it. 0 on success,
 * with both blocks set. */
typedef int (*SpiGetPictureFn)(const char* buf, long len, unsigned int flag, void** info, void** bits,
                               SpiProgressCallback progress, long data);

#define SPI_HEADER_BYTES 2048

#ifdef __cplusplus
}
#endif

#endif /* LIBFQX_SUSIE_FQX_SUSIE_ABI_H_ */
