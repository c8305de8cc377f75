// Eight-pixel forms of the row kernels, for processors with AVX2. Each does the whole groups of
// eight at the start of the row and returns how many pixels it did; the caller does the rest.
#pragma once
#include <cstdint>

namespace mira::wipe_rows {

int ComposeAvx2(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* m, int n);
int BlendAvx2(uint32_t* d, const uint32_t* from, const uint32_t* to, uint32_t a, int n);

}  // namespace mira::wipe_rows
