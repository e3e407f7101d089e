/*
 * Turns a snapshot of facts into the checklist's rows and tests whether a speech model is
 * installed. rows() does no probing of its own: the caller gathers the Facts first and calls it
 * again when they change, so equal facts give equal rows. The first four rows depend on the facts;
 * the last two are fixed information. recognitionModelInstalled() is the only part that touches
 * the disk.
 */
#include "Onboarding/SetupChecklist.hpp"

#include <system_error>

namespace sundrelane::SetupChecklist {

// For dictation the microphone is settled before the model: no answer yet gives "Checking…" and no
// verdict, false gives "No microphone" whether or not a model exists, and true leaves the model to
// decide. A default Facts holds false, not an empty optional, so it reads "No microphone"; a
// caller still waiting has to clear the value.
std::vector<Row> rows(const Facts& f) {
  std::vector<Row> out;
  // `action` and `actionLabel` test the same fact so that the button and its title come and go
  // together. The explicit std::optional is needed because std::nullopt and a bare Action have no
  // common type for the conditional. The designated initialisers have to keep the order of Row's
  // fields.
  out.push_back(Row{
      .id = "ollama",
      .title = "Ollama, to run models on this computer",
      .status = f.serverRunning ? "Running" : "Not running",
      .good = f.serverRunning,
      .why = "Ollama is a free app that runs AI models on your own computer. It is what lets Orvik answer without "
             "sending your words anywhere, and it is the only way Private chats work.",
      .required = "Needed for local models and Private chats. Skip it if you will only use a cloud service.",
      .action = f.serverRunning ? std::nullopt : std::optional(Action::getServer),
      .actionLabel = f.serverRunning ? "" : "Get Ollama",
  });
  // Unlike the server's button, this one stays when the row is in order, since the user may want
  // further models: 0 gives "None installed yet" and false, 3 gives "3 installed" and true.
  out.push_back(Row{
      .id = "model",
      .title = "At least one model",
      .status = f.models == 0 ? "None installed yet" : std::to_string(f.models) + " installed",
      .good = f.models > 0,
      .why = "A model is the AI itself, stored as files on this computer. Settings → Orvik AI → Models shows which "
             "ones fit this computer and can download one for you.",
      .required = "Needed for local answers.",
      .action = Action::openModels,
      .actionLabel = "Open Models",
  });
  // The symbol and the button follow the sections that opened; the count, those configured.
  out.push_back(Row{
      .id = "wiki",
      .title = "A wiki folder",
      .status = f.sectionsOpen ? std::to_string(f.sections) + " added" : "None yet",
      .good = f.sectionsOpen,
      .why = "Your Library is made of folders of plain text notes on this computer, in sections you name (Personal, "
             "Team, Private, Shared…). Orvik keeps what is worth saving there, after you approve it. The files are "
             "yours and stay readable without Orvik.",
      .required = "Recommended. Without one, Save and Query are switched off.",
      .action = f.sectionsOpen ? std::nullopt : std::optional(Action::addSection),
      .actionLabel = f.sectionsOpen ? "" : "Add a section",
  });
  // Dictation runs on this computer with the packaged recognition model; there is no system switch or
  // permission to send the user to, so the row checks what it needs instead.
  out.push_back(Row{
      .id = "dictation",
      .title = "Dictation (to speak your messages)",
      .status = !f.microphone    ? "Checking…"
                : !*f.microphone ? "No microphone"
                : f.recognitionModel ? "Ready"
                                     : "No recognition model",
      // Nothing is said about it while the microphone is still being looked for.
      .good = f.microphone ? std::optional(*f.microphone && f.recognitionModel) : std::nullopt,
      .why = "Orvik turns your speech into text on this computer, with the English recognition model of the "
             "system’s “pocketsphinx-en-us” package and the microphone the system offers. It understands basic "
             "English only. Your voice is never recorded to a file or sent to any server.",
      .required = "Optional. Only needed if you want to talk instead of type.",
      .action = std::nullopt,
      .actionLabel = "",
  });
  // This row and the next do not read the facts. Their empty `good` keeps them from counting as in
  // order or as needing attention.
  out.push_back(Row{
      .id = "keychain",
      .title = "A password prompt from the keyring",
      .status = "Expected",
      .good = std::nullopt,
      .why = "Orvik keeps the key that locks your saved conversations, and any AI service keys you add, in the "
             "system’s keyring (the Secret Service, such as GNOME Keyring or KWallet). When the keyring is locked, "
             "the system asks for its password to unlock it. Unlocking it when you log in spares you the prompt.",
      .required = "Needed. This is what keeps your conversations encrypted on this computer.",
      .action = std::nullopt,
      .actionLabel = "",
  });
  out.push_back(Row{
      .id = "network",
      .title = "Network: only what you choose",
      .status = "Nothing else",
      .good = std::nullopt,
      .why = "Orvik has no analytics and no tracking. It contacts the AI service you pick for a conversation (or "
             "your local Ollama), and otherwise only the feeds, web pages and model downloads you ask for. Before "
             "anything goes to a cloud service it hides personal details and shows you what it found.",
      .required = "Nothing to set up.",
      .action = std::nullopt,
      .actionLabel = "",
  });
  return out;
}

// All three parts have to be there, and the check stops at the first one missing. It looks at
// presence and kind only and does not open the files; symbolic links are followed.
bool recognitionModelInstalled(const std::filesystem::path& folder) {
  // Passing an error code selects the overloads that do not throw. Its value is not read, because
  // a failed lookup already returns false.
  std::error_code error;
  return std::filesystem::is_directory(folder / "en-us", error) &&
         std::filesystem::is_regular_file(folder / "en-us.lm.bin", error) &&
         std::filesystem::is_regular_file(folder / "cmudict-en-us.dict", error);
}

}  // namespace sundrelane::SetupChecklist
