/* Takes "PIX!" files too, and "RED!" files, and paints them red. Loaded
 * after blue.spi, so it decodes only what blue.spi leaves. */
#define PLUGIN_MAGIC "RED!"
#define PLUGIN_RGB 0xFF0000
#include <string.h>
static int AlsoTakes(const void* header) { return memcmp(header, "PIX!", 4) == 0; }
#define IsSupported IsSupportedOwn
#include "test_plugin.h"
#undef IsSupported
int IsSupported(const char* filename, void* header) {
  return IsSupportedOwn(filename, header) || AlsoTakes(header);
}
