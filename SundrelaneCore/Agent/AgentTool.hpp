#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sundrelane {

// The arguments of one tool call, by key. Sorted by key in plain string order, which is the order the
// argument summary and the repeat key of a call use.
using AgentArgs = std::map<std::string, std::string>;

// The seven tools an agent run may use. Their order is the order in which every prompt lists them.
enum class AgentTool { searchWikis, readPage, readDocument, listTodos, addTodo, draftEmail, proposeWikiChange };

inline constexpr std::array<AgentTool, 7> allAgentTools{
    AgentTool::searchWikis, AgentTool::readPage,   AgentTool::readDocument,     AgentTool::listTodos,
    AgentTool::addTodo,     AgentTool::draftEmail, AgentTool::proposeWikiChange};

// The tool's name as the model writes it: "search_wikis", "read_page", "read_document", "list_todos",
// "add_todo", "draft_email", "propose_wiki_change".
std::string_view rawValue(AgentTool tool) noexcept;
// The tool of exactly that name (letter case and blanks count); nothing for any other text.
std::optional<AgentTool> agentToolFromRawValue(std::string_view name) noexcept;

// What the tool does, as the user reads it in the run's log: "Search the Library", "Read a Library page",
// "Read an attached document", "List your to-dos", "Add a to-do", "Draft an email", "Propose a Library
// change".
std::string_view title(AgentTool tool) noexcept;
// The line that introduces the tool to the model: its name, an example of its arguments and what it does.
std::string_view promptLine(AgentTool tool) noexcept;

// Whether the tool changes the user's data (add_todo, draft_email, propose_wiki_change); only these wait
// for the user's approval.
bool changesSomething(AgentTool tool) noexcept;

// The question put to the user before a changing step, with the argument values inserted as they are (a
// missing one reads as empty); the tool's title for a read-only tool. Extra arguments are ignored.
std::string approvalSentence(AgentTool tool, const AgentArgs& args);

}  // namespace sundrelane
