/*
 * MivoXM: a MOD and XM module player as a C library.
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
#define MIVOXM_E_NOT_A_MODULE (-2)     /* the bytes are no MOD or XM module this library reads */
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
    const char* format; /* "MOD" or "XM" */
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
 * holds no module. A file larger than 160 MiB (the largest module the library accepts:
 * 128 MiB of sample data and 32 MiB for the rest) is refused from its size, unread:
 * MIVOXM_E_NOT_A_MODULE. */
MIVOXM_API int mivoxm_load_memory(mivoxm_player* player, const void* data, size_t size);
MIVOXM_API int mivoxm_load_file(mivoxm_player* player, const char* path);

/* Settings; each takes effect from the next frame rendered. */
MIVOXM_API int mivoxm_set_interpolation(mivoxm_player* player, int kind);
MIVOXM_API int mivoxm_set_clipping(mivoxm_player* player, int on); /* 1 saturate (default), 0 wrap */
/* How often the song plays again after its end: 0 stops there (the default), -1 never
 * stops, n > 0 plays n more times. Set after the end, it plays on from there. */
MIVOXM_API int mivoxm_set_repeat(mivoxm_player* player, int count);

/* Renders up to `frames` frames of interleaved samples into `out` (frames * channels
 * values) and answers how many it wrote: fewer only at the song's end, then 0. The song
 * ends when play comes to a row it has already played, by any route (a position jump, the
 * end of the order list, or rows running on into played ones; rows a pattern loop plays
 * again do not count); the output ends where that row starts. Repeats play on from there;
 * how many frames each call asks for changes nothing in the output. */
MIVOXM_API size_t mivoxm_render_s16(mivoxm_player* player, int16_t* out, size_t frames);

/* Why the song ended once mivoxm_render_s16 has answered fewer frames: "position jump",
 * "end of order list" or "return to a played row"; "" before. */
MIVOXM_API const char* mivoxm_get_end_reason(const mivoxm_player* player);

/* Back to the song's start (the repeat count starts again): the output is then byte for
 * byte that of a fresh load of the module, whatever was played before. */
MIVOXM_API int mivoxm_rewind(mivoxm_player* player);
/* Plays on from the first row of order position `order` (0 .. song length - 1), as a
 * player's seek does: speed, tempo, volumes and every channel start as at the song's
 * start. The rows a play from the start would have played before it first came there
 * count as played, so the song ends where that play ends; the time
 * (mivoxm_get_position_seconds) is that play's at that point (its end, for a position it
 * never reaches). */
MIVOXM_API int mivoxm_seek_order(mivoxm_player* player, int order);

/* The order position and row being played after the frames rendered so far (right after
 * a load, rewind or seek: where play starts). */
MIVOXM_API int mivoxm_get_position(const mivoxm_player* player, int* order, int* row);

/* Time (since 1.1). Seconds from the song's start to the next frame to be rendered: frames
 * rendered since the start (or since the point a seek put play at) / sample rate; 0 without
 * a module. */
MIVOXM_API double mivoxm_get_position_seconds(const mivoxm_player* player);
/* Plays on from `seconds` (0 .. the song's duration; up to three hours for a song that
 * does not end) as exactly as a play from the start: the frames rendered next are byte for
 * byte those a render from the start (same settings, no seek) gives from frame
 * round(seconds * sample rate) on, and the song ends where that render ends. The repeat
 * count starts again. The first seek to a point renders the song up to it (once per load,
 * interpolation and master volume), keeping a copy of the playing state every few seconds
 * (64 MiB of them at most); a later seek renders only from the nearest copy before it, a
 * few milliseconds at most. MIVOXM_E_INVALID_ARGUMENT for a time outside the song,
 * MIVOXM_E_NO_MODULE without a module, MIVOXM_E_NO_MEMORY when the copies cannot be kept
 * (play then stands at the song's start). */
MIVOXM_API int mivoxm_seek_seconds(mivoxm_player* player, double seconds);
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
