/* Lacks GetPictureInfo: never loaded. */
#define PLUGIN_MAGIC "PIX!"
#define PLUGIN_RGB 0x00FF00
#define PLUGIN_WITHOUT_PICTURE_INFO
#include "test_plugin.h"
