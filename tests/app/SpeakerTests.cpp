/*
 * Drives Speaker through a fake synthesiser and checks VoiceCatalog against a recorded voice list
 * and small tables. Text given to the speaker is split into sentences, and the fake records what
 * it was asked and the voice and rate of each utterance, so no sound or running service is needed.
 * The tests end or cancel utterances by hand through the fake, which fixes the order of events.
 * The catalogue tests call its functions directly, without a speaker.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeSynthesiser.hpp"
#include "Voice/Speaker.hpp"
#include "Voice/VoiceCatalog.hpp"

namespace speaker_tests {

using namespace orvik;
using test::FakeSynthesiser;

namespace {

// The voice list speech-dispatcher with its espeak-ng module gave: every language's own voice, and the
// variants of British English and German.
std::vector<SystemVoice> recordedVoices() {
  // A file that cannot be opened yields no lines, and so an empty list rather than an error.
  std::ifstream file(std::filesystem::path(ORVIK_FIXTURES_DIR) / "voices" / "speech-dispatcher-espeak-ng.tsv");
  std::vector<SystemVoice> voices;
  for (std::string line; std::getline(file, line);) {
    // Each line needs two tabs, between name, language and variant. In "German\tde\tnone" they
    // stand at 6 and 9, so the fields are substr(0, 6), substr(7, 2) and substr(10).
    const auto first = line.find('\t'), second = line.find('\t', first + 1);
    voices.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return voices;
}

// The speaker owns the synthesiser. The bare pointer only lets a test look into it and is good for
// as long as the speaker lives.
struct Made {
  std::unique_ptr<Speaker> speaker;
  FakeSynthesiser* synthesiser;
};

Made makeSpeaker(std::vector<SystemVoice> installed = {}, std::string locale = "en_GB") {
  auto fake = std::make_unique<FakeSynthesiser>();
  // Taken before the move below, which leaves fake empty.
  FakeSynthesiser* synthesiser = fake.get();
  synthesiser->installed = std::move(installed);
  // The lambda holds its own copy of the locale, as it outlives this function's parameter.
  return {std::make_unique<Speaker>(std::move(fake), [locale] { return locale; }), synthesiser};
}

}  // namespace

TEST(Speaker, ReplacesQueuesAndStopsAndTellsOnlyWhenSpeakingStartsOrStops) {
  auto [speaker, synthesiser] = makeSpeaker();
  int changes = 0;
  speaker->onChange = [&changes] { ++changes; };

  enum class Do { speak, enqueue, stop, finishOne, deliverCancellations };
  struct Step {
    Do action;
    const char* text;
    std::vector<std::string> asked;  // what the synthesiser was asked by this step
    bool speaking;
    int changes;  // onChange calls so far
  };
  // The rows are one continuous run, each starting from the state the last one left, so their
  // order matters. After "Three." and "Four. Five." three utterances are outstanding, and only the
  // third finishOne ends the speaking and takes the count from 2 to 3. Here speak and stop add one
  // each time, even when nothing was being read, while enqueue adds none.
  const Step steps[] = {
      {Do::speak, "One. Two.", {"stop", "speak:One.", "speak:Two."}, true, 1},
      // The second text replaces the first; the first's cancellations arrive later and change nothing.
      {Do::speak, "Three.", {"stop", "speak:Three."}, true, 2},
      {Do::deliverCancellations, "", {}, true, 2},
      {Do::enqueue, "Four. Five.", {"speak:Four.", "speak:Five."}, true, 2},
      {Do::finishOne, "", {}, true, 2},
      {Do::finishOne, "", {}, true, 2},
      {Do::finishOne, "", {}, false, 3},
      {Do::stop, "", {"stop"}, false, 4},
      {Do::speak, "   ", {"stop"}, false, 5},
      {Do::enqueue, "", {}, false, 5},
      {Do::enqueue, "Six.\n\nSeven.", {"speak:Six.", "speak:Seven."}, true, 5},
      {Do::stop, "", {"stop"}, false, 6},
      {Do::deliverCancellations, "", {}, false, 6},
      {Do::speak, "Eight.", {"stop", "speak:Eight."}, true, 7},
      {Do::finishOne, "", {}, false, 8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(static_cast<int>(step.action)) + " " + step.text);
    // The log is never cleared between steps, so its length beforehand marks where this step's own
    // entries begin.
    const std::size_t before = synthesiser->log.size();
    switch (step.action) {
      case Do::speak: EXPECT_TRUE(speaker->speak(step.text)); break;
      case Do::enqueue: EXPECT_TRUE(speaker->enqueue(step.text)); break;
      case Do::stop: speaker->stop(); break;
      case Do::finishOne: EXPECT_TRUE(synthesiser->finishOne()); break;
      case Do::deliverCancellations: synthesiser->deliverCancellations(); break;
    }
    EXPECT_EQ(std::vector<std::string>(synthesiser->log.begin() + static_cast<std::ptrdiff_t>(before),
                                       synthesiser->log.end()),
              step.asked);
    EXPECT_EQ(speaker->isSpeaking(), step.speaking);
    EXPECT_EQ(changes, step.changes);
  }
}

TEST(Speaker, AnUnreachableServiceReadsNothingAndSaysSo) {
  auto [speaker, synthesiser] = makeSpeaker();
  synthesiser->reachable = false;
  EXPECT_FALSE(speaker->speak("Unheard."));
  EXPECT_FALSE(speaker->enqueue("Unheard."));
  EXPECT_FALSE(speaker->isSpeaking());
  // Text with nothing to read asks nothing of the service.
  EXPECT_TRUE(speaker->enqueue(" \n"));
}

TEST(Speaker, EachSentenceGoesOutWithTheVoiceAndRateOfTheMomentItWasQueued) {
  const std::vector<SystemVoice> installed = recordedVoices();
  struct Case {
    const char* name;
    std::vector<SystemVoice> installed;
    std::string locale;
    std::optional<std::string> chosen;
    float rate;
    std::optional<std::string> voice;  // the utterance's
    int synthesiserRate;
  };
  // The expected rates fit (rate - 0.5) / 0.15 * 100, held within -100 and 100: 0.575 gives 50,
  // and 0.2 would give -200 but becomes -100. A chosen voice missing from a known list gives way
  // to one for the locale. With an empty list nothing can be checked, so the choice goes out as it
  // is, or no voice at all if none was chosen.
  const Case cases[] = {
      {"the chosen voice", installed, "en_GB", "German+Alicia", 0.5f, "German+Alicia", 0},
      {"a chosen voice no longer installed", installed, "en_GB", "Gone", 0.35f, "English (Great Britain)", -100},
      {"the locale's region first", installed, "en_US", std::nullopt, 0.65f, "English (America)", 100},
      {"the locale's language", installed, "de_AT", std::nullopt, 0.425f, "German", -50},
      {"no language: English", installed, "C", std::nullopt, 0.575f, "English (America)", 50},
      {"no voice for the language: US English", {{"German", "de", "none"}, {"US", "en-US", "none"}}, "fr_FR",
       std::nullopt, 0.2f, "US", -100},
      {"voices not known yet: the chosen one as it is", {}, "en_GB", "Gone", 0.9f, "Gone", 100},
      {"voices not known yet, none chosen", {}, "en_GB", std::nullopt, 0.5f, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [speaker, synthesiser] = makeSpeaker(c.installed, c.locale);
    speaker->voiceIdentifier = c.chosen;
    speaker->rate = c.rate;
    ASSERT_TRUE(speaker->speak("First. Second."));
    ASSERT_EQ(synthesiser->said.size(), 2u);
    for (const Utterance& utterance : synthesiser->said) {
      EXPECT_EQ(utterance.voice, c.voice);
      EXPECT_EQ(utterance.rate, c.synthesiserRate);
    }
    // A new choice holds for what is queued afterwards.
    speaker->voiceIdentifier = "German";
    speaker->rate = Speaker::defaultRate;
    ASSERT_TRUE(speaker->enqueue("Third."));
    // One expectation serves all the cases: "German" is in every list that is not empty, and an
    // empty list lets a chosen name through. The default rate comes out as 0.
    EXPECT_EQ(synthesiser->said.back(), (Utterance{"Third.", "German", 0}));
  }
}

TEST(VoiceCatalog, ListsTheLanguagesOwnVoicesBestFirstWithTheLocalesRegionAhead) {
  const std::vector<SystemVoice> installed = recordedVoices();
  // Stops here if the fixture could not be read, before the rows fail one by one with a less
  // telling message.
  ASSERT_FALSE(installed.empty());
  struct Case {
    const char* locale;
    std::vector<std::string> names;
  };
  // The voice of the locale's own region leads and the rest follow by name, so "English (Great
  // Britain)" is first for en_GB but fourth for en_US. Variants such as "German+Alicia" are left
  // out, which leaves de_DE a single entry. An unknown language gives an empty list, without the
  // fall back to English that the speaker makes.
  const Case cases[] = {
      {"en_GB",
       {"English (Great Britain)", "English (America)", "English (America, New York City)", "English (Caribbean)",
        "English (Lancaster)", "English (Received Pronunciation)", "English (Scotland)", "English (West Midlands)"}},
      {"en_US",
       {"English (America)", "English (America, New York City)", "English (Caribbean)", "English (Great Britain)",
        "English (Lancaster)", "English (Received Pronunciation)", "English (Scotland)", "English (West Midlands)"}},
      {"de_DE", {"German"}},
      {"pt_BR", {"Portuguese (Brazil)", "Portuguese (Portugal)"}},
      {"xx_YY", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    std::vector<std::string> names;
    for (const VoiceOption& option : VoiceCatalog::options(installed, c.locale)) names.push_back(option.name);
    EXPECT_EQ(names, c.names);
  }
}

TEST(VoiceCatalog, NamesVoicesByRegionGenderAndQuality) {
  struct Case {
    VoiceOption option;
    const char* descriptiveName;
  };
  // An empty gender is dropped together with its comma. Quality 1 reads Standard, 2 Enhanced and 3
  // Premium, and 4 still reads Premium. A language code without a label of its own, such as pt_BR,
  // is shown as it was given.
  const Case cases[] = {
      {{"a", "Ava", "en-US", 3, "female"}, "Ava \u00B7 US English, female, Premium"},
      {{"b", "English (Great Britain)", "en_GB", 1, ""}, "English (Great Britain) \u00B7 British English, Standard"},
      {{"c", "Lee", "en-AU", 2, "male"}, "Lee \u00B7 Australian English, male, Enhanced"},
      {{"d", "English (Scotland)", "en-GB-SCOTLAND", 1, ""}, "English (Scotland) \u00B7 en-GB-SCOTLAND, Standard"},
      {{"e", "Odd", "pt_BR", 4, ""}, "Odd \u00B7 pt_BR, Premium"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option.name);
    EXPECT_EQ(c.option.descriptiveName(), c.descriptiveName);
  }
  // Hyphen and underscore count alike, but case matters: "en-us" finds no label and comes back
  // unchanged, as does "en" without a region.
  for (const auto& [code, label] : std::vector<std::pair<const char*, const char*>>{
           {"en-IE", "Irish English"}, {"en_ZA", "South African English"}, {"en-IN", "Indian English"},
           {"en-CA", "Canadian English"}, {"en-us", "en-us"}, {"en", "en"}})
    EXPECT_EQ(VoiceCatalog::regionLabel(code), label) << code;
}

// A voice's words from the speech service or the settings go back to the service in its line-based
// commands: only plain text does.
TEST(VoiceCatalog, OnlyPlainTextIsAVoicesName) {
  struct Case {
    const char* name;
    std::string text;
    bool plain;
  };
  // The empty text is allowed because a voice may have no variant. The limit is inclusive: 200
  // letters pass and 201 do not. Accented letters pass as valid UTF-8, while a lone 0xFF byte is
  // refused.
  const Case cases[] = {
      {"a service's name", "English (America)", true},
      {"a Festival voice", "cmu_us_slt_arctic_hts", true},
      {"letters with accents", "Zo\u00EB", true},
      {"no variant", "", true},
      {"a line break", "Kal\r\nSET self RATE 100", false},
      {"a newline alone", "Kal\nQUIT", false},
      {"a tab", "Kal\tKed", false},
      {"a delete character", "Kal\x7F", false},
      {"not UTF-8", "Kal\xFF", false},
      {"longest", std::string(200, 'a'), true},
      {"too long", std::string(201, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(VoiceCatalog::plainName(c.text), c.plain) << c.name;
}

}  // namespace speaker_tests
