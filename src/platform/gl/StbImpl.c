/* The one translation unit that holds the stb implementations used by the window back end.
   It is C, so the project's C++ warning set does not apply to stb's own style. */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
