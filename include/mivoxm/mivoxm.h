/*
 * MivoXM: a MOD, XM, S3M and IT module player as a C library.
 *
 * A player holds one module and renders it as 16-bit (or float) samples on request: the
 * caller decides when and how much, and sends the samples wherever it likes (a sound
 * device's callback, a file, a network stream).
 *
 * Words used below: a frame is one sample per output channel; a tick is the sequencer's
 * step (speed ticks make a row, 2.5 / tempo seconds each); an order position is an entry of
 * the song's order list, naming the pattern played there.
 *
 * Threads: a player is driven from one thread at a time. Calls on one player from two
 * threads at once must be serialised by the caller (a sound callback that renders while
 * the main thread reads the position needs a lock around both). Different players are
 * independent and may be used from different threads at once. Nothing in the library
 * starts a thread of its own. The one exception is mivoxm_prepare_seeking (since 1.2),
 * which may run on a thread of the program's while another thread drives the player.
 *
 * Memory: mivoxm_create and the loads allocate; so do the seeks and the song's map (the
 * seek copies, 64 MiB at most, and the map of its rows), the first time they are needed
 * after a load, a subsong choice or an interpolation change (mivoxm_prepare_seeking makes
 * them ahead); so do mivoxm_sfx_set_voices and mivoxm_sfx_add_pcm_... (since 1.2). Rendering,
 * the settings, the getters and the other sound-effect calls allocate nothing.
 *
 * Errors: calls that can fail answer 0 or a negative MIVOXM_E_... code;
 * mivoxm_error_string gives its meaning. Bad arguments (a NULL player or buffer, a value
 * out of range) answer MIVOXM_E_INVALID_ARGUMENT and change nothing. Every call on a
 * player (but mivoxm_destroy and mivoxm_get_last_error) also records its outcome, which
 * mivoxm_get_last_error answers: the way to tell why a render answered no frames, or why a
 * call that answers a string answered NULL.
 *
 * Text: titles, names and messages are UTF-8, converted from the code page trackers
 * wrote them in (the IBM PC's code page 437): 0x82 is "\xC3\xA9" (e acute), 0xB0 the light
 * shade block U+2591; the control bytes 0x01..0x1F and 0x7F become the pictures the PC
 * showed for them (0x01 U+263A, 0x1B U+2190, 0x7F U+2302), so no text carries a terminal
 * control; in a message, line ends (CR LF, CR, LF) are "\n".
 *
 * Versions: each version adds calls under its own heading below, after the calls of the
 * versions before. Structs since 1.1 carry their size first (set struct_size = sizeof the
 * struct before the call), so that later versions can grow them without breaking programs
 * built against an earlier one. What 1.2 changes in the calls before it: note values are
 * the same in every format (MIVOXM_NOTE_...: an XM key off reads MIVOXM_NOTE_OFF, 255, where
 * 1.1 gave 97); mivoxm_seek_order puts play where a straight play first comes to the order
 * position (its speed, tempo and volumes included) and answers MIVOXM_E_NOT_PLAYED for one
 * the song never plays; mix settings no longer throw the seek copies away; the position at a
 * row's first frame is that row; levels are measured while mivoxm_set_level_metering says so
 * (on by default) and getters change nothing.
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
#include <stdio.h>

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
#define MIVOXM_VERSION_MINOR 2
#define MIVOXM_VERSION_PATCH 0

/* Error codes: every failure is negative. */
#define MIVOXM_OK 0
#define MIVOXM_E_INVALID_ARGUMENT (-1) /* a NULL pointer or a value out of range */
#define MIVOXM_E_NOT_A_MODULE (-2)     /* the bytes are no MOD, XM, S3M or IT module this library reads */
#define MIVOXM_E_FILE (-3)             /* the file cannot be opened or read */
#define MIVOXM_E_NO_MEMORY (-4)        /* memory ran out */
#define MIVOXM_E_NO_MODULE (-5)        /* the call needs a loaded module */
#define MIVOXM_E_NOT_PLAYED (-6)       /* since 1.2: the song never plays the position asked for */
#define MIVOXM_E_NO_VOICES (-7)        /* since 1.2: the player has no sound-effect voices (mivoxm_sfx_set_voices) */

/* Interpolation kinds, from the cheapest to the cleanest. */
#define MIVOXM_INTERPOLATION_NONE 0
#define MIVOXM_INTERPOLATION_LINEAR 1
#define MIVOXM_INTERPOLATION_CUBIC 2
#define MIVOXM_INTERPOLATION_SINC 3 /* windowed sinc, the default */

typedef struct mivoxm_player mivoxm_player;

/* The module's facts. Strings stay valid until the next load or the player's end. */
typedef struct mivoxm_module_info {
    const char* title;  /* UTF-8 (see Text above); "" when it has none */
    const char* format; /* "MOD", "XM", "S3M" or "IT" */
    int channels;
    int patterns;       /* patterns with rows */
    int instruments;
    int samples;        /* samples with data */
    int song_length;    /* order positions */
} mivoxm_module_info;

/* Note values, the same in every format (since 1.2): 0 none, 1..120 the notes C-0..B-9 as
 * the format's tracker names them (value - 1 = octave * 12 + semitone: 49 is C-4, 61 C-5),
 * and the three below. Which note plays a sample at its own rate is the format's: C-4 (49)
 * in MOD, XM and S3M, C-5 (61) in IT. MOD and XM use 1..96; S3M has note off and cut; IT
 * all three. */
#define MIVOXM_NOTE_NONE 0
#define MIVOXM_NOTE_MAX 120
#define MIVOXM_NOTE_FADE 253 /* IT: the note fades out */
#define MIVOXM_NOTE_CUT 254  /* S3M ^^, IT ^^^: the note stops at once */
#define MIVOXM_NOTE_OFF 255  /* XM key off (97 in an XM file), IT ===: the note is released */

/* One channel at the current position (after the frames rendered so far): what a level
 * meter or a visualiser shows. */
typedef struct mivoxm_channel_state {
    int note;         /* the note of the current row's cell: a MIVOXM_NOTE_... value (since
                         1.2; 1.1 gave 97 for an XM key off and the formats' own codes) */
    int instrument;   /* the instrument of the current row's cell, 0 none */
    int volume;       /* the channel's volume, 0..64 */
    int final_volume; /* what is heard, 0..4096, after envelopes and global volume */
    int panning;      /* 0 left .. 255 right */
    int active;       /* 1 while a sample sounds */
} mivoxm_channel_state;

/* major * 10000 + minor * 100 + patch of the library in use: 10200 for 1.2.0. */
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

/* Settings; each takes effect from the next frame rendered. A load keeps every setting
 * made on the player (interpolation, clipping, repeat, gain, stereo separation, level
 * metering, the tempo and pitch factors) but the channels' mute and volume and the subsong,
 * which start afresh with each module. */
MIVOXM_API int mivoxm_set_interpolation(mivoxm_player* player, int kind);
MIVOXM_API int mivoxm_set_clipping(mivoxm_player* player, int on); /* 1 saturate (default), 0 wrap */
/* How often the song plays again after its end: 0 stops there (the default), -1 never
 * stops, n > 0 plays n more times. Set after the end, it plays on from there. Each repeat
 * plays on from the row that ended the song (so a song that jumps back to its middle
 * repeats from there); mivoxm_get_loop_count counts them. */
MIVOXM_API int mivoxm_set_repeat(mivoxm_player* player, int count);

/* Renders up to `frames` frames of interleaved samples into `out` (frames * channels
 * values) and answers how many it wrote: fewer only at the song's end, then 0. The song
 * ends when play comes to a row it has already played, by any route (a position jump, the
 * end of the order list, or rows running on into played ones; rows a pattern loop plays
 * again do not count); the output ends where that row starts. Repeats play on from there;
 * how many frames each call asks for changes nothing in the output. */
MIVOXM_API size_t mivoxm_render_s16(mivoxm_player* player, int16_t* out, size_t frames);

/* Why the song ended once mivoxm_render_s16 has answered fewer frames: "position jump",
 * "end of order list" or "return to a played row"; "" before. mivoxm_get_end_reason_code
 * (since 1.2) answers it as a code. */
MIVOXM_API const char* mivoxm_get_end_reason(const mivoxm_player* player);

/* Back to the song's start (the selected subsong's, since 1.2; the repeat and loop counts
 * start again): the output is then byte for byte that of a fresh load of the module (with
 * the subsong selected), whatever was played before. */
MIVOXM_API int mivoxm_rewind(mivoxm_player* player);
/* Plays on from where a straight play of the song from its start first comes to order
 * position `order` (0 .. song length - 1), in the state that play has there (speed, tempo,
 * volumes, every channel): exactly mivoxm_seek_seconds to that moment (since 1.2; 1.1 started
 * speed, tempo and volumes afresh there). The row is the first the play meets there (0 unless a
 * jump enters the pattern in its middle). MIVOXM_E_NOT_PLAYED (since 1.2) for a position the
 * song never plays (another subsong's, or none's), MIVOXM_E_INVALID_ARGUMENT outside the
 * order list. Costs what a seek by time costs. */
MIVOXM_API int mivoxm_seek_order(mivoxm_player* player, int order);

/* The order position and row being played at the next frame to be rendered (right after a
 * load, rewind or seek: where play starts; since 1.2 a row that starts exactly at that frame
 * is the one named, whichever way play came there). */
MIVOXM_API int mivoxm_get_position(const mivoxm_player* player, int* order, int* row);

/* Seconds from the song's start to its end, computed once per load (and subsong) from the
 * module's sequencer alone, without mixing and without disturbing playback; 0 without a
 * module, -1 when the song does not end within three hours. The selected subsong's (since
 * 1.2). The first call after a load costs a run of the sequencer over the song (a few
 * milliseconds); later ones nothing. const since 1.2 (it changes nothing a program sees). */
MIVOXM_API double mivoxm_get_duration(const mivoxm_player* player);

MIVOXM_API int mivoxm_get_module_info(const mivoxm_player* player, mivoxm_module_info* info);
/* channel 0 .. channels - 1 of the module. */
MIVOXM_API int mivoxm_get_channel_state(const mivoxm_player* player, int channel, mivoxm_channel_state* state);

/* ---- Since 1.1 ------------------------------------------------------------------ */
/* Threads, as for the 1.0 calls: a player is driven from one thread at a time, getters
 * included (a level meter read on the main thread while a sound callback renders needs
 * the caller's lock around both); mivoxm_probe takes no player and may run anywhere. None
 * of these calls blocks. Allocation: see Memory at the top (mivoxm_create2 and
 * mivoxm_seek_seconds allocate). */

/* Time. Seconds from the song's start to the next frame to be rendered: frames rendered
 * since the start (or since the point a seek put play at) / sample rate; 0 without a
 * module. With repeats it runs on past the duration: mivoxm_get_song_position_seconds
 * (since 1.2) gives the place within the song. */
MIVOXM_API double mivoxm_get_position_seconds(const mivoxm_player* player);
/* Plays on from `seconds` (0 .. the song's duration; up to three hours for a song that
 * does not end) as exactly as a play from the start: the frames rendered next are byte for
 * byte those a render from the start with the same interpolation gives from frame
 * round(seconds * sample rate) on, and the song ends where that render ends. The repeat and
 * loop counts start again. The program's gain, channel mute and channel volume act on top
 * of the song's state (since 1.2): the output is that of a straight play with the default
 * mix up to the point, with the program's mix set at that moment (taking effect from the
 * next tick, ramped, as any change of them does).
 * Cost: the first seek to a point renders the song up to it (once per load, subsong and
 * interpolation), keeping copies of the playing state spaced by the work of rendering
 * between them (about a millisecond of it each on a 2020s desktop, 64 MiB of copies at
 * most: a very heavy long song spaces them wider); a later seek renders only from the
 * nearest copy before it. mivoxm_prepare_seeking makes every copy ahead, on another thread.
 * Gain, mute and channel volume keep the copies (since 1.2); another interpolation needs
 * copies of its own: the copies hold the mixer's memories (the filter's history, the ramps'
 * and click removal's levels), which follow the interpolated signal, so a copy played on with
 * another interpolation would give output no straight play gives. MIVOXM_E_INVALID_ARGUMENT for a time outside the song,
 * MIVOXM_E_NO_MODULE without a module, MIVOXM_E_NO_MEMORY when the copies cannot be kept
 * (play then stands at the song's start). */
MIVOXM_API int mivoxm_seek_seconds(mivoxm_player* player, double seconds);

/* mivoxm_create with a reason for failing: *error (when error is not NULL) becomes
 * MIVOXM_OK, MIVOXM_E_INVALID_ARGUMENT for a rate or channel count out of range, or
 * MIVOXM_E_NO_MEMORY. */
MIVOXM_API mivoxm_player* mivoxm_create2(int sample_rate, int channels, int* error);

/* The outcome of the last call on this player (MIVOXM_OK when it succeeded):
 * MIVOXM_E_NO_MODULE after mivoxm_render_s16 answered 0 before any load,
 * MIVOXM_E_NOT_A_MODULE after a failed load, ... MIVOXM_E_INVALID_ARGUMENT for NULL. */
MIVOXM_API int mivoxm_get_last_error(const mivoxm_player* player);

/* Formats mivoxm_probe answers. */
#define MIVOXM_FORMAT_NONE 0
#define MIVOXM_FORMAT_MOD 1
#define MIVOXM_FORMAT_XM 2
#define MIVOXM_FORMAT_S3M 3
#define MIVOXM_FORMAT_IT 4
/* Whether `size` bytes are a module this library reads, and which format, from the checks
 * a load makes on the headers; nothing is loaded, allocated or decoded, and no player is
 * needed (any thread, any time). MIVOXM_FORMAT_NONE for other data (a load of it would
 * answer MIVOXM_E_NOT_A_MODULE); MIVOXM_E_INVALID_ARGUMENT for data NULL with a size. A
 * file damaged past its headers (cut inside its patterns) may still fail to load; S3M and
 * IT are told by their magic alone. */
MIVOXM_API int mivoxm_probe(const void* data, size_t size);
/* (Since 1.2.) The name of a format mivoxm_probe answers: "MOD" for MIVOXM_FORMAT_MOD, and so on (in
 * lower case, the files' usual extension); NULL for MIVOXM_FORMAT_NONE and numbers no format
 * has. Formats are numbered from 1 without gaps: asking from 1 until NULL lists every format
 * this library reads (a file chooser's list, say). Any thread, any time. */
MIVOXM_API const char* mivoxm_format_name(int format);

/* As mivoxm_render_s16, as floats: every value is the one the 16-bit path gives divided by
 * 32768, taken BEFORE clipping. Where the 16-bit path would not clip, float * 32768 equals
 * its sample exactly; where it would saturate (or wrap), the float goes beyond -1..1 as far
 * as the mix does (mivoxm_set_clipping has no effect here). Gain, separation and channel
 * settings apply as to the 16-bit path. */
MIVOXM_API size_t mivoxm_render_float(mivoxm_player* player, float* out, size_t frames);

/* The master gain in millibels (hundredths of a decibel), from MIVOXM_GAIN_MIN to
 * MIVOXM_GAIN_MAX: 0 (the default) is the level 1.0 renders at, -600 about half the
 * amplitude, +600 about twice. The level moves in steps of 1/128 of the default (about
 * 0.07 dB near 0, coarser far below), and from about -4800 the output is silent. Kept
 * across loads; takes effect from the next tick, ramped like any volume change. Computed
 * in integers on the audio path. */
#define MIVOXM_GAIN_MIN (-10000)
#define MIVOXM_GAIN_MAX 600
MIVOXM_API int mivoxm_set_gain_millibel(mivoxm_player* player, int millibel);

/* Stereo separation in percent, 0..200: 100 (the default) plays the panning as the module
 * has it (the output unchanged, byte for byte), 0 mono (left and right both the mean of the
 * two, equal sample for sample), 50 halfway, 200 the difference between the sides doubled
 * (louder at the sides; the 16-bit path clips what goes beyond). Applied to the final mix in
 * integers from the next frame rendered; no effect on a mono player. Kept across loads. */
MIVOXM_API int mivoxm_set_stereo_separation(mivoxm_player* player, int percent);

/* The sequencer's speed (ticks a row) and tempo (beats a minute, up to 255; a tick lasts
 * 2.5 / tempo seconds) after the frames rendered so far: for a display, or for a game
 * that follows the beat (a row lasts speed * 2.5 / tempo seconds). */
MIVOXM_API int mivoxm_get_speed_tempo(const mivoxm_player* player, int* speed, int* tempo);

/* A channel's place in the mix, for a game that layers its music: mute 1 silences channel
 * 0 .. channels - 1 (its notes still play, unheard), 0 lets it be heard again; volume
 * 0..64 scales it (64, the default, as the song has it; 0 silent). Both take effect from the
 * next tick, ramped like any volume change, and last until the next load (which starts
 * with every channel unmuted at 64); rewinds and seeks keep them. They show in the channel
 * state's final_volume. MIVOXM_E_NO_MODULE before a load. */
MIVOXM_API int mivoxm_set_channel_mute(mivoxm_player* player, int channel, int mute);
MIVOXM_API int mivoxm_set_channel_volume(mivoxm_player* player, int channel, int volume);

/* The sound a channel made over the last block rendered (the last call's last 4096 frames
 * or fewer): the peak of what its voice, and the background voices its earlier notes go on
 * in (IT's new-note actions, since 1.2), added to the output, in 16-bit units 0..32767 (a
 * full-scale square wave alone at gain 0 reads about 32767 on its louder side), measured from
 * the sample values the voice read (up to 64 of them in every stretch between volume
 * changes) at the volumes it had, so interpolation and the filter can make the true peak a
 * little different. 0 for a silent, muted or stopped channel, and while metering is off
 * (mivoxm_set_level_metering; since 1.2 this call changes nothing, where in 1.1 its first
 * call switched measuring on). A negative MIVOXM_E_... code for a bad player or channel. */
MIVOXM_API int mivoxm_get_channel_level(const mivoxm_player* player, int channel);

/* The song message (UTF-8, lines separated by "\n", "" for none). MOD and XM files keep
 * their text in the sample and instrument names, and this is what players show as the
 * message: a MOD's sample names, an XM's instrument names, one a line in their order,
 * trailing blanks and trailing empty lines removed; an XM's own text block when it has
 * one. Strings stay valid until the next load or the player's end; NULL (see
 * mivoxm_get_last_error) before a load. */
MIVOXM_API const char* mivoxm_get_message(const mivoxm_player* player);
/* Instrument 1..255 (a MOD's instruments are its samples, with their names); "" for a slot
 * the module does not fill. NULL for a bad player or number. */
MIVOXM_API const char* mivoxm_get_instrument_name(const mivoxm_player* player, int instrument);
/* The samples of instrument 1..255 (up to its last one; 1 for a MOD's), or a negative code. */
MIVOXM_API int mivoxm_get_sample_count(const mivoxm_player* player, int instrument);
/* Sample 0 .. count - 1 of an instrument; NULL outside. */
MIVOXM_API const char* mivoxm_get_sample_name(const mivoxm_player* player, int instrument, int sample);

/* Patterns for a display. The order list: the pattern number (0..255) at order position
 * 0 .. song_length - 1. A pattern's rows (0 for a number the module does not use; patterns
 * are numbered 0..255). A cell as stored: the note a MIVOXM_NOTE_... value in every format
 * (since 1.2); the rest for MOD and XM as below; S3M and IT cells keep their formats' own
 * codes, as their trackers show them: volume 0x100 | the volume-column byte in IT's encoding
 * (0..64 volume, 65..124 the slides a..f, 128..192 panning, 193..212 portamento and vibrato;
 * S3M uses the volumes), 0 for none; effect 1..26 for the letters A..Z, 0 none. */
typedef struct mivoxm_pattern_cell {
    size_t struct_size; /* set to sizeof(mivoxm_pattern_cell) by the caller */
    int note;           /* MIVOXM_NOTE_NONE, 1..MIVOXM_NOTE_MAX or MIVOXM_NOTE_FADE, _CUT, _OFF */
    int instrument;     /* 0 none, 1..255 */
    int volume;         /* the XM volume-column byte (0 none, 0x10..0x50 volume 0..64, then
                           the volume-column effects); 0 in MODs */
    int effect;         /* the XM effect number: 0..15 for 0..F, letters from 10 for A
                           (16 G, 17 H, 20 K, ... 35 Z) */
    int parameter;      /* 0..255 */
} mivoxm_pattern_cell;
MIVOXM_API int mivoxm_get_order(const mivoxm_player* player, int position);
MIVOXM_API int mivoxm_get_pattern_rows(const mivoxm_player* player, int pattern);
/* Row 0 .. rows - 1, channel 0 .. channels - 1; MIVOXM_E_INVALID_ARGUMENT outside or for a
 * struct_size smaller than 1.1's. */
MIVOXM_API int mivoxm_get_pattern_cell(const mivoxm_player* player, int pattern, int row, int channel,
                                       mivoxm_pattern_cell* cell);

/* ---- Since 1.2 ------------------------------------------------------------------ */
/* Threads, as for the calls before: one thread at a time drives a player, but for
 * mivoxm_prepare_seeking (see there). Every call below costs at most a few microseconds and
 * allocates nothing, unless its text says otherwise. */

/* Tempo and pitch factors, as ratios 0.25..4 (1, the default, plays the song as it is, byte
 * for byte). The tempo factor plays the song that much faster without changing its pitch:
 * every tick lasts 1 / factor as long (rounded down to a whole frame, as ticks are); the pitch
 * factor transposes without changing the tempo: every voice's frequency times the factor
 * (2 an octave up, 0.5 one down, 1.0594631 a semitone). Each takes effect from the next tick,
 * and lasts across loads. They are part of the song's state: durations, seeks (a seek renders
 * as a straight play with the factors set throughout), positions in seconds and subsongs' times
 * follow the factors set now, so a change makes the next seek build its copies again (call
 * mivoxm_prepare_seeking after it to make them ahead). MIVOXM_E_INVALID_ARGUMENT outside
 * 0.25..4 (NaN included). */
MIVOXM_API int mivoxm_set_tempo_factor(mivoxm_player* player, double factor);
MIVOXM_API int mivoxm_set_pitch_factor(mivoxm_player* player, double factor);

/* Why the song ended, as a code: MIVOXM_END_NONE before the end (or after a rewind, seek or
 * repeat), else the route play took back to a row it had played. */
#define MIVOXM_END_NONE 0
#define MIVOXM_END_POSITION_JUMP 1 /* "position jump" */
#define MIVOXM_END_ORDER_LIST 2    /* "end of order list" */
#define MIVOXM_END_PLAYED_ROW 3    /* "return to a played row" */
MIVOXM_API int mivoxm_get_end_reason_code(const mivoxm_player* player);

/* Level metering: 1 measures every channel's level on each render (what
 * mivoxm_get_channel_level answers; the default), 0 stops measuring (renders a little
 * faster; the levels then read 0). Kept across loads. */
MIVOXM_API int mivoxm_set_level_metering(mivoxm_player* player, int on);
/* Voices sounding at the next frame: the channels' and the background voices that IT's
 * new-note actions keep sounding (0 .. 256); a negative code for a bad player or none loaded. */
MIVOXM_API int mivoxm_get_playing_voices(const mivoxm_player* player);

/* As mivoxm_seek_order, to where a straight play first comes to `row` of order position
 * `order` (rows 0 .. the pattern's rows - 1): MIVOXM_E_NOT_PLAYED for a row the song never
 * plays (rows a jump skips, another subsong's), MIVOXM_E_INVALID_ARGUMENT outside the order
 * list or the pattern. The same cost as a seek by time. */
MIVOXM_API int mivoxm_seek_order_row(mivoxm_player* player, int order, int row);

/* Repeats as a player shows them: how often the song has ended and played on since the
 * last load, rewind, seek or subsong choice (0 during the first play), and seconds within the
 * song: the time a straight play is at the same place (repeats play on from the row that
 * ended the song, so after a loop this is that row's time plus the time played since; it
 * stays below the duration as long as the repeat plays as the first play did). A negative
 * code (the count) or 0 (the seconds) without a module. The first call after a load may run
 * the song's map (as mivoxm_get_duration does). */
MIVOXM_API int mivoxm_get_loop_count(const mivoxm_player* player);
MIVOXM_API double mivoxm_get_song_position_seconds(const mivoxm_player* player);

/* Makes every seek copy of the loaded module (selected subsong, current interpolation and
 * factors) ahead, so that any seek after it renders at most about a millisecond of work. It may run
 * on any thread of the program's, at the same time as any call on the same player from the
 * thread that drives it (renders included; the program's audio lock need not, and should not,
 * be held around it): it works on a second copy of the module of its own (as much memory
 * again as the module, while it runs) and takes no lock a render takes (only a lock of its
 * own, for a few microseconds, which the loads, seeks, rewinds and the settings it depends on
 * take too). It must not run at the same time as mivoxm_destroy on that player. What it made
 * is taken by the player's next seek or rewind after it returned (on the thread driving the
 * player: a few microseconds, and the player's former copy of the module is freed there),
 * provided the player still holds the same load, subsong, interpolation and tempo and pitch
 * factors; else it waits (for those settings to come back) or, after another load, is dropped. Costs one render of the whole song (a render of a five-minute song runs in a
 * second or two) and up to 64 MiB. MIVOXM_OK, MIVOXM_E_NO_MODULE, MIVOXM_E_NO_MEMORY. */
MIVOXM_API int mivoxm_prepare_seeking(mivoxm_player* player);
/* The seek copies made ahead in slices, on the thread that drives the player, for a program
 * that has no second thread to give mivoxm_prepare_seeking (a browser's audio worklet, a
 * single-threaded game loop): each call renders on for `frames` frames of the song (at least
 * 1, rounded up to a multiple of 256) from where the last call stopped, takes the copies it
 * passes and leaves the playing state as it was: the renders after it are byte for byte those
 * without it (the levels included). A call costs somewhat more than a render of that many
 * frames (1.5 times for a 15-channel IT song, the copies it takes and the two copies of the
 * playing state it keeps aside included). Call it between renders until it answers 0: 1 while
 * copies are left to make, 0 when every copy of the selected subsong with the current
 * interpolation and factors is made (at once, then, and again after a load, subsong choice,
 * interpolation or factor change, which start the copies afresh), else MIVOXM_E_NO_MODULE,
 * MIVOXM_E_INVALID_ARGUMENT (NULL) or MIVOXM_E_NO_MEMORY (the copies are dropped; play is as
 * it was). `ready_seconds` (NULL allowed) becomes the time within the subsong up to which
 * seeks are cheap now (the last copy's; the subsong's duration when every copy is made; 0 on
 * an error): a seek to a time before it renders from a copy at most one copy's spacing before
 * it, a seek beyond renders on from the last copy (the copies are the ones a seek makes for
 * itself, and a seek goes on with them). The whole song costs what mivoxm_prepare_seeking
 * costs. Allocates (the copies). Since 1.2. */
MIVOXM_API int mivoxm_prepare_seeking_step(mivoxm_player* player, int frames, double* ready_seconds);

/* Loading from a stream (a game's pack or an archive), with the limits and errors of
 * mivoxm_load_memory: the module's bytes are read from the stream's current position to its
 * end. `read` fills up to `bytes` bytes of `buffer` and answers how many (0 at the end, a
 * negative number for an error: MIVOXM_E_FILE); `seek` (NULL allowed) moves to `offset` from
 * MIVOXM_SEEK_SET (the start), MIVOXM_SEEK_CUR or MIVOXM_SEEK_END and answers the new position
 * or a negative number: with it, a stream longer than the largest module is refused from its
 * size, unread (MIVOXM_E_NOT_A_MODULE), else after reading one byte beyond it. The callbacks
 * run on the calling thread, before the call returns. */
#define MIVOXM_SEEK_SET 0
#define MIVOXM_SEEK_CUR 1
#define MIVOXM_SEEK_END 2
typedef int64_t (*mivoxm_read_fn)(void* user, void* buffer, size_t bytes);
typedef int64_t (*mivoxm_seek_fn)(void* user, int64_t offset, int whence);
MIVOXM_API int mivoxm_load_callbacks(mivoxm_player* player, mivoxm_read_fn read, mivoxm_seek_fn seek, void* user);
/* The same from a stdio stream opened for reading in binary mode, from its current
 * position; the stream stays open (the caller closes it). */
MIVOXM_API int mivoxm_load_stdio(mivoxm_player* player, FILE* file);

/* Subsongs: the songs one order list holds. The first starts at order position 0; each
 * next one at the first position no song before it plays a row of (after a stop, or behind
 * a jump) that names a pattern. At most 64 are listed. None of the formats read here names
 * its subsongs. Selecting one stands play at its start (as a rewind does); duration, seeks,
 * positions in seconds, repeats and the song's end then act within it. A load selects 0.
 * The first call after a load runs the sequencer over every subsong (milliseconds). */
typedef struct mivoxm_subsong_info {
    size_t struct_size; /* set to sizeof(mivoxm_subsong_info) by the caller */
    int start_order;    /* the order position it starts at */
    double duration;    /* seconds, -1 when it does not end within three hours */
} mivoxm_subsong_info;
MIVOXM_API int mivoxm_get_subsong_count(const mivoxm_player* player);
MIVOXM_API int mivoxm_get_subsong_info(const mivoxm_player* player, int subsong, mivoxm_subsong_info* info);
MIVOXM_API int mivoxm_select_subsong(mivoxm_player* player, int subsong);
MIVOXM_API int mivoxm_get_subsong(const mivoxm_player* player); /* the selected one */

/* Events in sync with the music: what happened in the frames the last render call wrote,
 * each at its frame offset in that block (0 .. frames - 1), for a game to act on after the
 * call (no callback runs on the audio thread). Several at one frame come in the order end,
 * loop, row, markers (markers by channel). The list is filled by every render call (s16 and
 * float; up to 4096 events a call: a call of a few seconds or less never meets that many) and
 * emptied by the next; seeks, rewinds and loads empty it. */
#define MIVOXM_EVENT_ROW 1    /* a row starts: order, row */
#define MIVOXM_EVENT_LOOP 2   /* a repeat starts (mivoxm_set_repeat): value the loop count */
#define MIVOXM_EVENT_END 3    /* the song ends (frame = the frames the call answered when it does
                                 not repeat; else where the repeat plays on) */
#define MIVOXM_EVENT_MARKER 4 /* a marker effect on the row starting: channel, value. Markers are
                                 the effects demos and games have used for sync, which play
                                 nothing here: MOD and XM E8x (value x, 0..15), S3M Zxx (value
                                 xx) and S0x, IT S0x (value x, 1..15; IT's S00 repeats the last
                                 S command, so it is none) */
typedef struct mivoxm_event {
    int type;    /* MIVOXM_EVENT_... */
    int frame;   /* offset in the block the last render call wrote */
    int order;   /* the row's order position (ROW, MARKER; END: the row that ended it) */
    int row;
    int channel; /* MARKER: 0 .. channels - 1; else -1 */
    int value;   /* MARKER: the effect's value; LOOP: the loop count; else 0 */
} mivoxm_event;
/* Copies up to `capacity` events of the last render call into `events` (NULL allowed with
 * capacity 0) and answers how many that call met (more than capacity when the list was too
 * short: the first ones are copied), or a negative code. */
MIVOXM_API int mivoxm_get_events(const mivoxm_player* player, mivoxm_event* events, int capacity);

/* A fade across a seek (since 1.2), for a game that jumps in its music: after every seek
 * (mivoxm_seek_seconds, _seek_order, _seek_order_row), rewind and subsong choice, the output
 * goes over in a straight line, in `milliseconds` (0..1000; 0, the default, none), from the last
 * frame the render calls gave before it to what plays at the new place, so the waveform makes no
 * jump (a click). The fade is applied to the output (sound effects included) after the mix; it
 * does not change what plays, the events or the positions. Off, the output is byte for byte
 * that without this call; on, the first frames after a seek are no longer those a straight play
 * gives (the rest are). Nothing is faded after a load, or before anything was rendered. Kept
 * across loads. */
MIVOXM_API int mivoxm_set_seek_fade(mivoxm_player* player, int milliseconds);

/* Sound effects on voices of their own (since 1.2): a game's effects mixed with the song by the
 * same mixer, in the same render calls, without a second mixer. A player has no effect voices
 * until mivoxm_sfx_set_voices makes them. Each mivoxm_sfx_play_... takes a free voice, or the one
 * started longest ago when none is free (it ends there, without a click), and answers an id
 * (a positive number naming that play: a later play on the same voice has another id; calls with
 * an id whose play has ended do nothing and answer MIVOXM_OK). Effects play from the next frame
 * rendered, with the player's interpolation, clipping and stereo separation, and are heard while
 * the song renders: at the song's end (when it does not repeat) they wait with it, so a game's
 * music plays with mivoxm_set_repeat(player, -1).
 *   Nothing the song does reaches them: not its speed, tempo, global volume or volume
 * commands, not the tempo and pitch factors, the program's gain, mute and channel volumes; seeks,
 * rewinds and subsong choices do not disturb them (they play on through them: they are no part of
 * the song's state, and with no effect sounding a seek's output is byte for byte what it is
 * without effects). Each effect runs on a clock of its own, a tick every 1/50 s from its start, at
 * which its instrument's envelopes step and its fade goes on; what it sounds depends only on the
 * frames rendered since it started, never on how the render calls cut them. A load ends the
 * effects that play the module's instruments and samples (those of handed-in PCM play on).
 *   volume 0..64: 64 plays the sample at unit gain, the level of a MOD or XM note at full
 * volume and full global volume (a module's sample is scaled by its default volume too; IT's
 * sample and instrument global volumes and the song's mixing volume are not applied);
 * panning 0 left, 128 centre, 255 right (the song's panning law: 255 gives 255/256 right).
 * Threads and cost as for the other calls (a few microseconds); mivoxm_sfx_set_voices and
 * mivoxm_sfx_add_pcm_... allocate (call them at a level's start, not under the audio lock), the
 * others allocate nothing. */
#define MIVOXM_SFX_MAX_VOICES 64
#define MIVOXM_SFX_ALL 0 /* mivoxm_sfx_stop, mivoxm_sfx_fade: every effect voice */
/* Makes `count` effect voices (0..MIVOXM_SFX_MAX_VOICES; 0 none, the default), ending every
 * effect that plays. MIVOXM_E_NO_MEMORY when memory runs out (the player then has none). */
MIVOXM_API int mivoxm_sfx_set_voices(mivoxm_player* player, int count);
/* Hands PCM to the player for mivoxm_sfx_play_pcm: `frames` frames (1..16777216) of `channels`
 * (1, or 2 interleaved) values, 16-bit or float (-1..1; beyond, clamped; NaN is 0). The values are
 * copied: the caller's buffer may go as soon as the call returns, and the copy is kept until
 * mivoxm_sfx_remove_pcm or mivoxm_destroy (loads keep it). loop_start -1 plays it once; 0 ..
 * frames - 1 plays on from there to the end and again until the effect is stopped or faded.
 * Answers an id (1 or more) or a negative code; it needs no module. */
MIVOXM_API int mivoxm_sfx_add_pcm_s16(mivoxm_player* player, const int16_t* data, size_t frames, int channels,
                                      int loop_start);
MIVOXM_API int mivoxm_sfx_add_pcm_float(mivoxm_player* player, const float* data, size_t frames, int channels,
                                        int loop_start);
/* Ends at once the effects that play it, and frees it. */
MIVOXM_API int mivoxm_sfx_remove_pcm(mivoxm_player* player, int pcm);
/* Plays handed-in PCM at `frequency` frames a second (1..1000000: its own rate plays it at its
 * pitch, twice that an octave up), volume 0..64, panning 0..255. Answers a voice id, or
 * MIVOXM_E_NO_VOICES, MIVOXM_E_INVALID_ARGUMENT. */
MIVOXM_API int mivoxm_sfx_play_pcm(mivoxm_player* player, int pcm, double frequency, int volume, int panning);
/* Plays instrument 1..255 of the loaded module at `note` (a MIVOXM_NOTE value 1..96 in MOD and
 * XM, 1..MIVOXM_NOTE_MAX in S3M and IT, as in its patterns: the instrument's keyboard or sample
 * map picks the sample, played at that note's pitch), with the instrument's volume and panning
 * envelopes and fade-out as a note of the song has them while its key is held (no pitch envelope,
 * auto-vibrato or filter). It sounds until the sample or its envelope ends, or it is stopped or
 * faded. MIVOXM_E_INVALID_ARGUMENT for an instrument the module lacks or a note that plays no
 * sample, MIVOXM_E_NO_MODULE before a load. */
MIVOXM_API int mivoxm_sfx_play_instrument(mivoxm_player* player, int instrument, int note, int volume, int panning);
/* Plays sample 0 .. mivoxm_get_sample_count - 1 of instrument 1..255 (as mivoxm_get_sample_name
 * names them) at `note` (1..MIVOXM_NOTE_MAX; the note that plays a sample at its own rate is the
 * format's, as for patterns), without envelopes. Errors as mivoxm_sfx_play_instrument. */
MIVOXM_API int mivoxm_sfx_play_sample(mivoxm_player* player, int instrument, int sample, int note, int volume,
                                      int panning);
/* Ends effect `voice` (or every one: MIVOXM_SFX_ALL) within a few milliseconds, without a click. */
MIVOXM_API int mivoxm_sfx_stop(mivoxm_player* player, int voice);
/* Fades effect `voice` (or every one: MIVOXM_SFX_ALL) to silence in a straight line over
 * `milliseconds` (0..60000; at least one 1/50 s tick), then ends it. */
MIVOXM_API int mivoxm_sfx_fade(mivoxm_player* player, int voice, int milliseconds);
/* 1 while the effect of that id sounds, 0 once it has ended; a negative code for a bad id. */
MIVOXM_API int mivoxm_sfx_is_playing(const mivoxm_player* player, int voice);

#ifdef __cplusplus
}
#endif

#endif /* MIVOXM_MIVOXM_H */
