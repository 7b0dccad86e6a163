#include "engine/audio/mp3_decoder.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <vector>
#include <sys/types.h>

#include <fmt/format.h>
#include <mpg123.h>

namespace engine {

namespace {

struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

// libmpg123 reader callbacks over a byte span, so file and web bytes take one path and the
// decoder can seek (it needs that to read the gapless header and the stream length).
mpg123_ssize_t read_cb(void* handle, void* buf, size_t count) {
  auto* r = static_cast<MemoryReader*>(handle);
  std::size_t n = std::min(count, r->size - r->pos);
  std::copy_n(r->data + r->pos, n, static_cast<std::uint8_t*>(buf));
  r->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seek_cb(void* handle, off_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(handle);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(r->pos)
                                                               : static_cast<long long>(r->size);
  long long target = base + offset;
  if (target < 0 || target > static_cast<long long>(r->size)) return -1;
  r->pos = static_cast<std::size_t>(target);
  return static_cast<off_t>(target);
}

struct HandleCloser {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

Error fail(const std::string& name, const std::string& why) {
  return Error{fmt::format("cannot decode MP3 \"{}\": {}", name, why), 0};
}

}  // namespace

Result<ClipPtr> decode_mp3(std::span<const std::uint8_t> bytes, std::string name) {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  if (bytes.empty()) return fail(name, "no data");

  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> mh(mpg123_new(nullptr, &err));
  if (!mh) return fail(name, mpg123_plain_strerror(err));
  mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // Float output at whatever rate the stream has; the mixer resamples.
  mpg123_format_none(mh.get());
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

  MemoryReader reader{bytes.data(), bytes.size(), 0};
  if (mpg123_replace_reader_handle(mh.get(), read_cb, seek_cb, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh.get(), &reader) != MPG123_OK)
    return fail(name, mpg123_strerror(mh.get()));

  std::vector<float> samples;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  off_t expected_frames = -1;
  for (;;) {
    off_t frame_num = 0;
    unsigned char* audio = nullptr;
    size_t audio_bytes = 0;
    int rc = mpg123_decode_frame(mh.get(), &frame_num, &audio, &audio_bytes);
    if (rc == MPG123_NEW_FORMAT) {
      long r = 0;
      int c = 0;
      mpg123_getformat(mh.get(), &r, &c, &encoding);
      if (channels != 0 && (r != rate || c != channels))
        return fail(name, fmt::format("format changes mid-stream ({} Hz x{} to {} Hz x{})", rate,
                                      channels, r, c));
      rate = r;
      channels = c;
      if (expected_frames < 0) {
        expected_frames = mpg123_length(mh.get());
        // The header's length is only a hint: a forged one must not make us reserve gigabytes.
        // No MP3 frame carries more than about 16 output frames per input byte.
        const off_t plausible = static_cast<off_t>(bytes.size()) * 16;
        if (expected_frames > 0)
          samples.reserve(static_cast<std::size_t>(std::min(expected_frames, plausible)) * channels);
      }
      continue;
    }
    if (rc == MPG123_DONE) break;
    if (rc != MPG123_OK) return fail(name, mpg123_strerror(mh.get()));
    if (channels == 0 || encoding != MPG123_ENC_FLOAT_32) return fail(name, "no output format");
    const auto* f = reinterpret_cast<const float*>(audio);
    samples.insert(samples.end(), f, f + audio_bytes / sizeof(float));
  }
  if (channels == 0 || samples.empty()) return fail(name, "no audio frames found");

  // With a LAME header the length is exact; fewer samples means the stream was cut short.
  long enc_delay = -1;
  double unused = 0;
  mpg123_getstate(mh.get(), MPG123_ENC_DELAY, &enc_delay, &unused);
  const auto decoded_frames = static_cast<off_t>(samples.size() / channels);
  if (enc_delay >= 0 && expected_frames > 0 && decoded_frames < expected_frames)
    return fail(name, fmt::format("truncated: {} of {} samples", decoded_frames, expected_frames));

  // Damaged frames can decode to non-finite values; they would poison the whole mix.
  for (float& v : samples)
    if (!std::isfinite(v)) v = 0.0f;
  // Keep whole frames only.
  samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));

  return ClipPtr(make_clip(std::move(name), static_cast<int>(rate), channels, std::move(samples)));
}

Result<ClipPtr> decode_mp3_file(const std::string& path, std::string name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{fmt::format("cannot open audio file \"{}\"", path), 0};
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  return decode_mp3(bytes, std::move(name));
}

std::string clip_name_for_path(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace engine
