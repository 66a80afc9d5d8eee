/* Takes "PIX!" files and paints them blue. */
#define PLUGIN_MAGIC "PIX!"
#define PLUGIN_RGB 0x0000FF
#include "test_plugin.h"
