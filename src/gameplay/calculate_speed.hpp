#pragma once
// A report of the tempo of many charts: one line per song, "<musicId>    <min_speed>  <minTime ms>".
// Fetching is the caller's (the content loader, an asset package, a file), so the same report
// runs in the game and in the `cadenza chart speed` tool.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/task.hpp"
#include "src/gameplay/rhythm.hpp"

namespace cadenza {

class CalculateSpeed {
 public:
  struct Song {
    std::string musicId;
    std::function<engine::Task<std::string>()> fetch;  // the chart text
  };

  // Same result as the play screen's tempo.
  static engine::Result<float> minTimeCount(const std::vector<Rhythm>& list);

  // Parses the chart; minTime = minTimeCount / 1000 s; min_speed = sliderHeight / minTime.
  engine::Result<engine::Unit> setJson(const std::string& text);

  // For each song in order: fetch, wait, setJson, append its line to `str` (a song whose chart
  // cannot be fetched, parsed or timed gets "<musicId>    error: <reason>"). Then logs `str`.
  // Settles on the thread that settles the last fetch.
  engine::Task<engine::Unit> Calculate(std::vector<Song> songs);

  float sliderHeight = 540.0f;  // of the play screen the report is for
  std::vector<Rhythm> rhythms;
  std::string musicId;
  float minTime = 0.0f;    // s
  float min_speed = 0.0f;  // units/s
  float r1 = 0.0f;
  float r2 = 0.0f;
  std::string str;
};

// A float in the shortest form that reads back to the same value ("2160", "0.25").
std::string FormatFloat(float v);

}  // namespace cadenza
