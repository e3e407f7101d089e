/*
 * Holds the fixed English wording of the chat page as one table of keys and texts, which callers
 * receive as a read-only view. The table is fixed at compile time, so there is no setup step and
 * no shared state that could change. Values that vary at run time appear as placeholders such as
 * %1, which this code passes on unfilled.
 */
#include "ChatScreen/ChatPageTexts.hpp"

#include "ChatScreen/ChatActions.hpp"

namespace sundrelane::ChatPageTexts {

namespace {

// The first string of a row is its key and the second the text shown or spoken, so a wording can
// change freely while its key stays the same. Some texts describe behaviour decided elsewhere,
// such as the Alt+Ctrl+0 shortcut or the accepted document kinds, and must change along with it.
// The five section names repeat those that ChatActions::items puts in its rows, so a renamed
// section needs both places. The %1 in "thinkingFor" must survive any rewording: with 12 seconds
// filled in, it reads "Thinking… 12 s".
constexpr Word kWords[] = {
    {"showSidebar", "Show the sidebar"},
    {"privateMode", "Private"},
    {"incognitoChat", "Incognito chat"},
    {"privateHelp", "Private mode. Blocks cloud models and uses only models on this computer. Before every send Orvik checks the model really runs here."},
    {"incognitoHelp", "Incognito chat. Incognito chats are not saved to disk, can\u2019t be saved to your Library and disappear when you quit Orvik."},
    {"moreControls", "More controls"},
    {"showPanel", "Show the side panel"},
    {"showPanelHelp", "Show the side panel (Alt+Ctrl+0)"},
    {"privateQuestion", "What does Private do?"},
    {"privateAnswer", "Private makes the chat local-only. Orvik refuses to send it to any cloud model, and before each send it checks that the local model\u2019s files really are on this computer. Use it for anything you never want to leave your computer."},
    {"incognitoAnswer", "Incognito (the ghost) is different: it controls whether the chat is saved, not where it is answered."},
    {"actions", "Actions"},
    {"actionsHelp", "Actions: save to your Library, import documents, create files, ask Orvik to summarize, add to-dos, run an agent"},
    {"librarySection", "Library"},
    {"askSection", "Ask Orvik"},
    {"createSection", "Create"},
    {"tasksSection", "Tasks"},
    {"thisChatSection", "This chat"},
    {"hideTip", "Hide this tip"},
    {"stop", "Stop"},
    {"send", "Send"},
    {"hideNotice", "Hide this notice"},
    {"attachHelp", "Attach a document: PDF (scanned too), Word, RTF or text"},
    {"askPlaceholder", "Ask Orvik…"},
    {"message", "Message"},
    {"stopListening", "Stop listening"},
    {"dictateHelp", "Speak your message. Your voice is turned into text on this computer and never recorded or sent anywhere."},
    {"stopDictation", "Stop dictation"},
    {"startDictation", "Start dictation"},
    {"endVoiceHelp", "End the voice conversation"},
    {"voiceHelp", "Start a hands-free voice conversation: you speak, Orvik answers aloud, and listening starts again."},
    {"endVoice", "End voice conversation"},
    {"startVoice", "Start voice conversation"},
    {"askAnything", "Ask anything"},
    {"encryptedNote", "Your conversations are encrypted on this computer."},
    {"findTitle", "Find a page or chat"},
    {"findSubtitle", "Search your notes and conversations for a word or phrase. Related pages and chats also appear on the right as you talk."},
    {"suggestionsTitle", "Or start with one of these"},
    {"chatLock", "Chat lock"},
    {"close", "Close"},
    {"provider", "Provider"},
    {"modelName", "Model name"},
    {"retry", "Retry"},
    {"toDo", "To Do"},
    {"toDoHelp", "Find the action items in this chat, and who each is for. You approve them before they join your list."},
    {"calendar", "Calendar"},
    {"calendarHelp", "Find the dates in this chat. You approve each before it goes on your calendar."},
    {"save", "Save"},
    {"stopReading", "Stop reading"},
    {"readAloudHelp", "Read this aloud, using this computer\u2019s voice"},
    {"stopReadingAloud", "Stop reading aloud"},
    {"readAloud", "Read aloud"},
    {"copyAnswer", "Copy this answer"},
    {"saveAnswerHelp", "Save this answer as a file: PDF, Word, text and more"},
    {"goodAnswerHelp", "Good answer. Only you see this; it stays on this computer and is never sent anywhere."},
    {"poorAnswerHelp", "Poor answer. Only you see this; it stays on this computer and is never sent anywhere."},
    // %1: the whole seconds since the model began to think.
    {"thinkingFor", "Thinking\u2026 %1 s"},
    // What a screen reader says once when the model starts thinking (the shown timer would speak every second).
    {"thinkingStatus", "Thinking\u2026"},
    // Who wrote a message, as a screen reader names it before reading the message.
    {"fromYou", "You"},
    {"fromAssistant", "Orvik"},
    {"removeAttachmentHelp", "Remove this document from the conversation. Your file itself is not touched."},
};

}  // namespace

// The span points straight at the table, which lives as long as the program, so callers may keep
// it without copying. Its length comes from the array itself, so a new row needs no count updated,
// and rows arrive in the order written above.
std::span<const Word> words() { return kWords; }

}  // namespace sundrelane::ChatPageTexts
