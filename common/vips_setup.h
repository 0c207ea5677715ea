#pragma once
// One start for libvips wherever a core uses it (images, letters, PDF): VIPS_INIT once, and the library's own
// warnings (libvips, libpng, libjpeg through libvips: "read gave 1 warnings", "libpng warning: ...") kept off
// standard error — the user sees one Persian message for a bad picture, never English lines before it.
// Header only: included by the cores that link libvips. Include it before any Qt header (glib's headers
// break on Qt's "signals" keyword).

#include <cstring>
#include <mutex>
#include <vips/vips.h>

namespace tavindo {

inline void ignore_library_log(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libvips logs through GLib's structured logging, which passes by the handlers of g_log_set_handler: its
// warnings are dropped here, everything else goes on to GLib's default writer.
inline GLogWriterOutput quiet_vips_log_writer(GLogLevelFlags level, const GLogField* fields, gsize count,
                                              gpointer user_data) {
    if (!(level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))) {
        for (gsize i = 0; i < count; ++i) {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].value &&
                std::strcmp(static_cast<const char*>(fields[i].value), "VIPS") == 0)
                return G_LOG_WRITER_HANDLED;
        }
    }
    return g_log_writer_default(level, fields, count, user_data);
}

// Starts libvips once per process; false when it cannot start.
inline bool start_vips_quietly() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = VIPS_INIT("tavindo") == 0;
        if (!ready)
            vips_error_clear();
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO |
                                           G_LOG_LEVEL_DEBUG);
        g_log_set_handler("VIPS", levels, ignore_library_log, nullptr);
        g_log_set_writer_func(quiet_vips_log_writer, nullptr, nullptr);
    });
    return ready;
}

} // namespace tavindo
