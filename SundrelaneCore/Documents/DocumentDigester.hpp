#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Models/LLMProvider.hpp"

namespace sundrelane {

// Shortens a long document to fit the share of a prompt a model can give it: cuts it into parts at
// paragraph breaks, has the model summarise each part within a per-part budget, joins the summaries and,
// while they are still too long, summarises the summaries again, three passes at most. A value made for
// one use; it keeps nothing between calls. Any thread; `digest` blocks on the model.
struct DocumentDigester {
  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  std::optional<std::string> reasoningEffort;  // copied into every request unchanged
  std::size_t partCharacters = 6000;           // the most characters of one part

  // Receives a sentence to show while the digest runs, on the digesting thread; not kept.
  using Progress = std::function<void(const std::string& sentence)>;

  // A text of at most `targetCharacters` characters that stands for `text`: `text` itself when it is
  // short enough (no model call, no progress), else the summaries, cut to the target after the third
  // pass or after a pass that did not shorten the text; empty when the text holds only paragraph breaks.
  // `progress` hears "Summarizing the document…" for a single part, else "Reading the document in parts:
  // 2 of 5…", before each model call. The stop token is checked before each part and handed to the
  // provider. Throws DocumentCancelled on a stop between parts, and the provider's errors unchanged
  // (its own HttpError(cancelled) for a stop during a call); nothing partial is returned.
  std::string digest(std::string_view text, std::size_t targetCharacters, const Progress& progress,
                     std::stop_token stop = {}) const;

  // `text` cut at every "\n\n" into paragraphs, gathered into parts of at most `maxCharacters` characters
  // joined by "\n\n"; a longer paragraph is cut into pieces of exactly `maxCharacters` characters and its
  // remainder starts the next part. Empty only for a text of nothing but paragraph breaks. A zero limit
  // counts as 1. Pure.
  static std::vector<std::string> split(std::string_view text, std::size_t maxCharacters);

 private:
  std::string summarise(const std::string& part, std::size_t index, std::size_t count, std::size_t budget,
                        const std::stop_token& stop) const;
};

}  // namespace sundrelane
