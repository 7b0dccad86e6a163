/*
 * Sends the mixer's output to SDL. Opening starts the audio subsystem and leaves the device paused
 * until start() supplies a mixer. From then on SDL's thread runs the callback, which reports each
 * block to the clock, mixes it and advances the delivered count. The main thread takes stream time
 * from the clock and the count from an atomic.
 */
#include <atomic>
#include <chrono>
#include <optional>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "engine/audio/backends/sdl/sdl_device.hpp"

namespace engine {

namespace {

// This must be the same clock AudioEngine uses for stream_sec(), because both times go to one
// DeviceClock.
double steady_now_sec() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class SdlDevice final : public AudioDevice {
 public:
  SdlDevice() = default;
  ~SdlDevice() override {
    // Closing comes before quitting the subsystem and ends the callbacks, so none can run on a
    // destroyed object.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(int rate_hz, int buffer_frames) {
    SDL_AudioSpec want{};
    want.freq = rate_hz;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(buffer_frames);
    want.callback = &SdlDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Format and channels are fixed (SDL converts); rate and buffer size are the device's choice.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id_ == 0) return false;
    const char* driver = SDL_GetCurrentAudioDriver();
    info_ = DeviceInfo{driver ? driver : "sdl", have.freq, have.samples};
    // The clock uses the granted rate, not the requested one. The device is still paused here, so
    // the clock exists before the callback needs it.
    clock_.emplace(have.freq);
    return true;
  }

  const DeviceInfo& info() const override { return info_; }
  void start(Mixer& mixer) override {
    // The lock keeps the callback out while the mixer pointer is written; unpausing afterwards
    // starts the pull.
    SDL_LockAudioDevice(id_);
    mixer_ = &mixer;
    SDL_UnlockAudioDevice(id_);
    SDL_PauseAudioDevice(id_, 0);
  }
  double stream_sec(double steady_sec) override { return clock_->now_sec(steady_sec); }
  std::uint64_t frames_delivered() const override { return delivered_.load(); }

 private:
  // SDL's audio thread.
  static void callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlDevice*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    // A frame is two floats, so 2048 bytes make 256 frames.
    const int frames = len / static_cast<int>(2 * sizeof(float));
    if (!self->mixer_) {
      SDL_memset(stream, 0, static_cast<std::size_t>(len));
      return;
    }
    // Relaxed is enough because only this thread writes the count.
    const std::uint64_t before = self->delivered_.load(std::memory_order_relaxed);
    self->clock_->on_callback(before, frames, steady_now_sec());
    self->mixer_->mix(out, frames, before);
    // Stored after mixing, so the count never includes a block still being filled.
    self->delivered_.store(before + static_cast<std::uint64_t>(frames));
  }

  SDL_AudioDeviceID id_ = 0;
  DeviceInfo info_;
  std::optional<DeviceClock> clock_;
  Mixer* mixer_ = nullptr;
  std::atomic<std::uint64_t> delivered_{0};
};

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_device(int rate_hz, int buffer_frames) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("audio: SDL audio unavailable: {}", SDL_GetError());
    return nullptr;
  }
  // From here the device's destructor does the matching subsystem quit, so it is made only after
  // the init succeeded.
  auto device = std::make_unique<SdlDevice>();
  if (!device->open(rate_hz, buffer_frames)) {
    spdlog::warn("audio: cannot open an output device: {}", SDL_GetError());
    return nullptr;  // the destructor quits the subsystem again
  }
  spdlog::info("audio: device \"{}\" at {} Hz, {} frames per callback", device->info().driver,
               device->info().rate_hz, device->info().buffer_frames);
  return device;
}

}  // namespace engine
