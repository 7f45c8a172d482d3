/*
 * MivoXM: a MOD, XM, S3M and IT module player as a C library.
 *
 * A player holds one module and renders it as 16-bit samples on request: the caller
 * decides when and how much, and sends the samples wherever it likes (a sound device's
 * callback, a file, a network stream).
 *
 * Threads: a player is driven from one thread at a time. Calls on one player from two
 * threads at once must be serialised by the caller (a sound callback that renders while
 * the main thread reads the position needs a lock around both). Different players are
 * independent and may be used from different threads at once. Nothing in the library
 * starts a thread of its own.
 *
 * Errors: calls that can fail answer 0 or a negative MIVOXM_E_... code;
 * mivoxm_error_string gives its meaning. Bad arguments (a NULL player or buffer, a value
 * out of range) answer MIVOXM_E_INVALID_ARGUMENT and change nothing.
 *
 *   mivoxm_player* p = mivoxm_create(44100, 2);
 *   if (p && mivoxm_load_file(p, "song.xm") == 0) {
 *       int16_t buffer[2 * 1024];
 *       size_t n;
 *       while ((n = mivoxm_render_s16(p, buffer, 1024)) > 0)
 *           fwrite(buffer, sizeof(int16_t) * 2, n, out);
 *   }
 *   mivoxm_destroy(p);
 */
#ifndef MIVOXM_MIVOXM_H
#define MIVOXM_MIVOXM_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(MIVOXM_BUILDING_SHARED)
#define MIVOXM_API __declspec(dllexport)
#elif defined(__GNUC__)
#define MIVOXM_API __attribute__((visibility("default")))
#else
#define MIVOXM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define MIVOXM_VERSION_MAJOR 1
#define MIVOXM_VERSION_MINOR 0
#define MIVOXM_VERSION_PATCH 0

/* Error codes: every failure is negative. */
#define MIVOXM_OK 0
#define MIVOXM_E_INVALID_ARGUMENT (-1) /* a NULL pointer or a value out of range */
#define MIVOXM_E_NOT_A_MODULE (-2)     /* the bytes are no MOD, XM, S3M or IT module this library reads */
#define MIVOXM_E_FILE (-3)             /* the file cannot be opened or read */
#define MIVOXM_E_NO_MEMORY (-4)        /* memory ran out */
#define MIVOXM_E_NO_MODULE (-5)        /* the call needs a loaded module */

/* Interpolation kinds, from the cheapest to the cleanest. */
#define MIVOXM_INTERPOLATION_NONE 0
#define MIVOXM_INTERPOLATION_LINEAR 1
#define MIVOXM_INTERPOLATION_CUBIC 2
#define MIVOXM_INTERPOLATION_SINC 3 /* windowed sinc, the default */

typedef struct mivoxm_player mivoxm_player;

/* The module's facts. Strings stay valid until the next load or the player's end. */
typedef struct mivoxm_module_info {
    const char* title;  /* "" when it has none */
    const char* format; /* "MOD", "XM", "S3M" or "IT" */
    int channels;
    int patterns;       /* patterns with rows */
    int instruments;
    int samples;        /* samples with data */
    int song_length;    /* order positions */
} mivoxm_module_info;

/* One channel at the current position (after the frames rendered so far): what a level
 * meter or a visualiser shows. */
typedef struct mivoxm_channel_state {
    int note;         /* the note of the current row's cell: 0 none, 1..96, 97 key off */
    int instrument;   /* the instrument of the current row's cell, 0 none */
    int volume;       /* the channel's volume, 0..64 */
    int final_volume; /* what is heard, 0..4096, after envelopes and global volume */
    int panning;      /* 0 left .. 255 right */
    int active;       /* 1 while a sample sounds */
} mivoxm_channel_state;

/* major * 10000 + minor * 100 + patch of the library in use. */
MIVOXM_API int mivoxm_version(void);
MIVOXM_API const char* mivoxm_error_string(int code);

/* A player for sample_rate Hz (8000..192000) and 1 or 2 interleaved channels; NULL for
 * bad arguments or when memory runs out. */
MIVOXM_API mivoxm_player* mivoxm_create(int sample_rate, int channels);
MIVOXM_API void mivoxm_destroy(mivoxm_player* player); /* NULL allowed */

/* Load a module (replacing the one before) and stand at its start. On failure the player
 * holds no module. */
MIVOXM_API int mivoxm_load_memory(mivoxm_player* player, const void* data, size_t size);
MIVOXM_API int mivoxm_load_file(mivoxm_player* player, const char* path);

/* Settings; each takes effect from the next frame rendered. */
MIVOXM_API int mivoxm_set_interpolation(mivoxm_player* player, int kind);
MIVOXM_API int mivoxm_set_clipping(mivoxm_player* player, int on); /* 1 saturate (default), 0 wrap */
/* How often the song plays again after its end: 0 stops there (the default), -1 never
 * stops, n > 0 plays n more times. */
MIVOXM_API int mivoxm_set_repeat(mivoxm_player* player, int count);

/* Renders up to `frames` frames of interleaved samples into `out` (frames * channels
 * values) and answers how many it wrote: fewer only at the song's end, then 0. The song
 * ends when play returns, by a position jump or the end of the order list, to a row it
 * has already played; the output ends where that row starts. */
MIVOXM_API size_t mivoxm_render_s16(mivoxm_player* player, int16_t* out, size_t frames);

/* Why the song ended once mivoxm_render_s16 has answered fewer frames: "position jump"
 * or "end of order list"; "" before. */
MIVOXM_API const char* mivoxm_get_end_reason(const mivoxm_player* player);

/* Back to the song's start (the repeat count starts again). */
MIVOXM_API int mivoxm_rewind(mivoxm_player* player);
/* Plays on from the first row of order position `order` (0 .. song length - 1), as a
 * player's seek does: speed, tempo and volumes start as at the song's start. */
MIVOXM_API int mivoxm_seek_order(mivoxm_player* player, int order);

/* The order position and row being played after the frames rendered so far. */
MIVOXM_API int mivoxm_get_position(const mivoxm_player* player, int* order, int* row);
/* Seconds from the song's start to its end, computed once per load from the module alone
 * (playback is not disturbed); 0 without a module, -1 when the song does not end within
 * three hours. */
MIVOXM_API double mivoxm_get_duration(mivoxm_player* player);

MIVOXM_API int mivoxm_get_module_info(const mivoxm_player* player, mivoxm_module_info* info);
/* channel 0 .. channels - 1 of the module. */
MIVOXM_API int mivoxm_get_channel_state(const mivoxm_player* player, int channel, mivoxm_channel_state* state);

#ifdef __cplusplus
}
#endif

#endif /* MIVOXM_MIVOXM_H */
