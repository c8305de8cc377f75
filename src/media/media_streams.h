// The four stream callbacks the media library reads game data through. The stream argument is
// one of the player's own streams (a TStream: a window onto an archive entry or a loose file, or
// bytes in memory); each sound or video owns its stream, and file windows read with positional
// reads, so the library's threads share no file offset. A null stream answers 0; a size or
// position beyond 32 bits answers -1, which the library takes as a failed stream.
#pragma once
#include <cstdint>

namespace mira {

int32_t MediaStreamSize(void* stream);
int32_t MediaStreamRead(void* stream, void* buffer, int32_t count);
int32_t MediaStreamPosition(void* stream);
int32_t MediaStreamSeek(void* stream, int32_t position);

}  // namespace mira
