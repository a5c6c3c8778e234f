/*
 * Thin wrappers over PipeWire calls used by the PipeWire output: adding and signalling an event on
 * the thread loop, attaching core and registry listeners, asking the core to sync, building a mono
 * raw-audio format and waiting a bounded time on the loop.
 */
#include "platform/flash/pipewire_calls.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

namespace platform::sound::pipewire {

spa_source* AddEvent(pw_thread_loop* loop, void (*onEvent)(void*, std::uint64_t), void* data)
{
    return pw_loop_add_event(pw_thread_loop_get_loop(loop), onEvent, data);
}

void SignalEvent(pw_thread_loop* loop, spa_source* event) { pw_loop_signal_event(pw_thread_loop_get_loop(loop), event); }

void AddCoreListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data)
{
    pw_core_add_listener(core, hook, events, data);
}

void AddRegistryListener(pw_registry* registry, spa_hook* hook, const pw_registry_events* events, void* data)
{
    pw_registry_add_listener(registry, hook, events, data);
}

// The returned sequence number comes back in the core's done event, which the output compares with
// the number it kept to know the server has answered.
int SyncCore(pw_core* core, int seq) { return pw_core_sync(core, PW_ID_CORE, seq); }

// The format is built inside the caller's `buffer`, so the returned pointer is only good while
// that buffer lives.
const spa_pod* MonoFormat(std::uint32_t format, std::uint32_t rate, std::uint8_t* buffer, std::uint32_t size)
{
    spa_pod_builder builder{};
    builder.data = buffer;
    builder.size = size;
    spa_audio_info_raw info{};
    info.format = static_cast<spa_audio_format>(format);
    info.rate = rate;
    info.channels = 1;
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    return spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info);
}

void WaitAtMost(pw_thread_loop* loop, std::int64_t ns)
{
    // The loop's own clock (its condition variable's), not ours: a deadline on another clock may
    // lie long past, and the wait would not wait at all.
    timespec until{};
    // The deadline is now plus `ns` on the loop's clock; if it cannot be had, nothing waits. A
    // signal may end the wait early, so callers check their condition again.
    if (pw_thread_loop_get_time(loop, &until, ns) == 0) pw_thread_loop_timed_wait_full(loop, &until);
}

}  // namespace platform::sound::pipewire
