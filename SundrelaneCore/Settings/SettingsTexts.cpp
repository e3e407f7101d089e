/*
 * Supplies the wording of the settings window: one table of fixed texts looked up by key, and
 * small functions for the texts that depend on a value. The table is built at compile time and
 * `words` exposes it as a view, so nothing is allocated or changed at run time. The functions keep
 * no state and may be called in any order; each copies its arguments into a new string the caller
 * owns. They decide wording only: whether a server runs, a key is saved or a shortcut is being
 * recorded is passed in by the caller.
 */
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
    // The assistant pane's parts.
    {"partModels", "Models"},
    {"partKeys", "API keys"},
    {"partVoice", "Voice"},
    // Appearance.
    {"modeHeader", "Mode"},
    {"modeNote", "Light or dark. \u201cMatch my computer\u201d follows your system setting. The sun and moon button at the bottom of the sidebar switches too."},
    {"themeHeader", "Theme"},
    {"themeNote", "A theme changes the colors, the fonts, the Orvik name and the picture at the foot of the sidebar. Every theme has a light and a dark version and is checked to stay readable."},
    {"readingHeader", "Reading text"},
    {"textSize", "Text size"},
    {"readingNote", "The size applies to your messages, Orvik\u2019s answers and Library pages alike. They are set in a serif, with lines kept to a comfortable length (about 70 to 80 characters), line spacing near 140 percent, curly quotes, real dashes, and one space between sentences. This only changes how text looks; what you write and save is never altered."},
    {"sidebarHeader", "Sidebar"},
    {"dragToMove", "Drag to move"},
    {"resetOrder", "Reset to the default order"},
    {"sidebarNote", "Choose which places show at the top of the sidebar and drag them into the order you like (you can also drag them in the sidebar itself, or right-click one to hide it). A hidden place\u2019s shortcut is switched off. The RSS Reader only contacts a website when you add a feed or press Refresh."},
    {"vpnLightHeader", "VPN light"},
    {"showVPNLight", "Show a small VPN light in the sidebar"},
    {"vpnLightNote", "What the light means, the kill switch and your VPN\u2019s name are in the Network tab."},
    {"calendarHeader", "Calendar"},
    {"showCalendar", "Show the calendar"},
    {"calendarSide", "Where the calendar sits"},
    {"calendarNote", "Week start and other calendar settings are in the Calendar tab."},
    {"openingHeader", "Opening"},
    {"openTo", "Open Orvik to"},
    {"playIntro", "Play the opening animation (the sun rising over the waves)"},
    {"introContent", "Under the name, show"},
    {"introNote", "Weather is not offered yet: it needs an internet connection that has not been approved. The day summary counts today\u2019s events and your open to-dos; it uses only what is on this computer."},
    {"reduceMotionNote", "The animation is skipped automatically when this computer is set to reduce motion."},
    {"showTourAgain", "Show the welcome tour again"},
    {"showTourAgainHelp", "Eight short boxes around the main window. Also in the Help menu."},
    {"layoutHeader", "Layout"},
    {"showSidebar", "Show the sidebar"},
    {"showSidePanel", "Show the side panel (Context, To-do, Citations)"},
    {"layoutNote", "Focus mode (Shift+Ctrl+F) hides both so only the conversation is left. The command palette is Ctrl+K."},
    // Network.
    {"vpnHeader", "VPN"},
    {"vpnServiceName", "My VPN service (shown in the tooltip, for example iVPN)"},
    {"killSwitch", "VPN kill switch: stop Orvik\u2019s own internet use when no VPN is connected"},
    {"killSwitchNote", "The kill switch covers only Orvik\u2019s own connections (cloud models, RSS feeds, the browser). Local models on this computer keep working. It is not a firewall and does not touch other apps. If the system cannot report your VPN, Orvik stays offline."},
    {"vpnLightMeaning", "The light shows a shield when the system reports a VPN as connected (as NetworkManager reports it, or a WireGuard or tunnel interface that is up) and a crossed-out shield when it does not. Orvik does not run or check a VPN: it only reads what the system says, so the light cannot tell you that your traffic is really protected. Set up a VPN service in its own app or in the system settings \u2192 VPN."},
    // Calendar.
    {"foldAgenda", "Fold away the day\u2019s plans under the calendar"},
    {"weekStartsOn", "Week starts on"},
    {"calendarOwnNote", "Orvik\u2019s calendar is its own and stays on this computer, encrypted. It is not linked to iCloud, Google or any other calendar yet. Reminders and alerts are not built."},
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
    // RSS Reader.
    {"rssHeader", "RSS Reader"},
    {"showRSS", "Show the RSS Reader in the sidebar"},
    {"sortArticlesBy", "Sort articles by"},
    {"feedsLabel", "Feeds"},
    {"rssNote", "The RSS Reader only contacts a website when you add a feed or press Refresh, and only over https. Articles are shown as plain text: pictures, scripts and links inside them are never loaded. Your feeds, articles and read marks are stored encrypted on this computer."},
    {"rssKeys", "Keys: Shift+Ctrl+R opens the Reader; ↑ ↓ move through the left column, Tab or → into the articles, Shift+Tab or ← back."},
    // Notes.
    {"notesHeader", "Notes"},
    {"showNotes", "Show Notes in the sidebar"},
    {"notesLabel", "Notes"},
    {"newNotesKept", "New notes are kept"},
    {"notesFolder", "Notes folder"},
    {"notesNote", "Encrypted notes are kept in one encrypted file in Orvik’s own folder, with the same key as your conversations. Plain-file notes are ordinary Markdown files in the notes folder you choose, readable by any app (and synced if that folder is). You can switch any single note in its menu. Notes are saved as you type and found by Ctrl+K at once."},
    {"notesKeys", "Ctrl+J opens Notes. Sync and audio notes are not built."},
    // Mail.
    {"mailHeader", "Test mailbox"},
    {"mailNote", "Mail is a practice space for now: the people are made up, a model on this computer writes their replies, and nothing is emailed. Real accounts (for example Proton Mail) come later and will need their own decision."},
    {"mailModel", "Model that plays the people"},
    {"mailModelNote", "Only a model on this computer is used, with the same check as Private mode; a cloud model is never asked."},
    {"peopleHeader", "People"},
    {"personName", "Name"},
    {"personAbout", "Who they are (the model plays them from this)"},
    {"addPerson", "Add a person"},
    {"startMailOver", "Start the test mailbox over"},
    {"startMailOverQuestion", "Start over? All test messages and people are replaced with the starting ones."},
    {"startOver", "Start over"},
    // Browser.
    {"browserHeader", "Browser"},
    {"searchWith", "Search with"},
    {"blockTrackers", "Block ads and trackers, and cookies from other sites"},
    {"blockTrackersNote", "Ad and tracker blocking uses EasyList and EasyPrivacy by The EasyList authors (easylist.to), CC BY-SA 3.0, as Debian packages them."},
    {"stripTracking", "Remove tracking parts from addresses (utm_source, fbclid\u2026)"},
    {"httpsOnly", "Open secure (https) versions of pages only"},
    {"blockPopups", "Block pop-ups"},
    {"allowJavaScript", "Allow JavaScript (many sites need it)"},
    {"pageColors", "Page colors"},
    {"darkenPages", "Darken pages that have no dark look of their own (experimental)"},
    {"rememberSignIns", "Remember cookies and sign-ins between launches"},
    {"clearBrowsingData", "Clear browsing data now"},
    {"easyListCredit", "EasyList credit and license"},
    {"browserNote", "Every switch starts on the private choice, and nothing is remembered after you quit unless you turn the last one on. This is Qt WebEngine, kept current by the system\u2019s updates; it is not as hardened against fingerprinting as LibreWolf, and it has no warning about fraudulent sites: check the address before you type a password. Page colors follow a change fully after Orvik starts again. Kagi needs your own Kagi account. Downloads, camera, microphone and pop-ups are always refused."},
    // Voice.
    {"voiceHeader", "Orvik\u2019s voice"},
    {"voicePicker", "Voice"},
    {"yourNameForIt", "Your name for it"},
    {"hearIt", "Hear it"},
    {"onlyStandardVoices", "This computer only has standard voices, which sound robotic. Far more natural voices are free Debian packages: install one of the voices worth downloading below with the system\u2019s package manager, then come back and choose it here."},
    {"moreVoices", "Orvik uses the best voice on this computer unless you choose another. More voices come as Debian packages: see the voices worth downloading below."},
    {"worthDownloading", "Voices worth downloading"},
    {"downloadNote", "Orvik does not install packages for you. Install the package of a voice below, together with speech-dispatcher-festival, with the system\u2019s package manager (for example sudo apt install festvox-us-slt-hts speech-dispatcher-festival), then come back: the voice appears in the list above."},
    {"whereToLook", "These voices speak through speech-dispatcher\u2019s Festival module: choose Festival as its default module (DefaultModule in speech-dispatcher\u2019s speechd.conf) to hear them."},
    {"voiceInstalled", "Installed"},
    {"voiceNotInstalled", "Not installed"},
    {"voicesLocal", "Voices run on this computer. Nothing you hear is recorded or sent anywhere."},
    {"wakeHeader", "Hey Orvik"},
    {"listenForWake", "Listen for \u201CHey Orvik\u201D"},
    {"wakeStarts", "When I say it, start"},
    {"voiceShowsAs", "Voice conversations show as"},
    {"wakeNote", "This is off until you turn it on. While it is on, this computer\u2019s microphone is open, and Orvik shows \u201CListening for Hey Orvik\u201D in its window. Orvik\u2019s speech recognizer runs on this computer only and understands basic English only. It looks for the phrase and throws away everything else at once: nothing it hears is stored, logged or sent anywhere. It pauses by itself when the computer sleeps or the screen locks, and while you are dictating or in a voice conversation. It can mishear, so it may trigger on similar words or miss you in a noisy room. You can mute it any time from the strip at the top of Orvik\u2019s window."},
    // Friends.
    {"friendsHeader", "Test friends"},
    {"friendsNote", "Friends is a practice space for now: the friends are made up, a model on this computer writes their replies (the same model as Mail), and nothing is sent to anyone. Real messaging needs its own decision and an outside security review first."},
    {"myHandle", "Your @ name (messages with @me or this name show under @Me)"},
    {"friendsListHeader", "Friends"},
    {"addFriend", "Add a friend"},
    {"startFriendsOver", "Start the test friends over"},
    {"startFriendsOverQuestion", "Start over? All test chats and friends are replaced with the starting ones."},
    // Shortcuts.
    {"shortcutsHeader", "Bring Orvik to the front from anywhere"},
    {"globalShortcut", "Global shortcut"},
    {"whenPressed", "When pressed"},
    {"voiceShortcut", "Voice conversation shortcut"},
    {"twoShortcutsNote", "The first shortcut opens Orvik (and can start dictation). The second opens Orvik and starts a hands-free voice conversation: you speak, Orvik answers aloud, and listening starts again."},
    {"shortcutChoiceNote", "Choose a key such as F13, or a combination like Alt+Space. Pressing it opens Orvik from any app, and pressing it again tucks Orvik away. It needs no extra permission and cannot read what you type in other apps: the system only tells Orvik when exactly this combination is pressed. If another app already uses the combination, pick a different one."},
    {"insideOrvik", "Inside Orvik"},
    {"insideOrvikNote", "You can also see this list from the Help menu or with Ctrl+/."},
};

}  // namespace

// The span points straight at the table and copies nothing. The table has static storage, so the
// span stays valid for the whole run and may be kept, and any thread may read it because the
// entries are constant.
std::span<const Word> words() { return kWords; }

// The message for an emptied @ name. `kept` is the name that stays in force, not what the user
// typed; this function only words the refusal, and keeping the old name is up to the caller.
std::string handleRefused(std::string_view kept) {
  // The name goes between curly quotes exactly as given, with no trimming and no "@" added. The
  // view is copied into a string first because `+` joins a literal to a std::string, not to a
  // string_view.
  return "Your @ name can\u2019t be empty, so it stays \u201C" + std::string(kept) + "\u201D until you type another.";
}

// Joins the voice's name and its package as "<name> (<package>)". The package is part of the line
// because the user has to type it into the system's package manager; Orvik installs nothing
// itself, as the "downloadNote" text tells them.
std::string suggestionName(const VoiceSettings::Suggestion& suggestion) {
  return std::string(suggestion.name) + " (" + std::string(suggestion.package) + ")";
}

// The second line of a suggestion, "<region> · <kind>". It leaves out the name and package, which
// `suggestionName` already gives, so the two can be shown together without repeating anything.
std::string suggestionDetail(const VoiceSettings::Suggestion& suggestion) {
  // The middle dot and its spaces are always added, so an empty region or kind would leave the dot
  // standing at one end of the line.
  return std::string(suggestion.region) + " \u00B7 " + std::string(suggestion.kind);
}

// The placeholder of an API key field. It takes only whether a key is saved, never the key, so no
// part of a key can show up in the text. A saved key therefore leads to an offer to replace it and
// not to a masked copy.
std::string keyPlaceholder(bool saved) {
  return saved ? "Key saved. Paste a new one to replace it" : "Paste API key";
}

// Puts the provider's title before "API key", so that the fields of several providers can be told
// apart by name. The title is used as given; an empty one would leave the text starting with a
// space.
std::string keyFieldName(std::string_view providerTitle) { return std::string(providerTitle) + " API key"; }

// The status line of the Ollama server. `modelCount` matters only while the server runs, so a
// caller may pass 0 for a stopped one without that number being shown.
std::string serverStatus(bool running, std::size_t modelCount) {
  // Checked first: a count next to a stopped server would suggest that the models can be used now.
  if (!running) return "Ollama isn\u2019t running";
  // The number is the caller's count, written in plain digits without grouping: 12 gives "Ollama
  // is running (12 models)".
  return "Ollama is running (" + std::to_string(modelCount) + " models)";
}

// The text for an empty list of installed models. It does not look at the list itself, so the
// caller must use it only when there is nothing to show. The two cases are kept apart because an
// empty list means something different in each.
std::string noInstalledModels(bool running) {
  // With the server running, the empty list is taken at its word and the user is pointed to the
  // downloads. With it stopped, the models may well be there but can't be listed, so the text asks
  // for Ollama to be opened and does not claim that none are installed.
  return running ? "No models installed yet. Download one below."
                 : "Ollama isn\u2019t running. Open the Ollama app to see and download models.";
}

// Says a rating in words, where `ModelsSettings::stars` gives it as five symbols. The two round
// differently: for 3.7 the symbols are three full stars, a half and an empty one, while this text
// reads "3.7 out of 5 stars". For ratings in halves they agree.
std::string starsName(double value) {
  // Ample for a rating from 0 to 5, which needs at most three characters and the closing zero. A
  // far larger number would be cut to 31 characters, since `snprintf` is given the size of the
  // buffer and ends the text within it.
  char number[32];
  // `fmod` by 1 leaves the fraction, so a whole rating drops its decimal: 4.0 gives "4" and 3.5
  // gives "3.5". The test looks at the value before rounding, so 4.96 has a fraction, takes "%.1f"
  // and reads "5.0". The decimal sign follows the C locale of the process, so one that sets a
  // German numeric locale would get "3,5".
  std::snprintf(number, sizeof number, std::fmod(value, 1.0) == 0 ? "%.0f" : "%.1f", value);
  // The scale is fixed text. The value is not limited to it here, so the caller must keep the
  // rating between 0 and 5 for the sentence to make sense.
  return std::string(number) + " out of 5 stars";
}

// Adds only the lead-in; the description follows unchanged. An empty one would leave "Suits: "
// alone, so a caller with nothing to say should skip the line.
std::string suitsLine(std::string_view suits) { return "Suits: " + std::string(suits); }

// Names the label field after its model, so that fields in a list of models differ from one
// another. The model's name is used whole, tag included: "qwen3:8b" gives "Your name for
// qwen3:8b", which keeps two sizes of one model apart.
std::string modelLabelFieldName(std::string_view model) { return "Your name for " + std::string(model); }

// The text on a shortcut recorder's button, for its three states: recording, nothing set, and set.
// `display` is the shortcut already written out for the user; it is shown as it is and not parsed
// or checked.
std::string recorderButton(bool recording, std::string_view display) {
  // Recording wins over a shortcut that is already set. Otherwise the button would go on showing
  // the old keys while it waits for new ones, and the user could not tell that it is listening.
  if (recording) return "Press the keys you want\u2026";
  // An empty `display` stands for no shortcut, so the button never appears blank. Both branches
  // become a std::string, so the result does not depend on the view's text staying alive after the
  // call.
  return display.empty() ? "Not set" : std::string(display);
}

}  // namespace sundrelane::SettingsTexts
