/* Every call of the C interface since 1.1, from a C program built against the installed
 * package (shared, and static with pkg-config --static): each answers what the module says.
 * Usage: consumer_calls MODULE.mod; exit status 0 when every check holds. */
#include <mivoxm/mivoxm.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts failed CHECKs. CHECK prints the file, line and text of the condition and carries on, so
   every check runs and the exit status covers them all; the do-while makes it a single statement
   after an unbraced if. */
static int failures = 0;
#define CHECK(condition)                                                  \
    do {                                                                  \
        if (!(condition)) {                                               \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                   \
        }                                                                 \
    } while (0)

/* Reads a whole file into a malloc'd buffer that the caller frees, and stores its length in *size.
   Returns NULL when the file cannot be opened, the allocation fails or fewer bytes are read. */
static unsigned char* read_file(const char* path, size_t* size)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    *size = (size_t)ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc(*size);
    if (data && fread(data, 1, *size, f) != *size) {
        free(data);
        data = NULL;
    }
    fclose(f);
    return data;
}

int main(int argc, char** argv)
{
    size_t size = 0;
    /* Any count of arguments but one, or a file that cannot be read, prints the usage and exits
       with 2, kept apart from the 1 of failed checks. */
    unsigned char* file = argc == 2 ? read_file(argv[1], &size) : NULL;
    if (!file) {
        fprintf(stderr, "usage: %s MODULE.mod\n", argv[0]);
        return 2;
    }
    CHECK(mivoxm_version() == 10200);
    CHECK(mivoxm_probe(file, size) == MIVOXM_FORMAT_MOD);
    CHECK(mivoxm_probe(file, 100) == MIVOXM_FORMAT_NONE);

    /* error starts at 1, so both checks show that the call wrote it: 5 output channels are
       rejected with a null player, and 2 are accepted with MIVOXM_OK. */
    int error = 1;
    CHECK(mivoxm_create2(44100, 5, &error) == NULL && error == MIVOXM_E_INVALID_ARGUMENT);
    mivoxm_player* p = mivoxm_create2(44100, 2, &error);
    CHECK(p && error == MIVOXM_OK);
    if (!p)
        return 1;
    int16_t s16[2 * 1000];
    /* Rendering before any load gives 0 frames and sets the last error, and a successful load
       resets it to MIVOXM_OK. The failed render also leaves p at the start of the song, which the
       frame-by-frame comparison with q below relies on. */
    CHECK(mivoxm_render_s16(p, s16, 1000) == 0 && mivoxm_get_last_error(p) == MIVOXM_E_NO_MODULE);
    CHECK(mivoxm_load_memory(p, file, size) == MIVOXM_OK && mivoxm_get_last_error(p) == MIVOXM_OK);

    mivoxm_module_info info;
    CHECK(mivoxm_get_module_info(p, &info) == MIVOXM_OK);
    CHECK(mivoxm_get_message(p) != NULL);
    CHECK(mivoxm_get_instrument_name(p, 1) != NULL);
    CHECK(mivoxm_get_sample_count(p, 1) == 1);
    CHECK(mivoxm_get_sample_name(p, 1, 0) != NULL);
    const int pattern = mivoxm_get_order(p, 0);
    CHECK(pattern >= 0 && mivoxm_get_pattern_rows(p, pattern) == 64);
    mivoxm_pattern_cell cell;
    cell.struct_size = sizeof cell;
    CHECK(mivoxm_get_pattern_cell(p, pattern, 0, 0, &cell) == MIVOXM_OK);
    CHECK(mivoxm_get_channel_level(p, 0) == 0); /* nothing rendered yet */
    int speed = 0, tempo = 0;
    CHECK(mivoxm_get_speed_tempo(p, &speed, &tempo) == MIVOXM_OK && speed > 0 && tempo >= 32);

    /* Float before clipping: the 16-bit samples / 32768 of a second player. */
    mivoxm_player* q = mivoxm_create(44100, 2);
    CHECK(q && mivoxm_load_memory(q, file, size) == MIVOXM_OK);
    float f32[2 * 1000];
    /* Both players render the first 1000 frames of the same module, so each float times 32768 must
       equal its 16-bit sample exactly. */
    CHECK(mivoxm_render_s16(p, s16, 1000) == 1000 && mivoxm_render_float(q, f32, 1000) == 1000);
    int same = 1;
    for (int i = 0; i < 2 * 1000; ++i)
        same &= f32[i] * 32768.0f == (float)s16[i];
    CHECK(same);
    int loudest = 0; /* the song starts with a note */
    for (int c = 0; c < info.channels; ++c)
        loudest = mivoxm_get_channel_level(p, c) > loudest ? mivoxm_get_channel_level(p, c) : loudest;
    CHECK(loudest > 0);

    /* Separation 0: both sides alike. Gain -600: about half. Mute all: silence, level 0. */
    CHECK(mivoxm_set_stereo_separation(p, 0) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(p, s16, 1000) == 1000);
    int mono = 1;
    for (int i = 0; i < 1000; ++i)
        mono &= s16[2 * i] == s16[2 * i + 1];
    CHECK(mono);
    CHECK(mivoxm_set_gain_millibel(p, -600) == MIVOXM_OK && mivoxm_set_gain_millibel(p, 601) == MIVOXM_E_INVALID_ARGUMENT);
    for (int c = 0; c < info.channels; ++c)
        CHECK(mivoxm_set_channel_volume(p, c, 64) == MIVOXM_OK && mivoxm_set_channel_mute(p, c, 1) == MIVOXM_OK);
    CHECK(mivoxm_render_s16(p, s16, 1000) == 1000); /* the mute ramps down within a tick */
    CHECK(mivoxm_render_s16(p, s16, 1000) == 1000);
    int silent = 1;
    for (int i = 0; i < 2 * 1000; ++i)
        silent &= s16[i] == 0;
    CHECK(silent);
    CHECK(mivoxm_get_channel_level(p, 0) == 0);
    /* A channel index equal to the count is one past the last, so the error code comes back in
       place of a level. */
    CHECK(mivoxm_get_channel_level(p, info.channels) == MIVOXM_E_INVALID_ARGUMENT);

    /* Seek by time: the frames a straight play gives from there. */
    CHECK(mivoxm_rewind(q) == MIVOXM_OK && mivoxm_get_position_seconds(q) == 0.0);
    int16_t straight[2 * 1000], sought[2 * 1000];
    /* The first 1000 frames go into s16 and are skipped, so straight holds frames 1000 to 1999. A
       seek to 1000/44100 s must report that exact position and render the same bytes. */
    CHECK(mivoxm_render_s16(q, s16, 1000) == 1000 && mivoxm_render_s16(q, straight, 1000) == 1000);
    CHECK(mivoxm_seek_seconds(q, 1000.0 / 44100) == MIVOXM_OK && mivoxm_get_position_seconds(q) == 1000.0 / 44100);
    CHECK(mivoxm_render_s16(q, sought, 1000) == 1000 && memcmp(straight, sought, sizeof sought) == 0);
    CHECK(mivoxm_seek_seconds(q, -1.0) == MIVOXM_E_INVALID_ARGUMENT);

    mivoxm_destroy(q);
    mivoxm_destroy(p);
    free(file);
    if (failures == 0)
        printf("every 1.1 call answered as expected\n");
    return failures == 0 ? 0 : 1;
}
