#pragma once
// Plain web downloads with one success and one failure callback: bytes and text, images, audio.
// Any address the web client takes (http://, https://, file://). No headers, no time limit and
// no retries are added here: callers decide. Either callback may be empty. Each call returns a
// task that settles after the callback has run, with the same outcome (and, on failure, the
// engine::Error with its HTTP status). Main thread; needs a live engine::WebClient.
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/image_info.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/task.hpp"

namespace cadenza {

enum class RequestResultState : int { Success = 0, Error = 1 };
// The member's name: "Success", "Error".
const char* ToString(RequestResultState state);

// What a plain download received.
class DownloadHandler {
 public:
  DownloadHandler() = default;
  DownloadHandler(std::string data, int status) : data_(std::move(data)), status_(status) {}
  const std::string& data() const { return data_; }  // raw bytes
  std::string_view text() const { return data_; }    // the bytes read as UTF-8
  int status() const { return status_; }             // HTTP status; 0 for file addresses

 private:
  std::string data_;
  int status_ = 0;
};

// A downloaded image, kept as its encoded bytes (the renderer decodes).
struct TextureHandler {
  std::string bytes;
  engine::ImageInfo info;
};

enum class AudioType : int { UNKNOWN = 0, MPEG = 13 };

struct AudioHandler {
  engine::ClipPtr clip;
};

class WebLoader {
 public:
  using Fail = std::function<void(RequestResultState)>;

  static engine::Task<DownloadHandler> LoadAsync(const std::string& url,
                                                 std::function<void(const DownloadHandler&)> success,
                                                 Fail fail = {});
  // Fails when the body is not a PNG or JPEG image.
  static engine::Task<TextureHandler> LoadAsyncTexture(const std::string& url,
                                                       std::function<void(const TextureHandler&)> success,
                                                       Fail fail = {});
  // Fails when the body does not decode as `audioType` (MPEG is the one supported). Decoding
  // runs on the audio engine's loader thread when there is an audio engine.
  static engine::Task<AudioHandler> LoadAsyncAudioClip(const std::string& url, AudioType audioType,
                                                       std::function<void(const AudioHandler&)> success,
                                                       Fail fail = {});
};

}  // namespace cadenza
