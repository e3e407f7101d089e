/*
 * Holds the wording of the agent's tools in one constant table and answers from it in both
 * directions: a tool's value indexes its row, and a name the model wrote is searched for row by
 * row. Which tools need approval, and what the user is then asked, is decided apart from the
 * table, so a new tool has to be considered in each of those places.
 */
#include "Agent/AgentTool.hpp"

namespace sundrelane {

namespace {

struct ToolText {
  AgentTool tool;
  std::string_view name;
  std::string_view title;
  std::string_view promptLine;
};

// Rows must stand in the enum's order, because textOf uses the enum value as the index:
// readDocument is 2 and so reads the third row. The argument keys shown to the model here are the
// ones approvalSentence looks up.
constexpr std::array<ToolText, 7> toolTexts{{
    {AgentTool::searchWikis, "search_wikis", "Search the Library",
     R"(search_wikis {"query": "words to look for"}: find wiki pages about something. Returns page names and short excerpts.)"},
    {AgentTool::readPage, "read_page", "Read a Library page",
     R"(read_page {"page": "Wiki name/folder/page-name"}: read one wiki page in full, using a name returned by search_wikis.)"},
    {AgentTool::readDocument, "read_document", "Read an attached document",
     R"(read_document {"name": "part of the file name"}: read a document the user attached to this chat.)"},
    {AgentTool::listTodos, "list_todos", "List your to-dos", R"(list_todos {}: list the user's open to-do items.)"},
    {AgentTool::addTodo, "add_todo", "Add a to-do",
     R"(add_todo {"text": "the to-do"}: add a to-do item. The user must approve each one.)"},
    {AgentTool::draftEmail, "draft_email", "Draft an email",
     R"(draft_email {"instruction": "who it is to and what it should say"}: write an email draft. It is never sent. The user must approve.)"},
    {AgentTool::proposeWikiChange, "propose_wiki_change", "Propose a Library change",
     R"(propose_wiki_change {"wiki": "wiki name", "instruction": "what the wiki should say"}: propose a change to a wiki. The user reviews it before anything is written.)"},
}};

// Does no range check, so the value must be one of the enumerators.
const ToolText& textOf(AgentTool tool) noexcept { return toolTexts[static_cast<std::size_t>(tool)]; }

std::string argument(const AgentArgs& args, const std::string& key) {
  const auto found = args.find(key);
  return found == args.end() ? std::string() : found->second;
}

}  // namespace

std::string_view rawValue(AgentTool tool) noexcept { return textOf(tool).name; }

// Returns the tool stored in the matching row, so this direction does not depend on row order.
std::optional<AgentTool> agentToolFromRawValue(std::string_view name) noexcept {
  for (const ToolText& text : toolTexts)
    if (text.name == name) return text.tool;
  return std::nullopt;
}

std::string_view title(AgentTool tool) noexcept { return textOf(tool).title; }

std::string_view promptLine(AgentTool tool) noexcept { return textOf(tool).promptLine; }

// A changing tool missing from this list would count as read-only and run without approval.
bool changesSomething(AgentTool tool) noexcept {
  return tool == AgentTool::addTodo || tool == AgentTool::draftEmail || tool == AgentTool::proposeWikiChange;
}

std::string approvalSentence(AgentTool tool, const AgentArgs& args) {
  switch (tool) {
    case AgentTool::addTodo: return "Add to your to-do list: \u201C" + argument(args, "text") + "\u201D";
    case AgentTool::draftEmail: return "Draft an email (it will not be sent): " + argument(args, "instruction");
    case AgentTool::proposeWikiChange:
      return "Prepare a change to your \u201C" + argument(args, "wiki") + "\u201D Library section for you to review: " +
             argument(args, "instruction");
    // A changing tool without its own case would show only its title, hiding its arguments from
    // the user.
    default: return std::string(title(tool));
  }
}

}  // namespace sundrelane
