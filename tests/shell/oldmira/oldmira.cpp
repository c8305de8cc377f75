// A media library of another version: the player must refuse it and run without sound.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t miraVersion(void) { return 107; }
