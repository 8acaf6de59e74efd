// xxHash for the Windows build, which has no libxxhash to link: its header compiled once here.
#define XXH_STATIC_LINKING_ONLY
#define XXH_IMPLEMENTATION
#include <xxhash.h>
