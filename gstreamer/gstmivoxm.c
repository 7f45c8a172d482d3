/* mivoxmdec: a GStreamer element that plays MOD, XM, S3M and IT modules with MivoXM.
 *
 * It takes the whole file from upstream (pulling it at once where upstream allows, as filesrc
 * does, or collecting the buffers pushed to it until their end), loads it, and announces
 * interleaved stereo in signed 16-bit or 32-bit float samples at the rate downstream asks for
 * (44100 Hz where it leaves the choice); it sends the title and the duration as tags, answers
 * the duration, position and seeking queries, and seeks in time exactly (the samples after a
 * seek to t are those a play from the start gives from frame round(t x rate) on). The 16-bit
 * output is byte for byte what `mivoxm render` writes with the same rate and interpolation.
 * A typefinder of its own (from mivoxm_probe) names the four formats audio/x-mod where no other
 * one does, so decodebin, playbin and gst-play-1.0 find the element.
 *
 * Only the library's public C interface is used: include/mivoxm/mivoxm.h. */
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <mivoxm/mivoxm.h>

#include <string.h>

GST_DEBUG_CATEGORY_STATIC(mivoxmdec_debug);
#define GST_CAT_DEFAULT mivoxmdec_debug

/* The library refuses larger files: a module holds at most 160 MiB. */
#define MIVOXMDEC_MAX_FILE (160u * 1024u * 1024u)
#define MIVOXMDEC_BLOCK_FRAMES 1024
#define MIVOXMDEC_DEFAULT_RATE 44100

typedef struct _GstMivoxmDec {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    GstPad* taskpad; /* the pad whose task renders: the sink pad when pulling, else the source pad */
    gboolean pulling;
    GByteArray* data; /* the file, until it is loaded */
    mivoxm_player* player;
    gint interpolation; /* property */
    gboolean floats;
    gint rate;
    guint64 frame; /* the next frame to render, counted from the song's start */
    gint64 end_frame; /* the song's length in frames, -1 when it does not end */
    GstSegment segment;
    gboolean send_segment;
    gboolean past_end; /* a seek to the song's end or past it: the stream ends after its segment */
    GstTagList* tags; /* sent after the first segment */
} GstMivoxmDec;

typedef struct _GstMivoxmDecClass {
    GstElementClass parent_class;
} GstMivoxmDecClass;

GType gst_mivoxm_dec_get_type(void);
#define GST_TYPE_MIVOXM_DEC (gst_mivoxm_dec_get_type())
#define GST_MIVOXM_DEC(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), GST_TYPE_MIVOXM_DEC, GstMivoxmDec))
G_DEFINE_TYPE(GstMivoxmDec, gst_mivoxm_dec, GST_TYPE_ELEMENT)

enum { PROP_0, PROP_INTERPOLATION };

#define GST_TYPE_MIVOXM_INTERPOLATION (gst_mivoxm_interpolation_get_type())
static GType gst_mivoxm_interpolation_get_type(void)
{
    static GType type = 0;
    static const GEnumValue values[] = {
        {MIVOXM_INTERPOLATION_NONE, "None (nearest sample)", "none"},
        {MIVOXM_INTERPOLATION_LINEAR, "Linear", "linear"},
        {MIVOXM_INTERPOLATION_CUBIC, "Cubic spline", "cubic"},
        {MIVOXM_INTERPOLATION_SINC, "Windowed sinc", "sinc"},
        {0, NULL, NULL},
    };
    if (g_once_init_enter(&type))
        g_once_init_leave(&type, g_enum_register_static("GstMivoxmInterpolation", values));
    return type;
}

#define MIVOXMDEC_CAPS "audio/x-mod"
static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS(MIVOXMDEC_CAPS));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) { " GST_AUDIO_NE(S16) ", " GST_AUDIO_NE(F32) " }, "
                    "layout = (string) interleaved, rate = (int) [ 8000, 192000 ], channels = (int) 2"));

static GstClockTime frames_to_time(const GstMivoxmDec* self, guint64 frames)
{
    return gst_util_uint64_scale_int(frames, GST_SECOND, self->rate);
}

/* Drops the player and the file: back to what a new stream starts from. */
static void reset(GstMivoxmDec* self)
{
    mivoxm_destroy(self->player);
    self->player = NULL;
    if (self->data)
        g_byte_array_unref(self->data);
    self->data = g_byte_array_new();
    if (self->tags)
        gst_tag_list_unref(self->tags);
    self->tags = NULL;
    self->frame = 0;
    self->end_frame = -1;
    self->rate = MIVOXMDEC_DEFAULT_RATE;
    gst_segment_init(&self->segment, GST_FORMAT_TIME);
    self->send_segment = TRUE;
    self->past_end = FALSE;
}

/* Settles the output format with downstream: S16 or F32, the rate it asks for. */
static gboolean negotiate(GstMivoxmDec* self)
{
    GstCaps* caps = gst_pad_get_allowed_caps(self->srcpad);
    if (!caps)
        caps = gst_pad_get_pad_template_caps(self->srcpad);
    if (gst_caps_is_empty(caps)) {
        gst_caps_unref(caps);
        return FALSE;
    }
    caps = gst_caps_truncate(caps);
    caps = gst_caps_make_writable(caps);
    GstStructure* s = gst_caps_get_structure(caps, 0);
    gst_structure_fixate_field_nearest_int(s, "rate", MIVOXMDEC_DEFAULT_RATE);
    gst_structure_fixate_field_string(s, "format", GST_AUDIO_NE(S16));
    caps = gst_caps_fixate(caps);
    s = gst_caps_get_structure(caps, 0);
    const gchar* format = gst_structure_get_string(s, "format");
    gint rate = 0;
    if (!format || !gst_structure_get_int(s, "rate", &rate)) {
        gst_caps_unref(caps);
        return FALSE;
    }
    self->floats = strcmp(format, GST_AUDIO_NE(F32)) == 0;
    self->rate = rate;
    GST_INFO_OBJECT(self, "output %" GST_PTR_FORMAT, caps);
    gchar* stream_id = gst_pad_create_stream_id(self->srcpad, GST_ELEMENT(self), NULL);
    gst_pad_push_event(self->srcpad, gst_event_new_stream_start(stream_id));
    g_free(stream_id);
    const gboolean ok = gst_pad_push_event(self->srcpad, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    return ok;
}

/* Reads the whole file from upstream in pull mode. */
static GstFlowReturn pull_file(GstMivoxmDec* self)
{
    gint64 size = 0;
    if (!gst_pad_peer_query_duration(self->sinkpad, GST_FORMAT_BYTES, &size) || size <= 0) {
        GST_ELEMENT_ERROR(self, STREAM, DECODE, ("Cannot tell the module file's size."), (NULL));
        return GST_FLOW_ERROR;
    }
    if ((guint64)size > MIVOXMDEC_MAX_FILE) {
        GST_ELEMENT_ERROR(self, STREAM, DECODE, ("The file is too large to be a module."),
                          ("%" G_GINT64_FORMAT " bytes", size));
        return GST_FLOW_ERROR;
    }
    GstBuffer* buffer = NULL;
    const GstFlowReturn ret = gst_pad_pull_range(self->sinkpad, 0, (guint)size, &buffer);
    if (ret != GST_FLOW_OK)
        return ret;
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        g_byte_array_append(self->data, map.data, (guint)map.size);
        gst_buffer_unmap(buffer, &map);
    }
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
}

/* Makes the player for the negotiated format and loads the file; the tags wait for the
 * segment. */
static gboolean load(GstMivoxmDec* self)
{
    if (!negotiate(self)) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, (NULL), ("downstream takes no S16 or F32 stereo"));
        return FALSE;
    }
    int error = MIVOXM_OK;
    self->player = mivoxm_create2(self->rate, 2, &error);
    if (self->player)
        error = mivoxm_load_memory(self->player, self->data->data, self->data->len);
    if (error == MIVOXM_OK)
        error = mivoxm_set_interpolation(self->player, self->interpolation);
    g_byte_array_set_size(self->data, 0);
    if (error != MIVOXM_OK) {
        GST_ELEMENT_ERROR(self, STREAM, DECODE, ("Could not play this module."), ("%s", mivoxm_error_string(error)));
        return FALSE;
    }
    const double seconds = mivoxm_get_duration(self->player);
    self->end_frame = seconds > 0 ? (gint64)(seconds * self->rate + 0.5) : -1;
    if (self->end_frame >= 0)
        self->segment.duration = frames_to_time(self, (guint64)self->end_frame);

    mivoxm_module_info info;
    self->tags = gst_tag_list_new_empty();
    if (mivoxm_get_module_info(self->player, &info) == MIVOXM_OK) {
        if (info.title && info.title[0])
            gst_tag_list_add(self->tags, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, info.title, NULL);
        gchar* codec = g_strdup_printf("%s module", info.format);
        gst_tag_list_add(self->tags, GST_TAG_MERGE_REPLACE, GST_TAG_AUDIO_CODEC, codec, NULL);
        g_free(codec);
    }
    if (self->end_frame >= 0)
        gst_tag_list_add(self->tags, GST_TAG_MERGE_REPLACE, GST_TAG_DURATION,
                         frames_to_time(self, (guint64)self->end_frame), NULL);
    gst_element_post_message(GST_ELEMENT(self), gst_message_new_duration_changed(GST_OBJECT(self)));
    return TRUE;
}

/* After an error of the element's own (already posted): the task stops; the application,
 * told by the error, takes the pipeline down. No EOS, which would preroll the sink. */
static void stop_on_error(GstMivoxmDec* self)
{
    GST_DEBUG_OBJECT(self, "stopping after an error");
    gst_pad_pause_task(self->taskpad);
}

static void pause_on(GstMivoxmDec* self, GstFlowReturn ret)
{
    GST_DEBUG_OBJECT(self, "pausing: %s", gst_flow_get_name(ret));
    gst_pad_pause_task(self->taskpad);
    if (ret == GST_FLOW_EOS) {
        gst_pad_push_event(self->srcpad, gst_event_new_eos());
    } else if (ret == GST_FLOW_NOT_LINKED || ret < GST_FLOW_EOS) {
        GST_ELEMENT_FLOW_ERROR(self, ret);
        gst_pad_push_event(self->srcpad, gst_event_new_eos());
    }
}

/* The task: load once, then render a block and push it, until the song or the segment ends. */
static void render_loop(GstPad* pad)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(GST_PAD_PARENT(pad));
    if (!self->player) {
        if (self->pulling) {
            const GstFlowReturn ret = pull_file(self);
            if (ret == GST_FLOW_ERROR) {
                stop_on_error(self);
                return;
            }
            if (ret != GST_FLOW_OK) {
                pause_on(self, ret);
                return;
            }
        }
        if (!load(self)) {
            stop_on_error(self);
            return;
        }
    }
    if (self->send_segment) {
        self->send_segment = FALSE;
        gst_pad_push_event(self->srcpad, gst_event_new_segment(&self->segment));
        if (self->tags) {
            gst_pad_push_event(self->srcpad, gst_event_new_tag(self->tags));
            self->tags = NULL; /* the event took it */
        }
    }
    if (self->past_end) {
        pause_on(self, GST_FLOW_EOS);
        return;
    }

    guint64 frames = MIVOXMDEC_BLOCK_FRAMES;
    if (GST_CLOCK_TIME_IS_VALID(self->segment.stop)) {
        const guint64 stop = gst_util_uint64_scale_int_ceil(self->segment.stop, self->rate, GST_SECOND);
        frames = stop > self->frame ? MIN(frames, stop - self->frame) : 0;
    }
    const gsize frame_bytes = self->floats ? 2 * sizeof(float) : 2 * sizeof(int16_t);
    GstBuffer* buffer = gst_buffer_new_allocate(NULL, frames * frame_bytes, NULL);
    GstMapInfo map;
    size_t rendered = 0;
    if (frames > 0 && gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        rendered = self->floats ? mivoxm_render_float(self->player, (float*)map.data, frames)
                                : mivoxm_render_s16(self->player, (int16_t*)map.data, frames);
        gst_buffer_unmap(buffer, &map);
    }
    if (rendered == 0) {
        gst_buffer_unref(buffer);
        pause_on(self, GST_FLOW_EOS);
        return;
    }
    gst_buffer_set_size(buffer, rendered * frame_bytes);
    GST_BUFFER_OFFSET(buffer) = self->frame;
    GST_BUFFER_OFFSET_END(buffer) = self->frame + rendered;
    GST_BUFFER_PTS(buffer) = frames_to_time(self, self->frame);
    GST_BUFFER_DURATION(buffer) = frames_to_time(self, self->frame + rendered) - GST_BUFFER_PTS(buffer);
    if (self->frame == 0 || self->segment.position == self->segment.start)
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
    self->frame += rendered;
    self->segment.position = frames_to_time(self, self->frame);
    const GstFlowReturn ret = gst_pad_push(self->srcpad, buffer);
    if (ret != GST_FLOW_OK)
        pause_on(self, ret);
}

/* A seek in time: to the frame nearest the asked time, exactly as a play from the start. */
static gboolean do_seek(GstMivoxmDec* self, GstEvent* event)
{
    gdouble rate;
    GstFormat format;
    GstSeekFlags flags;
    GstSeekType start_type, stop_type;
    gint64 start, stop;
    gst_event_parse_seek(event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
    if (format != GST_FORMAT_TIME || rate != 1.0 || !self->player) {
        GST_DEBUG_OBJECT(self, "refusing a seek: only in time, forwards at rate 1, once loaded");
        return FALSE;
    }
    const gboolean flush = (flags & GST_SEEK_FLAG_FLUSH) != 0;
    if (flush)
        gst_pad_push_event(self->srcpad, gst_event_new_flush_start());
    else
        gst_pad_pause_task(self->taskpad);
    GST_PAD_STREAM_LOCK(self->taskpad);

    GstSegment segment = self->segment;
    gboolean update = FALSE;
    gst_segment_do_seek(&segment, rate, format, flags, start_type, (guint64)start, stop_type, (guint64)stop, &update);
    guint64 frame = gst_util_uint64_scale_int_round(segment.position, self->rate, GST_SECOND);
    if (self->end_frame >= 0 && frame > (guint64)self->end_frame)
        frame = (guint64)self->end_frame;
    const gboolean at_end = self->end_frame >= 0 && frame == (guint64)self->end_frame;
    if (!at_end && mivoxm_seek_seconds(self->player, (double)frame / self->rate) != MIVOXM_OK)
        GST_WARNING_OBJECT(self, "the seek to frame %" G_GUINT64_FORMAT " failed", frame);
    self->frame = frame;
    /* The segment starts at the frame's own time, which the first buffer carries. */
    segment.start = segment.position = segment.time = frames_to_time(self, frame);
    self->segment = segment;
    self->send_segment = TRUE;

    self->past_end = at_end; /* the task sends the segment, then the end */

    if (flush)
        gst_pad_push_event(self->srcpad, gst_event_new_flush_stop(TRUE));
    /* The task pushes, never this thread (the application's, holding the pipeline's state lock). */
    gst_pad_start_task(self->taskpad, (GstTaskFunction)render_loop, self->taskpad, NULL);
    GST_PAD_STREAM_UNLOCK(self->taskpad);
    return TRUE;
}

static gboolean src_event(GstPad* pad, GstObject* parent, GstEvent* event)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(parent);
    if (GST_EVENT_TYPE(event) == GST_EVENT_SEEK) {
        const gboolean ok = do_seek(self, event);
        gst_event_unref(event);
        return ok;
    }
    /* Nothing upstream answers for the sound: other events end here. */
    if (GST_EVENT_TYPE(event) == GST_EVENT_QOS || GST_EVENT_TYPE(event) == GST_EVENT_NAVIGATION ||
        GST_EVENT_TYPE(event) == GST_EVENT_LATENCY || GST_EVENT_TYPE(event) == GST_EVENT_RECONFIGURE) {
        gst_event_unref(event);
        return TRUE;
    }
    return gst_pad_event_default(pad, parent, event);
}

static gboolean src_query(GstPad* pad, GstObject* parent, GstQuery* query)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(parent);
    GstFormat format;
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_DURATION:
        gst_query_parse_duration(query, &format, NULL);
        if (format != GST_FORMAT_TIME || !self->player || self->end_frame < 0)
            return FALSE;
        gst_query_set_duration(query, GST_FORMAT_TIME, (gint64)frames_to_time(self, (guint64)self->end_frame));
        return TRUE;
    case GST_QUERY_POSITION:
        gst_query_parse_position(query, &format, NULL);
        if (format != GST_FORMAT_TIME || !self->player)
            return FALSE;
        gst_query_set_position(query, GST_FORMAT_TIME, (gint64)frames_to_time(self, self->frame));
        return TRUE;
    case GST_QUERY_SEEKING:
        gst_query_parse_seeking(query, &format, NULL, NULL, NULL);
        if (format != GST_FORMAT_TIME)
            return FALSE;
        gst_query_set_seeking(query, GST_FORMAT_TIME, self->player != NULL, 0,
                              self->player && self->end_frame >= 0
                                  ? (gint64)frames_to_time(self, (guint64)self->end_frame)
                                  : -1);
        return TRUE;
    default:
        return gst_pad_query_default(pad, parent, query);
    }
}

/* Push mode: the file comes in buffers; the song starts at their end. */
static GstFlowReturn sink_chain(GstPad* pad, GstObject* parent, GstBuffer* buffer)
{
    (void)pad;
    GstMivoxmDec* self = GST_MIVOXM_DEC(parent);
    GstMapInfo map;
    GstFlowReturn ret = GST_FLOW_OK;
    if (self->player) {
        ret = GST_FLOW_EOS; /* one module a stream */
    } else if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        if (self->data->len + map.size > MIVOXMDEC_MAX_FILE) {
            GST_ELEMENT_ERROR(self, STREAM, DECODE, ("The file is too large to be a module."), (NULL));
            ret = GST_FLOW_ERROR;
        } else {
            g_byte_array_append(self->data, map.data, (guint)map.size);
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_buffer_unref(buffer);
    return ret;
}

static gboolean sink_event(GstPad* pad, GstObject* parent, GstEvent* event)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(parent);
    switch (GST_EVENT_TYPE(event)) {
    case GST_EVENT_EOS:
        gst_event_unref(event);
        if (!self->player && self->data->len > 0)
            return gst_pad_start_task(self->srcpad, (GstTaskFunction)render_loop, self->srcpad, NULL);
        if (!self->player)
            GST_ELEMENT_ERROR(self, STREAM, DECODE, ("No module came."), (NULL));
        return TRUE;
    case GST_EVENT_STREAM_START:
    case GST_EVENT_CAPS:
    case GST_EVENT_SEGMENT:
    case GST_EVENT_TAG:
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_FLUSH_STOP:
        /* The element makes its own stream; the file's events stay here. */
        gst_event_unref(event);
        return TRUE;
    default:
        return gst_pad_event_default(pad, parent, event);
    }
}

/* Pull the file where upstream allows (filesrc does), else take what is pushed. */
static gboolean sink_activate(GstPad* pad, GstObject* parent)
{
    (void)parent;
    GstQuery* query = gst_query_new_scheduling();
    gboolean pull = FALSE;
    if (gst_pad_peer_query(pad, query))
        pull = gst_query_has_scheduling_mode_with_flags(query, GST_PAD_MODE_PULL, GST_SCHEDULING_FLAG_SEEKABLE);
    gst_query_unref(query);
    if (pull && gst_pad_activate_mode(pad, GST_PAD_MODE_PULL, TRUE))
        return TRUE;
    return gst_pad_activate_mode(pad, GST_PAD_MODE_PUSH, TRUE);
}

static gboolean sink_activate_mode(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(parent);
    if (mode == GST_PAD_MODE_PULL) {
        if (!active)
            return gst_pad_stop_task(pad);
        self->pulling = TRUE;
        self->taskpad = pad;
        return gst_pad_start_task(pad, (GstTaskFunction)render_loop, pad, NULL);
    }
    if (mode == GST_PAD_MODE_PUSH) {
        if (active) {
            self->pulling = FALSE;
            self->taskpad = self->srcpad;
        }
        return TRUE;
    }
    return FALSE;
}

static gboolean src_activate_mode(GstPad* pad, GstObject* parent, GstPadMode mode, gboolean active)
{
    (void)parent;
    if (mode == GST_PAD_MODE_PUSH && !active)
        return gst_pad_stop_task(pad);
    return TRUE;
}

static GstStateChangeReturn change_state(GstElement* element, GstStateChange transition)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(element);
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED)
        reset(self);
    const GstStateChangeReturn ret = GST_ELEMENT_CLASS(gst_mivoxm_dec_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
        reset(self);
    return ret;
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(object);
    if (id == PROP_INTERPOLATION) {
        GST_OBJECT_LOCK(self);
        self->interpolation = g_value_get_enum(value);
        GST_OBJECT_UNLOCK(self);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(object);
    if (id == PROP_INTERPOLATION)
        g_value_set_enum(value, self->interpolation);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

static void finalize(GObject* object)
{
    GstMivoxmDec* self = GST_MIVOXM_DEC(object);
    mivoxm_destroy(self->player);
    if (self->data)
        g_byte_array_unref(self->data);
    if (self->tags)
        gst_tag_list_unref(self->tags);
    G_OBJECT_CLASS(gst_mivoxm_dec_parent_class)->finalize(object);
}

static void gst_mivoxm_dec_class_init(GstMivoxmDecClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    object_class->set_property = set_property;
    object_class->get_property = get_property;
    object_class->finalize = finalize;
    g_object_class_install_property(
        object_class, PROP_INTERPOLATION,
        g_param_spec_enum("interpolation", "Interpolation", "How samples are read between their stored values",
                          GST_TYPE_MIVOXM_INTERPOLATION, MIVOXM_INTERPOLATION_SINC,
                          G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY));
    element_class->change_state = change_state;
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "MivoXM module decoder", "Codec/Decoder/Audio",
                                          "Plays MOD, XM, S3M and IT modules with the MivoXM engine",
                                          "The Zorvik developers");
}

static void gst_mivoxm_dec_init(GstMivoxmDec* self)
{
    self->interpolation = MIVOXM_INTERPOLATION_SINC;
    self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
    gst_pad_set_activate_function(self->sinkpad, sink_activate);
    gst_pad_set_activatemode_function(self->sinkpad, sink_activate_mode);
    gst_pad_set_chain_function(self->sinkpad, sink_chain);
    gst_pad_set_event_function(self->sinkpad, sink_event);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);
    self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
    gst_pad_set_activatemode_function(self->srcpad, src_activate_mode);
    gst_pad_set_event_function(self->srcpad, src_event);
    gst_pad_set_query_function(self->srcpad, src_query);
    gst_pad_use_fixed_caps(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
    self->taskpad = self->srcpad;
    reset(self);
}

/* Names the four formats audio/x-mod from their headers (mivoxm_probe). */
static void typefind(GstTypeFind* find, gpointer data)
{
    (void)data;
    static const guint64 sizes[] = {65536, 4096, 1084};
    const guint64 length = gst_type_find_get_length(find);
    for (size_t i = 0; i < G_N_ELEMENTS(sizes); ++i) {
        const guint64 size = length > 0 ? MIN(length, sizes[i]) : sizes[i];
        const guint8* bytes = gst_type_find_peek(find, 0, (guint)size);
        if (!bytes)
            continue;
        static const char* const names[] = {NULL, "mod", "xm", "s3m", "it"};
        const int format = mivoxm_probe(bytes, (size_t)size);
        if (format > MIVOXM_FORMAT_NONE && format <= MIVOXM_FORMAT_IT) {
            gst_type_find_suggest_simple(find, GST_TYPE_FIND_LIKELY, "audio/x-mod", "type", G_TYPE_STRING,
                                         names[format], NULL);
        }
        return;
    }
}

static gboolean plugin_init(GstPlugin* plugin)
{
    GST_DEBUG_CATEGORY_INIT(mivoxmdec_debug, "mivoxmdec", 0, "MivoXM module decoder");
    return gst_element_register(plugin, "mivoxmdec", GST_RANK_PRIMARY, GST_TYPE_MIVOXM_DEC) &&
           gst_type_find_register(plugin, "mivoxm-module", GST_RANK_MARGINAL, typefind, "mod,xm,s3m,it",
                                  gst_caps_new_empty_simple("audio/x-mod"), NULL, NULL);
}

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, mivoxm, "MOD, XM, S3M and IT modules played by MivoXM",
                  plugin_init, VERSION, "Proprietary", GST_PACKAGE_NAME, GST_PACKAGE_ORIGIN)
