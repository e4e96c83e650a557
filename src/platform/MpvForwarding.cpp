// The libmpv functions the player calls, forwarded to the library opened at its first use (see
// LazyLibrary). A missing library reads as mpv_create() failing.
#include "platform/LazyLibrary.h"

#include <mpv/client.h>
#include <mpv/render.h>

namespace {

// constinit makes the compiler reject any constructor that would have to run at start-up, so this
// object is ready before dynamic initialisation begins and a forwarder may be called from another
// static object's constructor.
constinit pelko::LazyLibrary mpv(PELKO_SONAME_MPV);

// Defines a function under libmpv's own name and signature, so callers use the ordinary header.
// `params` and `args` bring their own parentheses: these keep the commas of a list inside one
// macro argument and turn `real args` into a call, so mpv_initialize returns `real(ctx)`.
// `fallback` is evaluated only when `real` is null.
#define FORWARD(result, name, params, args, fallback)                                             \
    result name params                                                                              \
    {                                                                                               \
        PELKO_LAZY_REAL(mpv, name);                                                                 \
        return real ? real args : fallback;                                                         \
    }
// A separate form for void functions, which have no value to fall back on: without the library the
// call simply does nothing.
#define FORWARD_VOID(name, params, args)                                                            \
    void name params                                                                                \
    {                                                                                               \
        PELKO_LAZY_REAL(mpv, name);                                                                 \
        if (real)                                                                                   \
            real args;                                                                              \
    }

// The fallback of mpv_wait_event(), whose callers read the event through the returned pointer, so
// null would not do. MPV_EVENT_NONE is also libmpv's answer when its queue is empty, so a loop
// that drains events stops at once. The object is shared by every such call and is not const only
// because the signature returns a plain pointer; nothing should write to it.
mpv_event noEvent{MPV_EVENT_NONE, 0, 0, nullptr};

} // namespace

extern "C" {

// The fallbacks follow libmpv's own conventions, so callers need no separate test for a missing
// library. The int functions give a negative error code, which an ordinary `< 0` check catches,
// and an update result of 0 has no flag set, so no frame is asked for. Each signature has to match
// the one in the mpv headers, since a C function cannot be overloaded.
FORWARD(mpv_handle *, mpv_create, (void), (), nullptr)
FORWARD(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_UNINITIALIZED)
FORWARD_VOID(mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
FORWARD(const char *, mpv_error_string, (int error), (error), "libmpv is not available")
FORWARD(int, mpv_set_option_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),
        MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply, const char **args), (ctx, reply, args),
        MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_get_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
        (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_set_property, (mpv_handle * ctx, const char *name, mpv_format format, void *data),
        (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_set_property_async,
        (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format, void *data),
        (ctx, reply, name, format, data), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_set_property_string, (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data),
        MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_observe_property, (mpv_handle * ctx, uint64_t reply, const char *name, mpv_format format),
        (ctx, reply, name, format), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_request_log_messages, (mpv_handle * ctx, const char *min_level), (ctx, min_level),
        MPV_ERROR_UNINITIALIZED)
FORWARD_VOID(mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void *d), void *d), (ctx, cb, d))
FORWARD(mpv_event *, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), &noEvent)

FORWARD(int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle *ctx, mpv_render_param *params),
        (res, ctx, params), MPV_ERROR_UNINITIALIZED)
FORWARD(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param *params), (ctx, params),
        MPV_ERROR_UNINITIALIZED)
FORWARD(uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx), 0)
FORWARD_VOID(mpv_render_context_set_update_callback,
             (mpv_render_context * ctx, mpv_render_update_fn callback, void *callbackContext),
             (ctx, callback, callbackContext))
FORWARD_VOID(mpv_render_context_free, (mpv_render_context * ctx), (ctx))

} // extern "C"
