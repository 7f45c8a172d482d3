/* The calls of the C interface since 1.2, from a C program built against the installed
 * package (shared, and static with pkg-config --static): loading from a FILE and from
 * callbacks, seek copies made ahead, seeks to an order and row, subsongs, events, loops, the
 * end as a code, metering and voices, sound effects and the fade across a seek.
 * Usage: consumer_calls12 MODULE.mod; exit status 0 when every check holds. */
#include <mivoxm/mivoxm.h>

#include <stdio.h>
#include <string.h>

static int failures = 0;
#define CHECK(condition)                                                  \
    do {                                                                  \
        if (!(condition)) {                                               \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                   \
        }                                                                 \
    } while (0)

static int64_t read_stdio(void* user, void* buffer, size_t bytes)
{
    size_t got = fread(buffer, 1, bytes > 100 ? 100 : bytes, (FILE*)user); /* in small pieces */
    return ferror((FILE*)user) ? -1 : (int64_t)got;
}

int main(int argc, char** argv)
{
    FILE* file = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (!file) {
        fprintf(stderr, "usage: %s MODULE.mod\n", argv[0]);
        return 2;
    }
    mivoxm_player* p = mivoxm_create(44100, 2);
    mivoxm_player* q = mivoxm_create(44100, 2);
    CHECK(p && q);
    if (!p || !q)
        return 1;
    CHECK(mivoxm_load_stdio(p, file) == MIVOXM_OK);
    rewind(file);
    CHECK(mivoxm_load_callbacks(q, read_stdio, NULL, file) == MIVOXM_OK);
    fclose(file);

    /* Both loads play alike; the events name the rows at their frames. */
    int16_t a[2 * 4096], b[2 * 4096];
    CHECK(mivoxm_render_s16(p, a, 4096) == 4096 && mivoxm_render_s16(q, b, 4096) == 4096);
    CHECK(memcmp(a, b, sizeof a) == 0);
    mivoxm_event events[64];
    int count = mivoxm_get_events(p, events, 64);
    CHECK(count >= 1 && events[0].type == MIVOXM_EVENT_ROW && events[0].frame == 0 && events[0].order == 0 &&
          events[0].row == 0);

    /* The copies made ahead; a seek to order 0 row 1 plays what the straight play played there. */
    int speed = 0, tempo = 0;
    CHECK(mivoxm_get_speed_tempo(p, &speed, &tempo) == MIVOXM_OK);
    CHECK(mivoxm_prepare_seeking(p) == MIVOXM_OK);
    CHECK(mivoxm_seek_order_row(q, 0, 1) == MIVOXM_OK);
    int order = -1, row = -1;
    CHECK(mivoxm_get_position(q, &order, &row) == MIVOXM_OK && order == 0 && row == 1);
    const double at = mivoxm_get_position_seconds(q);
    CHECK(mivoxm_seek_seconds(p, at) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(p, a, 1000) == 1000 && mivoxm_render_s16(q, b, 1000) == 1000);
    CHECK(memcmp(a, b, 4000) == 0);

    /* The same copies in slices on the thread that drives the player, until none are left. */
    double ready = -1;
    int left = 1, steps = 0;
    while (left == 1 && steps++ < 100000)
        left = mivoxm_prepare_seeking_step(q, 4096, &ready);
    CHECK(left == 0 && ready == mivoxm_get_duration(q));

    /* Subsongs; the end as a code; loops and the place within the song. */
    mivoxm_subsong_info info;
    info.struct_size = sizeof info;
    CHECK(mivoxm_get_subsong_count(p) >= 1 && mivoxm_get_subsong_info(p, 0, &info) == MIVOXM_OK);
    CHECK(info.start_order == 0 && info.duration == mivoxm_get_duration(p));
    CHECK(mivoxm_select_subsong(p, 0) == MIVOXM_OK && mivoxm_get_subsong(p) == 0);
    CHECK(mivoxm_set_repeat(p, 1) == MIVOXM_OK && mivoxm_seek_seconds(p, info.duration - 0.05) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(p, a, 4096) == 4096 && mivoxm_render_s16(p, a, 4096) == 4096);
    CHECK(mivoxm_get_loop_count(p) == 1);
    CHECK(mivoxm_get_song_position_seconds(p) < mivoxm_get_position_seconds(p));
    CHECK(mivoxm_set_repeat(p, 0) == MIVOXM_OK && mivoxm_seek_seconds(p, info.duration) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(p, a, 100) == 0 && mivoxm_get_end_reason_code(p) != MIVOXM_END_NONE);
    count = mivoxm_get_events(p, events, 64);
    CHECK(count >= 1 && events[0].type == MIVOXM_EVENT_END && events[0].frame == 0);

    /* Metering and voices. */
    CHECK(mivoxm_rewind(q) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(q, b, 100) == 100);
    const int voices = mivoxm_get_playing_voices(q); /* the module's one sample is 8 frames long: 0 here */
    CHECK(voices >= 0 && voices <= 256);
    CHECK(mivoxm_set_level_metering(q, 0) == MIVOXM_OK && mivoxm_get_channel_level(q, 0) == 0);
    mivoxm_channel_state state;
    CHECK(mivoxm_get_channel_state(q, 0, &state) == MIVOXM_OK &&
          (state.note <= MIVOXM_NOTE_MAX || state.note == MIVOXM_NOTE_OFF || state.note == MIVOXM_NOTE_CUT ||
           state.note == MIVOXM_NOTE_FADE));

    /* Sound effects: a handed-in sound over the song, alike however the render is cut, on top of
     * what the song alone plays; stopped, faded, removed. */
    static int16_t hum[400], c[2 * 2000], d[2 * 2000], e[2 * 2000];
    for (int i = 0; i < 400; ++i)
        hum[i] = (int16_t)(i % 100 < 50 ? 8000 : -8000);
    CHECK(mivoxm_set_repeat(p, -1) == MIVOXM_OK && mivoxm_set_repeat(q, -1) == MIVOXM_OK);
    CHECK(mivoxm_sfx_play_pcm(p, 1, 44100, 64, 128) == MIVOXM_E_NO_VOICES);
    CHECK(strcmp(mivoxm_error_string(MIVOXM_E_NO_VOICES), mivoxm_error_string(12345)) != 0);
    CHECK(mivoxm_sfx_set_voices(p, 2) == MIVOXM_OK && mivoxm_sfx_set_voices(q, 2) == MIVOXM_OK);
    const int pcm_p = mivoxm_sfx_add_pcm_s16(p, hum, 400, 1, 0), pcm_q = mivoxm_sfx_add_pcm_s16(q, hum, 400, 1, 0);
    CHECK(pcm_p > 0 && pcm_q > 0);
    CHECK(mivoxm_rewind(p) == MIVOXM_OK && mivoxm_rewind(q) == MIVOXM_OK);
    const int voice_p = mivoxm_sfx_play_pcm(p, pcm_p, 30000.0, 64, 100);
    const int voice_q = mivoxm_sfx_play_pcm(q, pcm_q, 30000.0, 64, 100);
    CHECK(voice_p > 0 && voice_q > 0 && mivoxm_sfx_is_playing(p, voice_p) == 1);
    CHECK(mivoxm_render_s16(p, c, 2000) == 2000);
    CHECK(mivoxm_render_s16(q, d, 700) == 700 && mivoxm_render_s16(q, d + 2 * 700, 1300) == 1300);
    CHECK(memcmp(c, d, sizeof c) == 0);
    CHECK(mivoxm_sfx_stop(q, voice_q) == MIVOXM_OK && mivoxm_sfx_fade(p, MIVOXM_SFX_ALL, 20) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(p, c, 2000) == 2000 && mivoxm_render_s16(q, d, 2000) == 2000);
    CHECK(mivoxm_sfx_is_playing(p, voice_p) == 0 && mivoxm_sfx_is_playing(q, voice_q) == 0);
    CHECK(mivoxm_sfx_remove_pcm(p, pcm_p) == MIVOXM_OK && mivoxm_sfx_play_pcm(p, pcm_p, 30000.0, 64, 100) < 0);
    CHECK(mivoxm_rewind(q) == MIVOXM_OK && mivoxm_render_s16(q, e, 2000) == 2000); /* the song alone */
    CHECK(mivoxm_rewind(q) == MIVOXM_OK && mivoxm_sfx_play_pcm(q, pcm_q, 30000.0, 64, 100) > 0);
    CHECK(mivoxm_render_s16(q, d, 2000) == 2000 && memcmp(d, e, sizeof d) != 0);
    const float chirp[4] = {0.5f, -0.5f, 0.25f, -0.25f};
    CHECK(mivoxm_sfx_add_pcm_float(q, chirp, 2, 2, -1) > 0);
    CHECK(mivoxm_sfx_play_sample(q, 1, 0, 49, 64, 128) > 0 || mivoxm_get_sample_count(q, 1) == 0);
    CHECK(mivoxm_sfx_play_instrument(q, 1, 49, 64, 128) > 0 || mivoxm_get_sample_count(q, 1) == 0);

    /* The fade across a seek: off by default, in milliseconds. */
    CHECK(mivoxm_set_seek_fade(p, 5) == MIVOXM_OK && mivoxm_set_seek_fade(p, -1) == MIVOXM_E_INVALID_ARGUMENT);
    CHECK(mivoxm_rewind(p) == MIVOXM_OK && mivoxm_render_s16(p, c, 100) == 100);

    mivoxm_destroy(q);
    mivoxm_destroy(p);
    if (failures == 0)
        printf("every 1.2 call answered as expected\n");
    return failures == 0 ? 0 : 1;
}
