/*
 * Holds the help sheet's text in tables built at compile time and hands it out as one read-only
 * span. Each topic has its own array of steps; a row of kTopics ties an id, a title and an icon
 * name to one of those arrays, and topics() returns a span over the rows. The spans copy nothing:
 * they point at arrays with static storage, so a caller may keep them for the life of the program.
 * Shortcuts and menu names are typed into the sentences by hand, so renaming one elsewhere means
 * editing the text here too.
 */
#include "Onboarding/HelpGuide.hpp"

namespace sundrelane::HelpGuide {

namespace {

// A comma outside the quotes ends a step; neighbouring literals without one are joined. These four
// source lines therefore make three steps, and a forgotten comma would merge two steps and still
// compile.
constexpr std::string_view kStart[] = {
    "Press Ctrl+N for a new conversation, then type in the box at the bottom and press Ctrl+Return to send.",
    "Pick the model from the button at the top. Models on this computer and cloud models (with your own key) are "
    "both listed.",
    "The empty chat offers a few starter ideas. Tapping one only fills the box; you can change it before sending.",
};
// Joined literals get no space between them, so a piece that is continued has to end with one, as
// the first line does after "such as".
constexpr std::string_view kFind[] = {
    "Ctrl+K opens the command palette. Type a word to find a conversation, a Library page or an action such as "
    "New conversation, Add a to-do or Run an agent.",
    "Use the arrow keys and press Return to choose.",
};
// Private is about where the model runs and Incognito about what is kept, so neither step may
// promise the other's effect. The "ollama" row of the setup checklist also describes Private chats
// and has to agree with the first step.
constexpr std::string_view kPrivate[] = {
    "Private (the sunglasses button): this chat only uses models running on this computer. Cloud models are "
    "refused, and Orvik checks the model’s files are really here before each send.",
    "Incognito (the ghost): this chat is not saved to disk and can’t be saved to your Library. It disappears "
    "when you quit.",
};
// The steps follow the order in which the user meets them: propose, review, save. The promise that
// nothing is stored without approval returns in the document, agent, feed and browser topics, so a
// change to that rule touches those texts as well.
constexpr std::string_view kSave[] = {
    "Press Ctrl+S. Orvik reads the conversation and proposes changes to your Library pages.",
    "You review every change. Untick what you don’t want, and use Edit text… to put it in your own words.",
    "Nothing is added to your Library until you press Save. Afterwards you can undo the save, or restore an "
    "earlier version from a page’s history.",
};
// The commas inside the quotes are text, as in the list of older commands, and do not split the
// step there; the array has two steps.
constexpr std::string_view kWikis[] = {
    "The “Use my Library” button has three settings: Off, Auto and Always.",
    "Type /library before a message to use your Library for that message, or /nolibrary to skip it once. (/kb, "
    "/nokb, /wiki and /nowiki still work.)",
};
// Attaching adds a file to one chat, while importing makes Library pages, hence two steps. Both
// name their palette action in words the user will look for, so they have to follow the palette's
// wording.
constexpr std::string_view kDocuments[] = {
    "Use the paperclip, or Attach a document in Ctrl+K, to add a PDF, Word or text file to a chat. Scanned PDFs "
    "are read on this computer.",
    "To turn a document into Library pages, use Import a document into your Library in Ctrl+K. You review the "
    "pages before anything is saved.",
};
// No other topic tells the user how a chat can be lost for good: by losing both the password and
// the recovery code, or by deleting it. Keep both warnings when shortening the text.
constexpr std::string_view kLock[] = {
    "A chat you lock with a password is sealed with its own key. Orvik does not store your password. If you lose "
    "both the password and the recovery code, the chat cannot be recovered.",
    "Write the recovery code down when it is shown. Deleting a locked chat can’t be undone.",
    "Shift+Ctrl+H shows hidden chats.",
};
// Two joined literals make an array of one, so this topic's span has length 1; code that shows the
// steps cannot count on a second.
constexpr std::string_view kTodo[] = {
    "Alt+Ctrl+T adds a to-do from anywhere in Orvik. Orvik can also suggest to-dos from a conversation; you "
    "approve each one.",
};
// The action's name is also written in kFind and in this topic's title in kTopics; the three have
// to stay alike.
constexpr std::string_view kAgent[] = {
    "Choose Run an agent in Ctrl+K and say what you want done. Orvik shows a short plan first.",
    "Reading your Library and documents happens by itself. Anything that changes something waits for your "
    "approval, one step at a time.",
};
// Dictation runs on this computer with no system switch to turn on, so the second step says what it needs.
constexpr std::string_view kVoice[] = {
    "The microphone dictates into the message box. The waveform starts a spoken conversation. Settings → Orvik "
    "AI → Voice has the options, including “Hey Orvik”.",
    "If dictation can’t start, the message says why: no microphone, or no recognition model installed. The "
    "Setup Checklist in the Help menu checks both.",
};
// The reader is in the sidebar from the start.
constexpr std::string_view kRss[] = {
    "It is in the sidebar; Settings → RSS Reader (or Settings → Appearance → Sidebar) hides or shows it. Paste a "
    "feed address (it must be a secure one) and press Add; press the refresh arrow to fetch new articles. Orvik "
    "only contacts a feed's website when you add or refresh.",
    "Right-click an article for Read later, Save to Library and more. Save to Library lets Orvik pick the "
    "section; you approve the page in the review window.",
};
// The sentence about nothing being remembered describes the default setting, so it holds only as
// long as that default does.
constexpr std::string_view kBrowser[] = {
    "Ctrl+B puts the cursor in the address bar. Type an address or words to search for. The browser uses the "
    "Chromium web engine that comes with Qt; Settings → Browser has its privacy switches. Nothing is remembered "
    "after you quit unless you turn that on.",
    "Save page to Library reads the text of the page you are on and offers it for your approval.",
};
// The calendar starts in the sidebar; the appearance settings can move it to the right panel.
constexpr std::string_view kCalendar[] = {
    "The calendar sits at the bottom of the sidebar, or of the right panel if you move it there in Settings → "
    "Appearance. Click a day to see its events, + to add one, and right-click an event to edit or delete it. It "
    "is Orvik’s own calendar, kept on this computer; it is not linked to iCloud or Google.",
};
constexpr std::string_view kArrange[] = {
    "Drag the places in the left list, or the Context, To-do and Citations tabs in the right panel, to reorder "
    "them. Right-click a place to hide it, or a right-panel tab to make it your default.",
    "If a side panel is hidden, move the mouse to that edge of the window and it slides out; the pin keeps it "
    "open.",
};
// The shortcuts here are also listed by ShortcutList, with nothing in the code tying the two
// together; change both at once.
constexpr std::string_view kWindow[] = {
    "The left list: Ctrl+K Search, Ctrl+B Browser, Ctrl+U Friends, Ctrl+L Orvik AI, Ctrl+I Library. Tab walks "
    "down it and Return opens the highlighted place. The Go menu lists them too. Settings → Appearance chooses "
    "which place Orvik opens to and turns the opening animation on or off.",
    "Shift+Ctrl+F is focus mode (only the conversation). Alt+Ctrl+0 shows or hides the side panel. Meta+Ctrl+S "
    "shows or hides the sidebar.",
    "Ctrl+, opens Settings. Ctrl+/ lists every keyboard shortcut. The Setup Checklist in the Help menu shows what "
    "Orvik needs from this computer.",
};

// The row order is the order callers get. Each span takes its length from the array's type, 3 for
// kStart and 1 for kTodo, so adding a step needs no change here. A new topic needs both an array,
// declared above this table, and a row; an array without a row is never handed out.
constexpr Topic kTopics[] = {
    {"start", "Start a conversation", "square.and.pencil", kStart},
    {"find", "Find anything: Ctrl+K", "magnifyingglass", kFind},
    {"private", "Private and Incognito", "sunglasses", kPrivate},
    {"save", "Save what matters to your Library", "tray.and.arrow.down", kSave},
    {"wikis", "Using your Library in answers", "text.book.closed", kWikis},
    {"documents", "Attach a document", "paperclip", kDocuments},
    {"lock", "Lock or hide a chat", "lock", kLock},
    {"todo", "To-dos", "checklist", kTodo},
    {"agent", "Run an agent", "figure.walk.motion", kAgent},
    {"voice", "Talk to Orvik", "waveform", kVoice},
    {"rss", "RSS Reader", "dot.radiowaves.up.forward", kRss},
    {"browser", "Browser", "safari", kBrowser},
    {"calendar", "Calendar", "calendar", kCalendar},
    {"arrange", "Arrange the screen", "rectangle.3.group", kArrange},
    {"window", "Move around", "sidebar.left", kWindow},
};

}  // namespace

std::span<const Topic> topics() { return kTopics; }

}  // namespace sundrelane::HelpGuide
