#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The setup checklist's rows: what the assistant needs from this computer, each with its live status and
// the one thing the user can do about it. Pure values of the facts handed in; any thread.
namespace sundrelane::SetupChecklist {

// What a row's button does.
enum class Action {
  getServer,   // opens the local model server's download page in the web browser
  openModels,  // opens the settings window on modelsPane; the checklist stays open
  addSection,  // marks the checklist done, closes it and asks for the add-section sheet
};

struct Row {
  std::string id;
  std::string title;
  std::string status;        // a short status word or count
  std::optional<bool> good;  // true in order, false needs attention, none: nothing the app can check
  std::string why;           // what the item is and why it matters
  std::string required;      // whether it is needed
  std::optional<Action> action;
  std::string actionLabel;   // the button's title; empty without an action

  bool operator==(const Row&) const = default;
};

// What the rows are worked out from.
struct Facts {
  bool serverRunning = false;       // the local model server answered
  std::size_t models = 0;           // models it lists
  bool sectionsOpen = false;        // at least one Library section is open
  std::size_t sections = 0;         // Library sections configured
  // The system lists an audio input; none while the answer is awaited (the voice library loads first).
  std::optional<bool> microphone = false;
  bool recognitionModel = false;    // the speech recognition model is installed

  bool operator==(const Facts&) const = default;
};

// The six rows, in order: "ollama", "model", "wiki", "dictation", "keychain", "network".
std::vector<Row> rows(const Facts& facts);

// The download page the "Get Ollama" button opens.
inline constexpr std::string_view serverDownloadURL = "https://ollama.com/download";
// The settings pane "Open Models" shows: Orvik AI, whose first part lists the models.
inline constexpr std::string_view modelsPane = "assistant";

// The English speech recognition model of the system's packages.
inline constexpr std::string_view recognitionModelFolder = "/usr/share/pocketsphinx/model/en-us";

// Whether `folder` holds a complete recognition model: its acoustic model folder, language model and
// pronouncing dictionary. Never fails; an unreadable folder counts as missing.
bool recognitionModelInstalled(const std::filesystem::path& folder);

}  // namespace sundrelane::SetupChecklist
