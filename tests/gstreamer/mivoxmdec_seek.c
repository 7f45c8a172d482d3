/* mivoxmdec as an application drives it: a pipeline filesrc ! mivoxmdec ! appsink, checked
 * against the library rendering the same module itself.
 *   - S16 at 48000 Hz: the duration query and the title and duration tags; seeks in time
 *     (forwards, backwards, to the start, a seek while playing) each give the frames a render
 *     from the start gives from frame round(t x rate) on, stamped with that frame's time;
 *     a seek to the end ends the stream.
 *   - F32 at 22050 Hz: the whole song equals mivoxm_render_float's, bit for bit.
 *   - A file that is no module, pulled or pushed (through a queue), and an empty file: an error
 *     message, and the pipeline goes down to NULL (gst-launch-1.0 is not used for these: it
 *     sometimes hangs on an error while prerolling, with Debian's own demuxers too).
 * Usage: mivoxmdec_seek MODULE NOT_A_MODULE EMPTY_FILE (GST_PLUGIN_PATH names the element's folder) */
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <mivoxm/mivoxm.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each failed CHECK is counted here and the run goes on, so one run reports every mismatch; main
   returns 1 when the count is not zero. */
static int failures = 0;
/* The do/while (0) makes the macro a single statement, so it can follow an if without braces; the
   printed line is that of the failing check. */
#define CHECK(cond, ...)                                                                                         \
    do {                                                                                                         \
        if (!(cond)) {                                                                                           \
            fprintf(stderr, "FAIL (line %d): ", __LINE__);                                                      \
            fprintf(stderr, __VA_ARGS__);                                                                        \
            fprintf(stderr, "\n");                                                                               \
            ++failures;                                                                                          \
        }                                                                                                        \
    } while (0)

/* Interleaved stereo frames: bytes holds frames × 4 bytes for S16 or frames × 8 for F32, and the
   caller frees it. */
typedef struct {
    unsigned char* bytes;
    size_t frames;
} Song;

/* The whole song rendered by the library: 2 channels, S16 or F32. */
static Song reference(const char* path, int rate, int floats, double* duration, char* title, size_t title_size)
{
    Song song = {NULL, 0};
    int error = 0;
    /* A player that cannot be made or cannot load the module ends the program, since every later
       check compares against this render. */
    mivoxm_player* player = mivoxm_create2(rate, 2, &error);
    if (!player || mivoxm_load_file(player, path) != MIVOXM_OK) {
        fprintf(stderr, "cannot load %s\n", path);
        exit(1);
    }
    *duration = mivoxm_get_duration(player);
    mivoxm_module_info info;
    mivoxm_get_module_info(player, &info);
    /* The "%s" format cuts a long title to title_size - 1 characters and always terminates it. */
    snprintf(title, title_size, "%s", info.title);
    const size_t frame_bytes = floats ? 2 * sizeof(float) : 2 * sizeof(int16_t);
    size_t capacity = 0;
    for (;;) {
        /* Room for 4096 more frames is made before each render call: capacity goes from 0 to 65536
           frames, and once more than 61440 frames are held, to 196608. */
        if (song.frames + 4096 > capacity) {
            capacity = capacity * 2 + 65536;
            song.bytes = realloc(song.bytes, capacity * frame_bytes);
        }
        void* out = song.bytes + song.frames * frame_bytes;
        /* At most 4096 frames a call; a call that gives 0 frames marks the end of the song and
           stops the loop. */
        const size_t n = floats ? mivoxm_render_float(player, out, 4096) : mivoxm_render_s16(player, out, 4096);
        if (n == 0)
            break;
        song.frames += n;
    }
    mivoxm_destroy(player);
    return song;
}

static GstElement* pipeline_for(const char* path, const char* caps, GstAppSink** sink)
{
    gchar* quoted = g_strescape(path, NULL);
    /* The path is escaped with g_strescape so that quotes or backslashes in it cannot break the
       description. The caps filter fixes format, rate and channels; sync=false hands buffers over
       as fast as they are decoded, and max-buffers=8 bounds what the sink queues. */
    gchar* description = g_strdup_printf(
        "filesrc location=\"%s\" ! mivoxmdec ! %s ! appsink name=sink sync=false max-buffers=8", quoted, caps);
    GError* error = NULL;
    GstElement* pipeline = gst_parse_launch(description, &error);
    if (!pipeline) {
        fprintf(stderr, "pipeline: %s\n", error->message);
        exit(1);
    }
    g_free(description);
    g_free(quoted);
    *sink = GST_APP_SINK(gst_bin_get_by_name(GST_BIN(pipeline), "sink"));
    return pipeline;
}

static void set_state(GstElement* pipeline, GstState state)
{
    gst_element_set_state(pipeline, state);
    /* Waits up to 10 s for the change to finish; any result other than SUCCESS, including a change
       still pending, ends the program. */
    if (gst_element_get_state(pipeline, NULL, NULL, 10 * GST_SECOND) != GST_STATE_CHANGE_SUCCESS) {
        fprintf(stderr, "the pipeline did not reach %s\n", gst_element_state_get_name(state));
        exit(1);
    }
}

/* Pulls samples until `frames` frames have come after `start` (or the stream ends) and
 * compares them with the song from `start` on; the first must carry start's time. */
static void expect_from(GstAppSink* sink, const Song* song, int rate, size_t start, size_t frames, const char* what)
{
    /* Four bytes a frame, stereo S16: this is only used on the S16 song. */
    const size_t frame_bytes = 4;
    size_t got = 0;
    int first = 1;
    /* Whole buffers are pulled, so got can end past frames; the last buffer is compared in full. */
    while (got < frames) {
        GstSample* sample = gst_app_sink_try_pull_sample(sink, 10 * GST_SECOND);
        /* No sample means the stream ended or 10 s passed; that passes only when it stopped
           exactly at the song's last frame. */
        if (!sample) {
            CHECK(start + got == song->frames, "%s: the stream ended at frame %zu, the song at %zu", what,
                  start + got, song->frames);
            return;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (first) {
            /* The expected time is start × GST_SECOND / rate, rounded down: frame 24000 at 48000
               Hz must carry 0.5 s. */
            const GstClockTime expected = gst_util_uint64_scale_int(start, GST_SECOND, rate);
            CHECK(GST_BUFFER_PTS(buffer) == expected, "%s: first buffer at %" GST_TIME_FORMAT ", not %" GST_TIME_FORMAT,
                  what, GST_TIME_ARGS(GST_BUFFER_PTS(buffer)), GST_TIME_ARGS(expected));
            /* The buffer offset must be the frame number itself. */
            CHECK(GST_BUFFER_OFFSET(buffer) == start, "%s: first buffer's offset %" G_GUINT64_FORMAT ", not %zu", what,
                  GST_BUFFER_OFFSET(buffer), start);
            first = 0;
        }
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        const size_t n = map.size / frame_bytes;
        const size_t at = start + got;
        /* Frames past the end count as a failure, but pulling goes on so that the count of frames
           still adds up. */
        if (at + n > song->frames) {
            CHECK(0, "%s: %zu frames past the song's end", what, at + n - song->frames);
        } else if (memcmp(map.data, song->bytes + at * frame_bytes, n * frame_bytes) != 0) {
            CHECK(0, "%s: frames %zu..%zu differ from the library's render", what, at, at + n);
            gst_buffer_unmap(buffer, &map);
            gst_sample_unref(sample);
            return;
        }
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        got += n;
    }
}

static void seek_and_expect(GstElement* pipeline, GstAppSink* sink, const Song* song, int rate, double seconds)
{
    char what[64];
    snprintf(what, sizeof what, "seek to %.4f s", seconds);
    /* Seconds are turned into nanoseconds, rounded to the nearest. */
    const gint64 target = (gint64)llround(seconds * GST_SECOND);
    /* FLUSH drops what is queued, so the next sample pulled is the first after the seek; ACCURATE
       asks for the exact position. */
    CHECK(gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE, target),
          "%s: refused", what);
    /* The frame is target × rate / GST_SECOND, rounded: 0.5 + 1/3 s gives 833333333 ns, then
       39999.99998, then frame 40000, whose time rounded down is 833333333 ns again. */
    const size_t frame = (size_t)gst_util_uint64_scale_int_round((guint64)target, rate, GST_SECOND);
    /* A quarter second is compared: 12000 frames at 48000 Hz. */
    expect_from(sink, song, rate, frame, (size_t)rate / 4, what);
}

static void check_tags(GstElement* pipeline, const char* title, double duration)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    int found_title = 0, found_duration = 0;
    GstMessage* message;
    /* Only tag messages already on the bus are taken, without waiting; main calls this after half
       a second has been pulled. */
    while ((message = gst_bus_pop_filtered(bus, GST_MESSAGE_TAG)) != NULL) {
        GstTagList* tags = NULL;
        gst_message_parse_tag(message, &tags);
        gchar* value = NULL;
        if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &value)) {
            CHECK(strcmp(value, title) == 0, "title tag '%s', not '%s'", value, title);
            found_title = 1;
            g_free(value);
        }
        guint64 length = 0;
        if (gst_tag_list_get_uint64(tags, GST_TAG_DURATION, &length)) {
            /* The duration tag may differ from the library's duration by less than a millisecond. */
            CHECK(fabs((double)length / GST_SECOND - duration) < 0.001, "duration tag %" GST_TIME_FORMAT ", not %.3f s",
                  GST_TIME_ARGS(length), duration);
            found_duration = 1;
        }
        gst_tag_list_unref(tags);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    /* A module with an empty title need not post a title tag. */
    CHECK(found_title || title[0] == '\0', "no title tag");
    CHECK(found_duration, "no duration tag");
}

/* The pipeline posts an error while prerolling and then goes down to NULL. */
static void expect_refused(const char* path, const char* between, const char* message)
{
    gchar* quoted = g_strescape(path, NULL);
    /* between can put elements such as a queue between filesrc and the decoder, so the decoder is
       pushed to instead of pulling. */
    gchar* description = g_strdup_printf("filesrc location=\"%s\" %s ! mivoxmdec ! fakesink", quoted, between);
    GstElement* pipeline = gst_parse_launch(description, NULL);
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstBus* bus = gst_element_get_bus(pipeline);
    /* Waits for whichever comes first: an error, the end of prerolling or the end of the stream;
       only an error passes. */
    GstMessage* reply = gst_bus_timed_pop_filtered(bus, 10 * GST_SECOND,
                                                   GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_EOS);
    CHECK(reply && GST_MESSAGE_TYPE(reply) == GST_MESSAGE_ERROR, "%s: no error", description);
    if (reply && GST_MESSAGE_TYPE(reply) == GST_MESSAGE_ERROR) {
        GError* error = NULL;
        gst_message_parse_error(reply, &error, NULL);
        /* The expected text only has to appear somewhere in the error message. */
        CHECK(strstr(error->message, message) != NULL, "%s: error '%s', not '%s'", description, error->message, message);
        g_error_free(error);
    }
    if (reply)
        gst_message_unref(reply);
    /* Going down to NULL must finish at once with SUCCESS, not stay pending. */
    CHECK(gst_element_set_state(pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_SUCCESS, "%s: did not stop", description);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    g_free(description);
    g_free(quoted);
}

int main(int argc, char** argv)
{
    /* gst_init runs before the count check, so GStreamer's own options are removed from argv
       first. */
    gst_init(&argc, &argv);
    if (argc != 4) {
        fprintf(stderr, "usage: %s MODULE NOT_A_MODULE EMPTY_FILE\n", argv[0]);
        return 2;
    }
    /* Five rounds of the four failing cases build and stop twenty pipelines, so a stop that fails
       only some of the time has several chances to show. */
    for (int i = 0; i < 5; ++i) {
        expect_refused(argv[2], "", "Could not play this module");
        expect_refused(argv[2], "! queue", "Could not play this module");
        expect_refused(argv[3], "! queue", "No module came");
        expect_refused(argv[3], "", "module file's size");
    }
    const char* path = argv[1];
    char title[256];
    double duration = 0;

    /* S16 at 48000 Hz: tags, duration, seeks. */
    const int rate = 48000;
    Song song = reference(path, rate, 0, &duration, title, sizeof title);
    /* With at least 2 s, the first seek lands at 1.2 s or later, so the seek to 0.8333 s that
       follows it is a real backward one. */
    if (duration < 2.0) {
        fprintf(stderr, "%s: a song of at least 2 s is needed (%.2f s)\n", path, duration);
        return 2;
    }
    GstAppSink* sink;
    GstElement* pipeline = pipeline_for(path, "audio/x-raw,format=S16LE,rate=48000,channels=2", &sink);
    /* Prerolling in PAUSED lets the duration and seeking queries be answered before any sample is
       pulled. */
    set_state(pipeline, GST_STATE_PAUSED);
    gint64 length = -1;
    CHECK(gst_element_query_duration(pipeline, GST_FORMAT_TIME, &length), "no duration answered");
    /* The allowed difference is GST_SECOND / rate, 20833 ns, one frame at 48000 Hz. */
    CHECK(llabs(length - (gint64)llround(duration * GST_SECOND)) <= GST_SECOND / rate,
          "duration %" GST_TIME_FORMAT ", the library says %.4f s", GST_TIME_ARGS(length), duration);
    GstQuery* seeking = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(pipeline, seeking))
        gst_query_parse_seeking(seeking, NULL, &seekable, NULL, NULL);
    gst_query_unref(seeking);
    CHECK(seekable, "not seekable in time");

    set_state(pipeline, GST_STATE_PLAYING);
    expect_from(sink, &song, rate, 0, (size_t)rate / 2, "from the start");
    check_tags(pipeline, title, duration);
    seek_and_expect(pipeline, sink, &song, rate, duration * 0.6);
    seek_and_expect(pipeline, sink, &song, rate, 0.5 + 1.0 / 3.0); /* backwards, between two frames */
    seek_and_expect(pipeline, sink, &song, rate, 0.0);
    /* 0.1 s is 4800 frames, fewer than the 12000 expected, so expect_from ends on its
       end-of-stream branch, which needs the stream to stop at exactly the song's last frame. */
    seek_and_expect(pipeline, sink, &song, rate, duration - 0.1); /* plays to the end */
    CHECK(gst_element_seek_simple(pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, (gint64)(duration * 2 * GST_SECOND)),
          "a seek past the end was refused");
    /* NULL alone could be a timeout; gst_app_sink_is_eos tells that the stream really ended. */
    CHECK(gst_app_sink_try_pull_sample(sink, 10 * GST_SECOND) == NULL && gst_app_sink_is_eos(sink),
          "a seek past the end gave samples or no end");
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    free(song.bytes);

    /* F32 at 22050 Hz: the whole song. */
    Song floats = reference(path, 22050, 1, &duration, title, sizeof title);
    pipeline = pipeline_for(path, "audio/x-raw,format=F32LE,rate=22050,channels=2", &sink);
    set_state(pipeline, GST_STATE_PLAYING);
    size_t at = 0;
    GstSample* sample;
    /* Pulling goes on until the end of the stream or 10 s without a sample; the count check after
       the loop tells a short stream apart. */
    while ((sample = gst_app_sink_try_pull_sample(sink, 10 * GST_SECOND)) != NULL) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        /* Eight bytes a frame: two 32-bit floats. */
        const size_t n = map.size / 8;
        /* memcmp compares the floats bit for bit, and the && skips it when the buffer would read
           past the reference. */
        CHECK(at + n <= floats.frames && memcmp(map.data, floats.bytes + at * 8, map.size) == 0,
              "F32: frames %zu..%zu differ from mivoxm_render_float's", at, at + n);
        at += n;
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    CHECK(at == floats.frames, "F32: %zu frames, the library renders %zu", at, floats.frames);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    free(floats.bytes);

    if (failures == 0)
        printf("mivoxmdec: tags, duration, seeks and F32 output as the library renders them\n");
    return failures == 0 ? 0 : 1;
}
