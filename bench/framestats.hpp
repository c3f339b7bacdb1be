#pragma once

// Frame times of the paint benchmarks: percentiles and the report lines.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench
{
//! Times frames + warmUp calls of paintFrame; returns the frame times in ms,
//! without the warm-up ones, sorted.
template<class PaintFrame>
std::vector<double> measureFrames(int warmUp, int frames, PaintFrame&& paintFrame)
{
  std::vector<double> times;
  for(int i = 0; i < warmUp + frames; ++i)
  {
    const auto start = std::chrono::steady_clock::now();
    paintFrame();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if(i >= warmUp)
      times.push_back(elapsed.count());
  }
  std::sort(times.begin(), times.end());
  return times;
}

inline double percentile(const std::vector<double>& sorted, double p)
{
  const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

//! Median, p95 and frames over 16 ms of sorted frame times; returns the last.
inline int reportFrames(const char* name, const std::vector<double>& times)
{
  const auto over = std::count_if(times.begin(), times.end(), [](double t) { return t > 16.0; });
  std::printf("%s_frame_median: %.2f ms\n", name, percentile(times, 0.5));
  std::printf("%s_frame_p95: %.2f ms\n", name, percentile(times, 0.95));
  std::printf("%s_frames_over_16ms: %d frames\n", name, static_cast<int>(over));
  return static_cast<int>(over);
}
}
