/*
 * Checks how models are suggested for a computer. A model's size is weighed against free disk
 * space and then against memory, which gives one of four fits; the advisor applies this to a fixed
 * catalogue and puts the models that can run first. Sizes, memory and disk space are plain numbers
 * in a made-up profile, so nothing depends on the machine running the tests. Model names are
 * checked separately, against a strict pattern.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Models/ModelAdvisor.hpp"
#include "Models/ModelFit.hpp"

namespace model_advisor_tests {

using namespace sundrelane;

namespace {

// Only memory and free disk space vary between cases; the chip and system texts are fillers.
SystemProfile machineWith(double memoryGB, double freeDiskGB) {
  return {.chip = "Test chip", .memoryGB = memoryGB, .freeDiskGB = freeDiskGB, .macOS = "Linux"};
}

}  // namespace

TEST(ModelFit, RawValuesAndLabels) {
  struct Case {
    ModelFit fit;
    const char* raw;
    const char* label;
  };
  const Case cases[] = {
      {ModelFit::comfortable, "comfortable", "Runs comfortably"},
      {ModelFit::tight, "tight", "Tight: close other apps"},
      {ModelFit::tooBig, "tooBig", "Too big for this computer's memory"},
      {ModelFit::noRoomOnDisk, "noRoomOnDisk", "Not enough free disk space"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rawValue(c.fit), c.raw);
    EXPECT_EQ(label(c.fit), c.label);
    EXPECT_EQ(modelFitFromRawValue(c.raw), c.fit);
  }
  // Parsing is exact: other case, added spaces or the display label in place of the raw value give
  // no result.
  for (const char* other : {"", "TooBig", "too big", "Runs comfortably", "comfortable "})
    EXPECT_EQ(modelFitFromRawValue(other), std::nullopt) << other;
}

TEST(ModelFit, JudgesDiskFirstThenShareOfMemory) {
  struct Case {
    const char* what;
    double size;
    double memoryGB;
    double freeDiskGB;
    ModelFit fit;
  };
  // With 16 of memory the bounds are 0.45 * 16 = 7.2 and 0.65 * 16 = 10.4, and each bound belongs
  // to the better fit: 7.2 is comfortable, 7.21 tight, 10.4 tight, 10.41 too big. The bounds are
  // written as products because a rounded decimal could fall on the other side of the comparison.
  // On disk a model needs 5 more than its size: 15 + 5 fills 20 exactly and passes, 15.01 does
  // not.
  const Case cases[] = {
      {"exactly 0.45 of memory", 0.45 * 16, 16, 100, ModelFit::comfortable},
      {"just above 0.45 of memory", 7.21, 16, 100, ModelFit::tight},
      {"exactly 0.65 of memory", 0.65 * 16, 16, 100, ModelFit::tight},
      {"just above 0.65 of memory", 10.41, 16, 100, ModelFit::tooBig},
      {"0.45 of an odd memory size", 0.45 * 23.7, 23.7, 100, ModelFit::comfortable},
      {"size plus headroom exactly fills the disk", 15, 64, 20, ModelFit::comfortable},
      {"size plus headroom just overflows the disk", 15.01, 64, 20, ModelFit::noRoomOnDisk},
      {"disk is checked before memory", 65, 8, 20, ModelFit::noRoomOnDisk},
      {"unknown free space never blocks", 65, 8, 0, ModelFit::tooBig},
      {"negative free space counts as unknown", 2, 16, -1, ModelFit::comfortable},
      {"unknown memory", 2, 0, 100, ModelFit::tooBig},
  };
  // Unknown values are treated in opposite ways. Free space of zero or less skips the disk check,
  // while zero memory makes a model too big, since no size fits a share of nothing.
  for (const Case& c : cases) EXPECT_EQ(assess(c.size, machineWith(c.memoryGB, c.freeDiskGB)), c.fit) << c.what;
}

// Order matters as well as content: the advisor lists fitting models from largest to smallest and
// the others in catalogue order, so a reordered catalogue can change what users see first.
TEST(ModelAdvisor, CatalogueHoldsTheEightSuggestionsSmallestFirst) {
  const std::vector<ModelSuggestion> expected = {
      {"llama3.2:3b", 2.0, "Quick questions and short drafts, on almost any computer"},
      {"qwen3:4b", 2.6, "Small, with step-by-step thinking"},
      {"qwen3:8b", 5.2, "Everyday chat and writing, with thinking"},
      {"gemma3:12b", 8.1, "Good all-round writing and summaries"},
      {"qwen3:14b", 9.3, "Careful answers; slower"},
      {"gpt-oss:20b", 13.0, "Strong reasoning and Library saving; fast for its size"},
      {"qwen3:30b", 18.6, "Very capable; needs a lot of memory"},
      {"gpt-oss:120b", 65.0, "Largest; only for computers with very large memory"},
  };
  EXPECT_EQ(ModelAdvisor::catalog(), expected);
  for (const ModelSuggestion& suggestion : ModelAdvisor::catalog())
    EXPECT_TRUE(ModelAdvisor::isValidModelName(suggestion.name)) << suggestion.name;
}

TEST(ModelAdvisor, ListsFittingModelsLargestFirstThenTheRestInCatalogueOrder) {
  struct Case {
    const char* what;
    SystemProfile profile;
    std::string expected;  // "name fit" pairs in the order listed
  };
  // With 16 of memory the bounds of 7.2 and 10.4 make 9.3 and 8.1 tight, 5.2 comfortable and 13.0
  // too big. With 20 free, 13.0 + 5 still fits the disk, so that model stays tooBig, while 18.6 +
  // 5 = 23.6 does not and becomes noRoomOnDisk. With 12 free, 5.2 + 5 fits but 8.1 + 5 does not,
  // however large the memory.
  const Case cases[] = {
      {"16 GiB, plenty of disk", machineWith(16, 100),
       "qwen3:14b tight, gemma3:12b tight, qwen3:8b comfortable, qwen3:4b comfortable, llama3.2:3b comfortable, "
       "gpt-oss:20b tooBig, qwen3:30b tooBig, gpt-oss:120b tooBig"},
      {"16 GiB, 20 GB free", machineWith(16, 20),
       "qwen3:14b tight, gemma3:12b tight, qwen3:8b comfortable, qwen3:4b comfortable, llama3.2:3b comfortable, "
       "gpt-oss:20b tooBig, qwen3:30b noRoomOnDisk, gpt-oss:120b noRoomOnDisk"},
      {"16 GiB, free space unknown", machineWith(16, 0),
       "qwen3:14b tight, gemma3:12b tight, qwen3:8b comfortable, qwen3:4b comfortable, llama3.2:3b comfortable, "
       "gpt-oss:20b tooBig, qwen3:30b tooBig, gpt-oss:120b tooBig"},
      {"256 GiB: everything runs", machineWith(256, 1000),
       "gpt-oss:120b comfortable, qwen3:30b comfortable, gpt-oss:20b comfortable, qwen3:14b comfortable, "
       "gemma3:12b comfortable, qwen3:8b comfortable, qwen3:4b comfortable, llama3.2:3b comfortable"},
      {"2 GiB: nothing runs, catalogue order", machineWith(2, 30),
       "llama3.2:3b tooBig, qwen3:4b tooBig, qwen3:8b tooBig, gemma3:12b tooBig, qwen3:14b tooBig, "
       "gpt-oss:20b tooBig, qwen3:30b tooBig, gpt-oss:120b noRoomOnDisk"},
      {"a small disk leaves the larger models in catalogue order", machineWith(64, 12),
       "qwen3:8b comfortable, qwen3:4b comfortable, llama3.2:3b comfortable, gemma3:12b noRoomOnDisk, "
       "qwen3:14b noRoomOnDisk, gpt-oss:20b noRoomOnDisk, qwen3:30b noRoomOnDisk, gpt-oss:120b noRoomOnDisk"},
  };
  for (const Case& c : cases) {
    std::string listed;
    // Joining the list into one string checks order and fit together, and a failure prints the
    // whole list.
    for (const ModelRecommendation& pair : ModelAdvisor::recommendations(c.profile))
      listed += (listed.empty() ? "" : ", ") + pair.suggestion.name + " " + std::string(rawValue(pair.fit));
    EXPECT_EQ(listed, c.expected) << c.what;
  }
}

// Spaces and tabs at the ends are ignored, but a newline is not. What remains must be 2 to 200
// characters long, so "  a  " fails as a single letter. A name may not start with a dash, dot or
// underscore, and may not contain "..", inner spaces, non-ASCII letters or characters such as ;
// and ?. Slashes, colons, @ and + are allowed because registry paths and digests use them.
TEST(ModelAdvisor, AcceptsOnlyPlainModelNames) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"qwen3:8b", true},
      {"  qwen3:8b\t", true},
      {"hf.co/bartowski/Llama-3.2-3B-Instruct-GGUF:Q4_K_M", true},
      {"registry.example/user/model@sha256:abc+1", true},
      {"ab", true},
      {std::string(200, 'a'), true},
      {"a" + std::string(198, 'b') + "9", true},
      {"a", false},
      {"  a  ", false},
      {"", false},
      {" \t ", false},
      {std::string(201, 'a'), false},
      {"-qwen3", false},
      {".hidden", false},
      {"_model", false},
      {"qwen3 8b", false},
      {"models/../secret", false},
      {"a..b", false},
      {"qwen3:8b\n", false},
      {"qwen3:8b\nrm", false},
      {"qwën3", false},
      {"qwen3;8b", false},
      {"qwen3?x=1", false},
      {"model name", false},
  };
  // The brackets make leading, trailing and missing characters visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(ModelAdvisor::isValidModelName(c.name), c.valid) << "[" << c.name << "]";
}

}  // namespace model_advisor_tests
