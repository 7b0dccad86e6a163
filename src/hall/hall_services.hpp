#pragma once
// What the hall's rows and lists need from the rest of the game, as replaceable functions. The
// defaults reach the real services (catalogue loaders, sound manager, game manager); tests swap
// in loaders whose completion they control, to drive races between loads. Main thread only.
#include <functional>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "src/content/cover_loader.hpp"

namespace cadenza {

struct HallServices {
  using ClipDone = std::function<void(const engine::ClipPtr&)>;
  using CoverDone = std::function<void(const CoverTexture&)>;

  // What the game wires in; tests put it back with `hooks = {}`.
  struct Hooks {
    // Loads the song's clip; `done` runs on the main thread, possibly later, possibly never.
    std::function<void(const std::string& id, ClipDone done)> loadClip;
    // Loads the song's cover; `done` when one arrives, `finished` when the request is over either way.
    std::function<void(const std::string& id, CoverDone done, std::function<void()> finished)> loadCover;
    // The music channel.
    std::function<engine::ClipPtr()> sourceClip;
    std::function<void()> clearSourceClip;
    std::function<void(const engine::ClipPtr&)> playClip;  // looping
    // Stars earned on a song (0 to 3).
    std::function<int(const std::string& id)> starCount;
    // True when `font` can draw every character of `text`; unset: every font can.
    std::function<bool(const std::string& font, const std::string& text)> fontCovers;
  };
  static inline Hooks hooks;

  // Fills every unset function with the default that reaches the real service.
  static void InstallDefaults();
  // Clears every function (tests).
  static void Reset();

  static engine::ClipPtr SourceClip();
  static void ClearSourceClip();
  static void PlayClip(const engine::ClipPtr& clip);
  static void LoadClip(const std::string& id, ClipDone done);
  static void LoadCover(const std::string& id, CoverDone done, std::function<void()> finished);
  static int StarCount(const std::string& id);
  static bool FontCovers(const std::string& font, const std::string& text);
};

}  // namespace cadenza
