/* The sound device as a small C interface: the process's one mixer, handed from the program that
 * owns the device to the media library (through the variable whose address the library was given
 * at initialisation), so that every sound of the process reaches the same mix and the same output.
 *
 * Voices behave like sound buffers: a ring of PCM bytes in the voice's own format that plays once
 * or loops from a play cursor; writers fill it while it plays. All functions may be called from
 * any thread; none of them blocks for longer than a copy into the voice. The layout only grows:
 * a newer version appends members and raises `version`; readers check `version` and `size`. */
#ifndef MIRA_PLATFORM_AUDIO_MIXER_API_H
#define MIRA_PLATFORM_AUDIO_MIXER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MIRA_MIXER_API_VERSION 1

/* The classic 16-byte PCM format record (format tag 1 = PCM). */
typedef struct MiraPcmFormat {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t samples_per_sec;
  uint32_t avg_bytes_per_sec;
  uint16_t block_align;
  uint16_t bits_per_sample;
} MiraPcmFormat;

/* Bits of the status answer. */
#define MIRA_VOICE_PLAYING 1
#define MIRA_VOICE_LOOPING 2

typedef struct MiraMixerApi {
  uint32_t version; /* MIRA_MIXER_API_VERSION */
  uint32_t size;    /* sizeof(MiraMixerApi) of the provider */
  void* context;    /* passed back as the first argument of every function */

  /* A stopped voice of `bytes` bytes (a whole number of frames) filled with silence, or 0 when
   * the format is not playable (PCM, 8 or 16 bits, 1 or 2 channels, 1 to 192 kHz) or no voice
   * is free. Voice numbers are never 0 and are not reused soon after destruction. */
  uint32_t (*create_voice)(void* context, const MiraPcmFormat* format, uint32_t bytes);
  /* Stops and frees a voice; unknown numbers are ignored. */
  void (*destroy_voice)(void* context, uint32_t voice);
  /* Copies bytes into the ring at offset, continuing at its start past its end. 1, or 0 for an
   * unknown voice or a count larger than the ring. */
  int32_t (*write)(void* context, uint32_t voice, uint32_t offset, const void* data, uint32_t bytes);
  /* As write, with every byte set to value (0 for 16-bit silence, 0x80 for 8-bit silence). */
  int32_t (*fill)(void* context, uint32_t voice, uint32_t offset, uint8_t value, uint32_t bytes);
  /* Starts at the play cursor, to the ring's end (then stopped, cursor 0) or looping. */
  int32_t (*play)(void* context, uint32_t voice, int32_t looping);
  int32_t (*stop)(void* context, uint32_t voice);
  /* MIRA_VOICE_* bits, or -1 for an unknown voice. */
  int32_t (*status)(void* context, uint32_t voice);
  /* Play cursor in bytes (a frame boundary); 0 for an unknown voice. */
  uint32_t (*get_position)(void* context, uint32_t voice);
  int32_t (*set_position)(void* context, uint32_t voice, uint32_t play_cursor);
  /* Hundredths of a decibel, -10000 (silence) .. 0; values outside are clamped. */
  int32_t (*set_volume)(void* context, uint32_t voice, int32_t volume);
  /* -10000 (right silent) .. 10000 (left silent); values outside are clamped. */
  int32_t (*set_pan)(void* context, uint32_t voice, int32_t pan);
  /* The device's clock in ms: wall time for a live device, time rendered for an offline one. */
  uint32_t (*clock_ms)(void* context);
} MiraMixerApi;

#ifdef __cplusplus
}
#endif

#endif
