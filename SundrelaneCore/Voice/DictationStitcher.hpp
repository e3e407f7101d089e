#pragma once

#include <string>

namespace sundrelane {

// Joins a recogniser's partial transcripts into one text. Each partial repeats the whole current stretch of
// speech; when the recogniser begins a fresh stretch (after a pause) the earlier one would be lost, so it is
// kept here and the new stretch is added after it.
class DictationStitcher {
 public:
  // Takes one partial transcript ending `end` seconds into the audio and returns the whole text so far.
  std::string update(const std::string& text, double end);

 private:
  std::string committed_;  // the earlier stretches, joined by one space
  std::string last_;       // the latest partial of the current stretch
  double lastEnd_ = 0;
};

}  // namespace sundrelane
