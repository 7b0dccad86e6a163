/*
 * Decodes MP3 data from a file, from memory and through the audio engine's loader, and checks both
 * the samples and the wording of errors. The direct calls return a result that holds either a clip
 * or an error, so ok() is tested before either is read. The loader returns tasks that settle while
 * the main thread steps the engine, so its test keeps stepping until both are done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mp3_decoder.hpp"

using namespace engine;

namespace {

const std::string kOnset = std::string(CADENZA_SOURCE_DIR) + "/tests/fixtures/audio/onset.mp3";

// A file that cannot be opened yields an empty vector and no error, so callers have to notice that
// themselves.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// First frame whose magnitude passes `threshold`.
std::int64_t onset_frame(const AudioClip& clip, float threshold) {
  // Looks at the first channel of each frame; -1 means that no sample passed the threshold.
  for (std::int64_t i = 0; i < clip.frames(); ++i)
    if (std::abs(clip.samples()[i * clip.channels()]) > threshold) return i;
  return -1;
}

}  // namespace

// The fixture is 0.25 s of silence, a 0.25 s tone, 0.5 s of silence, 44.1 kHz mono, made by lame.
TEST(Mp3Decoder, GaplessHeaderMakesSampleZeroTimeZero) {
  // The tone should begin at 0.25 * 44100 = frame 11025. The tolerance of 40 frames is under 1 ms,
  // far less than an untrimmed encoder delay.
  auto r = decode_mp3_file(kOnset, "onset");
  ASSERT_TRUE(r.ok()) << r.error().message;
  const AudioClip& clip = *r.value();
  EXPECT_EQ(clip.name(), "onset");
  EXPECT_EQ(clip.sample_rate_hz(), 44100);
  EXPECT_EQ(clip.channels(), 1);
  EXPECT_EQ(clip.frames(), 44100) << "encoder delay and padding trimmed";
  EXPECT_NEAR(clip.length_sec(), 1.0, 1e-9);
  // Without trimming the onset would sit ~1105 samples (25 ms) late.
  EXPECT_NEAR(static_cast<double>(onset_frame(clip, 0.05f)), 0.25 * 44100, 40.0);
}

TEST(Mp3Decoder, BytesAndFileDecodeAlike) {
  auto from_file = decode_mp3_file(kOnset, "a");
  auto from_bytes = decode_mp3(read_bytes(kOnset), "a");
  ASSERT_TRUE(from_file.ok() && from_bytes.ok());
  // Compared sample for sample, with no tolerance.
  EXPECT_EQ(from_file.value()->samples(), from_bytes.value()->samples());
}

TEST(Mp3Decoder, BadInputFailsWithAClearMessage) {
  const std::vector<std::uint8_t> good = read_bytes(kOnset);
  // Confirms that the fixture was read and is long enough for the 500-byte and half-file slices
  // below.
  ASSERT_GT(good.size(), 4000u);
  std::vector<std::uint8_t> noise(5000);
  std::uint32_t x = 12345;
  // The fixed seed gives the same noise on each run. The top byte is used because the low bits of
  // such a generator repeat after short periods.
  for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const std::string text = "this is not audio at all, just some text";
  // expect is a fragment of the message, so the rest of the wording may change.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* expect;
  } cases[] = {
      {"empty", {}, "no data"},
      {"noise", noise, "cannot decode MP3"},
      {"text", {text.begin(), text.end()}, "no audio frames"},
      {"cut in half", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}, "truncated"},
      {"header only", {good.begin(), good.begin() + 500}, "cannot decode MP3"},
  };
  for (const Case& c : cases) {
    auto r = decode_mp3(c.bytes, "bad");
    // gtest evaluates the streamed text when the assertion fails, which here means that decoding
    // succeeded, so value() exists at that point.
    ASSERT_FALSE(r.ok()) << c.what << " decoded " << r.value()->frames() << " frames";
    EXPECT_NE(r.error().message.find(c.expect), std::string::npos)
        << c.what << ": " << r.error().message;
    EXPECT_NE(r.error().message.find("\"bad\""), std::string::npos) << r.error().message;
  }
}

// Found by fuzzing: an Info header claiming ~2^31 samples made the decoder reserve 16 GB.
TEST(Mp3Decoder, ForgedLengthHeaderIsATruncationNotAnAllocation) {
  auto r = decode_mp3_file(std::string(CADENZA_SOURCE_DIR) + "/fuzz/mp3/corpus/forged_length_header.mp3",
                           "forged");
  ASSERT_FALSE(r.ok());
  // The header promises more audio than the data holds, so the error matches that of the file cut
  // in half.
  EXPECT_NE(r.error().message.find("truncated"), std::string::npos) << r.error().message;
}

TEST(Mp3Decoder, MissingFileIsAnError) {
  auto r = decode_mp3_file("/nonexistent/x.mp3", "x");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("/nonexistent/x.mp3"), std::string::npos);
  // The name is the file name without folders or extension; a plain name comes back unchanged.
  EXPECT_EQ(clip_name_for_path("/a/b/金币获得.mp3"), "金币获得");
  EXPECT_EQ(clip_name_for_path("song"), "song");
}

TEST(ClipLoader, DecodesOffTheMainThreadAndSettlesOnIt) {
  ManualClock clock;
  Engine eng(clock);
  AudioEngine audio(eng, {});
  const auto main_id = std::this_thread::get_id();
  // A default thread id matches no running thread, so a callback that never ran would fail the
  // comparison with main_id.
  std::thread::id success_thread, failure_thread;
  ClipPtr got;
  std::string failure;
  auto ok = audio.loader().load_file(kOnset);
  ok.then([&](const ClipPtr& c) {
    got = c;
    success_thread = std::this_thread::get_id();
  });
  auto bad = audio.loader().load_bytes({1, 2, 3, 4}, "junk");
  // The empty first argument leaves out the success handler.
  bad.then({}, [&](const Error& e) {
    failure = e.message;
    failure_thread = std::this_thread::get_id();
  });
  // Holds even if a worker has already finished, since results are delivered by a step on this
  // thread.
  EXPECT_FALSE(ok.done()) << "nothing settles before the queue is drained";
  while (!ok.done() || !bad.done()) {
    eng.step();
    // Gives the decoding thread a chance to run between steps.
    std::this_thread::yield();
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name(), "onset");
  EXPECT_EQ(success_thread, main_id);
  EXPECT_EQ(failure_thread, main_id);
  EXPECT_NE(failure.find("\"junk\""), std::string::npos) << failure;
}
