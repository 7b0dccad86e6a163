// Audio benchmarks: decoding a three-minute MP3, the cost and allocations of the song clock read
// and of an effect one-shot, and (with SDL_AUDIODRIVER=dummy or disk) the drift between the song
// clock and the samples the SDL device has taken over 60 s.
//
// The MP3 is made at run time with sox and lame in the current folder (bench_song_180s.mp3);
// run from the build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

#include "tests/support/alloc_count.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mp3_decoder.hpp"
#include "src/audio/sound_manager.hpp"


namespace {

const std::string& song_path(bool stereo) {
  static const std::string mono = "bench_song_180s_mono.mp3";
  static const std::string st = "bench_song_180s_stereo.mp3";
  const std::string& path = stereo ? st : mono;
  if (!std::filesystem::exists(path)) {
    // Three notes over pink noise: enough spectral content that the encoder spends its bits.
    const std::string channels = stereo ? "2" : "1";
    const std::string cmd =
        "sox -n -r 44100 -c " + channels +
        " bench_song.wav synth 180 pinknoise vol 0.3 synth 180 sine mix 220-880 "
        "&& lame --quiet -b 128 " + std::string(stereo ? "" : "-m m ") + "bench_song.wav " + path +
        " && rm -f bench_song.wav";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not make %s\n", path.c_str());
  }
  return path;
}

void BM_DecodeThreeMinuteMp3(benchmark::State& state) {
  const bool stereo = state.range(0) != 0;
  const std::string& path = song_path(stereo);
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double length = 0;
  for (auto _ : state) {
    auto r = engine::decode_mp3(bytes, "song");
    if (!r.ok()) {
      state.SkipWithError(r.error().message.c_str());
      return;
    }
    length = r.value()->length_sec();
    benchmark::DoNotOptimize(r);
  }
  state.counters["clip_sec"] = length;
  state.counters["mp3_kB"] = static_cast<double>(bytes.size()) / 1024.0;
  state.SetLabel(stereo ? "stereo 128 kbit/s" : "mono 128 kbit/s");
}
BENCHMARK(BM_DecodeThreeMinuteMp3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Game {
  engine::ManualClock clock{1.0 / 60.0};
  engine::Engine eng{clock};
  engine::AudioEngine audio{eng, {}};
  cadenza::SoundManager* sm = nullptr;
  Game() {
    cadenza::SoundManager::ResetSingleton();
    sm = cadenza::SoundManager::Instance();
    sm->soundSwitch = [] { return true; };
    sm->effectSource = std::make_unique<NoEffects>();
    sm->Init();
    auto clip = engine::make_clip("金币获得", 44100, 1, std::vector<float>(4410, 0.1f));
    sm->audioSources.emplace("金币获得", sm->CreateSoundSource(clip));
    sm->AudioClipBenginTime(engine::make_clip("song", 44100, 1, std::vector<float>(44100 * 60, 0.1f)), 0.0f, false);
    eng.run_frames(3);
  }
  struct NoEffects : cadenza::EffectClipSource {
    std::vector<cadenza::LabelledFile> FilesWithLabel(std::string_view) const override { return {}; }
  };
};

void BM_GetSouceTime(benchmark::State& state) {
  Game g;
  const auto before = alloc_count::process();
  float sum = 0;
  for (auto _ : state) {
    sum += g.sm->GetSouceTime();
    benchmark::DoNotOptimize(sum);
  }
  const auto allocations = static_cast<long long>(alloc_count::process() - before);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_total"] = static_cast<double>(allocations);
}
BENCHMARK(BM_GetSouceTime);

void BM_CheckNowPlayAndTotalTime(benchmark::State& state) {
  Game g;
  const auto before = alloc_count::process();
  for (auto _ : state) {
    bool p = g.sm->CheckNowPlay();
    float t = g.sm->GetClipTotalTime();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(t);
  }
  const auto allocations = static_cast<long long>(alloc_count::process() - before);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_total"] = static_cast<double>(allocations);
}
BENCHMARK(BM_CheckNowPlayAndTotalTime);

void BM_PlayOneShot(benchmark::State& state) {
  Game g;
  const auto before = alloc_count::process();
  for (auto _ : state) g.sm->PlayOneShot(cadenza::EnumSoundName::金币获得, 0.5f, 0.0f);
  const auto allocations = static_cast<long long>(alloc_count::process() - before);
  state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_total"] = static_cast<double>(allocations);
  state.counters["voices_busy"] = g.audio.mixer().active_voices();
}
BENCHMARK(BM_PlayOneShot);

// A frame with the null device: mixing 800 frames of a song and a few one-shots.
void BM_HeadlessFrameWithMusic(benchmark::State& state) {
  Game g;
  const auto before = alloc_count::process();
  for (auto _ : state) {
    g.sm->PlayOneShot(cadenza::EnumSoundName::金币获得, 0.5f, 0.0f);
    g.audio.run_phase(engine::Phase::Input, 1.0f / 60.0f);
    benchmark::DoNotOptimize(g.sm->GetSouceTime());
    if (!g.sm->CheckNowPlay()) g.sm->AudioPlay(g.sm->audioSource->clip(), false);
  }
  const auto allocations = static_cast<long long>(alloc_count::process() - before);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_total"] = static_cast<double>(allocations);
}
BENCHMARK(BM_HeadlessFrameWithMusic);

// Real time: reads the song clock at 60 Hz for 60 s against an SDL device and compares it with
// the frames the device has consumed (all delivered but the buffer handed over last). Positive
// drift: the clock is ahead of the samples. clock_vs_wall shows how far the driver's own pace
// strays from the steady clock; the song clock follows the samples, not the wall.
void BM_SdlClockDrift60s(benchmark::State& state) {
  for (auto _ : state) {
    engine::ManualClock clock;
    engine::Engine eng(clock);
    engine::AudioEngine audio(eng, {engine::AudioEngine::Backend::Sdl, 48000, 256});
    if (audio.null_device()) {
      state.SkipWithError("no SDL audio device (set SDL_AUDIODRIVER=dummy or disk)");
      return;
    }
    engine::Node& n = eng.persistent().create("music");
    auto& src = n.add_component<engine::AudioSource>();
    src.set_clip(engine::make_clip("song", 44100, 1, std::vector<float>(44100 * 70, 0.05f)));
    const int rate = audio.device_info().rate_hz;
    // Start once the device runs, so the clock and the count share an origin.
    while (audio.device().frames_delivered() == 0) std::this_thread::yield();
    audio.refresh_stream_sec();
    src.play();
    const double start_stream = audio.stream_sec();
    const auto t0 = std::chrono::steady_clock::now();
    double worst = 0, sum = 0, last_drift = 0, worst_step_back = 0, prev = -1;
    long reads = 0;
    std::vector<double> drifts;
    drifts.reserve(3600);
    for (int i = 1; i <= 60 * 60; ++i) {
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(i * 16667));
      audio.refresh_stream_sec();
      const double pos = src.time();
      const double delivered =
          static_cast<double>(audio.device().frames_delivered()) / rate - start_stream;
      // Delivered includes the buffer just handed over; the device has consumed up to its start.
      const double consumed = delivered - static_cast<double>(audio.device_info().buffer_frames) / rate;
      const double drift = pos - consumed;
      drifts.push_back(std::abs(drift));
      worst = std::max(worst, std::abs(drift));
      sum += drift;
      last_drift = drift;
      if (prev >= 0) worst_step_back = std::max(worst_step_back, prev - pos);
      prev = pos;
      ++reads;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["rate_hz"] = rate;
    state.counters["buffer_frames"] = audio.device_info().buffer_frames;
    std::sort(drifts.begin(), drifts.end());
    state.counters["p50_abs_drift_ms"] = drifts[drifts.size() / 2] * 1e3;
    state.counters["p99_abs_drift_ms"] = drifts[drifts.size() * 99 / 100] * 1e3;
    state.counters["max_abs_drift_ms"] = worst * 1e3;
    state.counters["mean_drift_ms"] = sum / reads * 1e3;
    state.counters["end_drift_ms"] = last_drift * 1e3;
    state.counters["clock_vs_wall_ms"] = (prev - elapsed) * 1e3;
    state.counters["max_step_back_ms"] = worst_step_back * 1e3;
    state.SetLabel(audio.device_info().driver);
  }
}
BENCHMARK(BM_SdlClockDrift60s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
