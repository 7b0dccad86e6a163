// `cadenza chart info FILE [--slider-width W] [--slider-height H]`: one chart's entries after
// parsing, its tempo and its maximum score, as one JSON object on stdout.
// `cadenza chart speed FILE... [--slider-height H]`: the tempo report over many charts.
// A chart that cannot be read, parsed or timed: one line on stderr and exit status 2.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "engine/storage/atomic_file.hpp"
#include "src/gameplay/calculate_speed.hpp"
#include "src/gameplay/chart_info.hpp"

namespace {

struct ChartOptions {
  std::string file;
  std::vector<std::string> files;
  float slider_width = 270.0f;
  float slider_height = 540.0f;
};

// The float's shortest text read back as a double, so the JSON shows 3530.5, not 3530.50000001.
nlohmann::json float_value(float v) {
  return std::strtod(cadenza::FormatFloat(v).c_str(), nullptr);
}

int run_info(const ChartOptions& o) {
  std::string text;
  if (!engine::read_file(o.file, text)) {
    std::fprintf(stderr, "chart info: cannot read %s\n", o.file.c_str());
    return 2;
  }
  auto info = cadenza::AnalyseChart(text, o.slider_width, o.slider_height);
  if (!info) {
    std::fprintf(stderr, "chart info: %s: %s\n", o.file.c_str(), info.error().message.c_str());
    return 2;
  }
  nlohmann::json out;
  nlohmann::json entries = nlohmann::json::array();
  for (const cadenza::Rhythm& r : info.value().entries)
    entries.push_back({{"time", float_value(r.time)},
                       {"pressKey", cadenza::RhythmKindText(r.pressKey)},
                       {"index", r.index},
                       {"style", r.style}});
  out["entries"] = std::move(entries);
  out["minTimeCount"] = float_value(info.value().minTimeCount);
  out["min_speed"] = float_value(info.value().min_speed);
  out["maxPoint"] = info.value().maxPoint;
  std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  return 0;
}

int run_speed(const ChartOptions& o) {
  // The report goes to stdout itself; its log copy would only repeat it there.
  spdlog::set_level(spdlog::level::warn);
  cadenza::CalculateSpeed calc;
  calc.sliderHeight = o.slider_height;
  std::vector<cadenza::CalculateSpeed::Song> songs;
  bool all_ok = true;
  for (const std::string& file : o.files) {
    songs.push_back({std::filesystem::path(file).stem().string(), [file, &all_ok] {
                       std::string text;
                       if (!engine::read_file(file, text)) {
                         all_ok = false;
                         return engine::Task<std::string>::failed({"cannot read " + file, 0});
                       }
                       return engine::Task<std::string>::ready(std::move(text));
                     }});
  }
  // Every fetch is already settled, so the report completes before Calculate returns.
  auto done = calc.Calculate(std::move(songs));
  if (!done.done()) {
    std::fprintf(stderr, "chart speed: report did not complete\n");
    return 2;
  }
  std::fputs(calc.str.c_str(), stdout);
  if (calc.str.find("    error: ") != std::string::npos) all_ok = false;
  if (!all_ok) {
    std::fprintf(stderr, "chart speed: some charts could not be read, parsed or timed\n");
    return 2;
  }
  return 0;
}

void setup(CLI::App& root, int& exit_code) {
  auto options = std::make_shared<ChartOptions>();
  CLI::App* chart = root.add_subcommand("chart", "inspect note charts");
  chart->require_subcommand(1);

  CLI::App* info = chart->add_subcommand("info", "parse a chart, print entries, tempo and maximum score");
  info->add_option("FILE", options->file, "chart file (JSON)")->required();
  info->add_option("--slider-width", options->slider_width, "lane width in layout units");
  info->add_option("--slider-height", options->slider_height, "short tile height in layout units");
  info->callback([options, &exit_code] { exit_code = run_info(*options); });

  CLI::App* speed = chart->add_subcommand("speed", "print the tempo of many charts");
  speed->add_option("FILE", options->files, "chart files (JSON)")->required();
  speed->add_option("--slider-height", options->slider_height, "short tile height in layout units");
  speed->callback([options, &exit_code] { exit_code = run_speed(*options); });
}

const bool registered = app::register_command(&setup);

}  // namespace
