/*
 * Downloads an address and converts the body into bytes, an image or an audio clip. The three
 * public loaders differ only in the conversion they hand to load, which fetches, converts and
 * passes the outcome to report. A download error skips the conversion, and a conversion error
 * counts as a failed load, so callers see one kind of failure.
 */
#include "src/platform_access/web_loader.hpp"

#include <memory>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/mp3_decoder.hpp"
#include "engine/net/web_client.hpp"

namespace cadenza {

namespace {

// Runs the callback for `result`, then settles `out` with it.
template <class T>
void report(const engine::Promise<T>& out, const engine::Result<T>& result,
            const std::function<void(const T&)>& success, const WebLoader::Fail& fail) {
  // The callback runs before the task settles, so code waiting on the task can rely on the
  // callback's effects. The fail callback gets only the state; the error itself travels through
  // the task.
  if (result.ok()) {
    if (success) success(result.value());
  } else if (fail) {
    fail(RequestResultState::Error);
  }
  out.settle(result);
}

// The download, then `convert` of its body; a failed conversion is a failed load.
template <class T>
engine::Task<T> load(const std::string& url, std::function<void(const T&)> success, WebLoader::Fail fail,
                     std::function<engine::Task<T>(engine::WebResponse)> convert) {
  engine::Promise<T> out;
  engine::WebClient::get().get(url).on_done(
      [out, url, success = std::move(success), fail = std::move(fail),
       convert = std::move(convert)](const engine::Result<engine::WebResponse>& r) {
        if (!r.ok()) {
          report<T>(out, engine::Result<T>(r.error()), success, fail);
          return;
        }
        // The conversion may finish later, after this handler has returned, so the inner callback
        // holds its own copies of the promise and both callbacks.
        convert(r.value()).on_done([out, success, fail](const engine::Result<T>& converted) {
          report<T>(out, converted, success, fail);
        });
      });
  return out.task();
}

}  // namespace

const char* ToString(RequestResultState state) {
  switch (state) {
    case RequestResultState::Success: return "Success";
    case RequestResultState::Error: return "Error";
  }
  // Reached only for a value outside the enum, such as one cast from an integer; it reads as an
  // error.
  return "Error";
}

engine::Task<DownloadHandler> WebLoader::LoadAsync(const std::string& url,
                                                   std::function<void(const DownloadHandler&)> success,
                                                   Fail fail) {
  return load<DownloadHandler>(url, std::move(success), std::move(fail), [](engine::WebResponse r) {
    return engine::Task<DownloadHandler>::ready(DownloadHandler(std::move(r.body), r.status));
  });
}

engine::Task<TextureHandler> WebLoader::LoadAsyncTexture(const std::string& url,
                                                         std::function<void(const TextureHandler&)> success,
                                                         Fail fail) {
  return load<TextureHandler>(url, std::move(success), std::move(fail), [url](engine::WebResponse r) {
    // The header is examined before the bytes are moved into the handler. Pixels aren't decoded
    // here, so an image with damaged data further on can still load.
    auto info = engine::image_info(r.body);
    if (!info) return engine::Task<TextureHandler>::failed(engine::Error{"not an image: " + url, 0});
    return engine::Task<TextureHandler>::ready(TextureHandler{std::move(r.body), *info});
  });
}

engine::Task<AudioHandler> WebLoader::LoadAsyncAudioClip(const std::string& url, AudioType audioType,
                                                         std::function<void(const AudioHandler&)> success,
                                                         Fail fail) {
  return load<AudioHandler>(url, std::move(success), std::move(fail), [url, audioType](engine::WebResponse r) {
    // Checked once the body has arrived, so an unsupported type still costs the download.
    if (audioType != AudioType::MPEG)
      return engine::Task<AudioHandler>::failed(engine::Error{"unsupported audio type for " + url, 0});
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string name = engine::clip_name_for_path(path);
    auto to_handler = [](engine::Result<engine::ClipPtr> clip) {
      if (!clip.ok()) return engine::Task<AudioHandler>::failed(clip.error());
      return engine::Task<AudioHandler>::ready(AudioHandler{clip.value()});
    };
    if (engine::AudioEngine::exists()) {
      engine::Promise<AudioHandler> p;
      // The loader may decode after this function returns, so it is given its own copy of the
      // bytes.
      std::vector<std::uint8_t> bytes(r.body.begin(), r.body.end());
      engine::AudioEngine::get().loader().load_bytes(std::move(bytes), name).on_done(
          [p, to_handler](const engine::Result<engine::ClipPtr>& clip) {
            to_handler(clip).on_done([p](const engine::Result<AudioHandler>& h) { p.settle(h); });
          });
      return p.task();
    }
    // Without an audio engine the decoding blocks the calling thread. The span only borrows the
    // body, which stays alive until decode_mp3 returns.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size());
    return to_handler(engine::decode_mp3(bytes, name));
  });
}

}  // namespace cadenza
