#include "Settings/SettingsTexts.hpp"

#include <cmath>
#include <cstdio>

namespace sundrelane::SettingsTexts {

namespace {

constexpr Word kWords[] = {
    // The window and its tabs.
    {"windowTitle", "Settings"},
    {"paneAppearance", "Appearance"},
    {"paneOrvikAI", "Orvik AI"},
    {"paneLibrary", "Library"},
    {"panePrivacy", "Privacy"},
    {"paneBrowser", "Browser"},
    {"paneRSS", "RSS Reader"},
    {"paneNotes", "Notes"},
    {"paneMail", "Mail"},
    {"paneFriends", "Friends"},
    {"paneNetwork", "Network"},
    {"paneCalendar", "Calendar"},
    {"paneShortcuts", "Shortcuts"},
    {"notBuilt", "Nothing is here yet."},
    // The assistant pane's parts.
    {"partModels", "Models"},
    {"partKeys", "API keys"},
    {"partVoice", "Voice"},
    // Local models.
    {"thisComputer", "This computer"},
    {"fitNote", "The models Orvik lists below as comfortable should fit in memory with room left for the system and your chat. These are rules of thumb, not guarantees."},
    {"installedModels", "Installed models"},
    {"tested", "tested"},
    {"accuracy", "Accuracy"},
    {"speed", "Speed"},
    {"estimatedStars", "Stars are estimated from the model\u2019s size."},
    {"labelHelp", "This is the name shown in the model picker. Leave it empty to use the automatic description."},
    {"labelField", "Your name for it"},
    {"recommended", "Recommended for this computer"},
    {"sizesNote", "Sizes are approximate; check ollama.com for current figures. Downloads are done by the Ollama app on this computer. Orvik only asks it to start."},
    {"addByName", "Add any model by name"},
    {"modelNamePlaceholder", "qwen3:8b  or  hf.co/user/model-GGUF:Q4_K_M"},
    {"modelName", "Model name"},
    {"download", "Download"},
    {"cancel", "Cancel"},
    {"installed", "\u2713 Installed"},
    {"whereModelsComeFrom", "Ollama can fetch models from its own library and from Hugging Face (names that start with hf.co/). Browse ollama.com/library or huggingface.co for names. Community-modified models are marked, because some have their safety rules removed."},
    {"starEmpty", "\u2606"},
    {"starFull", "\u2605"},
    // API keys.
    {"keysNote", "Keys are stored in this computer\u2019s Keychain, never in a file, and are only sent to the provider they belong to."},
    {"save", "Save"},
    {"remove", "Remove"},
    {"savedInKeychain", "\u2713 Saved in Keychain"},
    {"keychainUnavailable", "The system keychain can\u2019t be reached or is locked, so keys cannot be stored here."},
    {"whereKey", "Where do I get a key?"},
    {"localModels", "Local models"},
    {"serverRunningMark", "\u2713"},
    {"serverStoppedMark", "\u2715"},
    {"refresh", "Refresh"},
    {"getOllama", "Get Ollama"},
    // Privacy.
    {"newConversations", "New conversations"},
    {"newChatsPrivate", "Start every new conversation Private"},
    {"privateNote", "Private sends a conversation only to a model Orvik has checked runs on this computer, and refuses anything else. To use a cloud model, switch Private off in the chat before its first message: once a Private chat has a message, it stays Private."},
    {"howProtected", "How Orvik protects you"},
    {"encrypted", "Conversations are encrypted on this computer (AES-256)."},
    {"privateLocal", "Private conversations only use local models."},
    {"lockedChats", "A chat you lock with a password is sealed with its own key. Orvik does not store your password, and without the password or the recovery code nobody can open the chat, including Orvik. If you lose both, the chat cannot be recovered."},
    {"detection", "Before sending to a cloud model, Orvik looks for common identifiers such as emails and card numbers, the terms you list, and, with the name finder on, names of people, places and organizations, and offers to hide them. It misses things and sometimes flags harmless words, so keep anything truly sensitive on a local model with Private on."},
    {"noAnalytics", "No analytics. The app contacts only the AI providers you choose and the sites you ask it to reach: feeds you add, pages you open and models you download."},
    {"goodToKnow", "Good to know"},
    {"detectionLimits", "Detection is automatic and can\u2019t catch everything, such as street addresses or health details. For anything truly sensitive, mark the conversation Private and use a local model."},
    // The hide list.
    {"hideHeader", "Hide before cloud sends"},
    {"hideNote", "Words on this list are swapped for tags like [TERM_1] before anything goes to a cloud model, and your real words come back in the reply on this computer. Local models never need this. The list is stored encrypted on this computer."},
    {"alwaysHide", "Always hide these words"},
    {"alwaysHideHelp", "One per line. For example: a client\u2019s name, a project code name, your home address. Each becomes a tag like [TERM_1] before a cloud send."},
    {"findNames", "Also look for names of people, places and organizations"},
    {"findNamesHelp", "Uses Orvik\u2019s own word lists and rules on this computer, a heuristic. It can miss names and flag ordinary words, so it never replaces the list above."},
    {"neverFlag", "Never flag these words"},
    {"neverFlagHelp", "One per line. For harmless names the name finder flags by mistake, such as your own company\u2019s public name. Only names, places and organizations can go here, never numbers or emails."},
    {"trial", "Test what would be hidden"},
    {"trialHelp", "Type or paste something to see exactly what a cloud model would receive. This uses the same code as a real send, and nothing is sent."},
    {"nothingHidden", "Nothing would be hidden."},
    {"sendHistory", "Send history"},
    {"sendHistoryHelp", "A short record of cloud sends where something was found, so you can see what Orvik has been doing. It holds times, who received the message and counts only. It never holds your message or any hidden words, and it is stored encrypted on this computer."},
    {"nothingYet", "Nothing yet."},
    {"clearHistory", "Clear send history"},
    {"hideListUnreadable", "\u26A0 The saved list couldn\u2019t be read, so cloud sends are paused. The file is kept as it is, so edits here can\u2019t be saved over it."},
    // The shortcut recorder.
    {"clearShortcut", "Clear"},
};

}  // namespace

std::span<const Word> words() { return kWords; }

std::string keyPlaceholder(bool saved) {
  return saved ? "Key saved. Paste a new one to replace it" : "Paste API key";
}

std::string keyFieldName(std::string_view providerTitle) { return std::string(providerTitle) + " API key"; }

std::string serverStatus(bool running, std::size_t modelCount) {
  if (!running) return "Ollama isn\u2019t running";
  return "Ollama is running (" + std::to_string(modelCount) + " models)";
}

std::string noInstalledModels(bool running) {
  return running ? "No models installed yet. Download one below."
                 : "Ollama isn\u2019t running. Open the Ollama app to see and download models.";
}

std::string starsName(double value) {
  char number[32];
  std::snprintf(number, sizeof number, std::fmod(value, 1.0) == 0 ? "%.0f" : "%.1f", value);
  return std::string(number) + " out of 5 stars";
}

std::string suitsLine(std::string_view suits) { return "Suits: " + std::string(suits); }

std::string modelLabelFieldName(std::string_view model) { return "Your name for " + std::string(model); }

std::string recorderButton(bool recording, std::string_view display) {
  if (recording) return "Press the keys you want\u2026";
  return display.empty() ? "Not set" : std::string(display);
}

}  // namespace sundrelane::SettingsTexts
